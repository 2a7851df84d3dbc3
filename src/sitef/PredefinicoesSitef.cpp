/*
 * Holds the answers known beforehand in one static structure and matches the library's prompts
 * against them by their text. Setters fill the structure, respostaDeLeitura and respostaDeMenu
 * turn it into a reply or a menu, promptOcultado tells whether to hide the prompt, and
 * limpaPredefinicoes resets everything. Reading is not free of side effects: respostaDeLeitura
 * uses up the reprint type, so promptOcultado has to be asked before it.
 */
#include "src/sitef/PredefinicoesSitef.h"

#include "src/common/Util.h"

namespace kel {

namespace {

struct Predefinicoes {
    // Zero means unset for the numbers and an empty text means unset for the strings; the rules
    // below test exactly that.
    int nForma = 0, nParcelas = 0, nTipoReimpressao = 0, nVia = 0;
    // cData and cValor serve both reprint and cancellation, while each of the two has its own
    // document field.
    std::string cDocumentoReimpressao, cData, cValor, cDocumentoCancelamento;
};

Predefinicoes& pre() {
    static Predefinicoes p;
    return p;
}

std::string comparavel(const std::string& cPrompt) { return Upper(Trim(cPrompt)); }

// An empty text counts as blank too, since the search then finds nothing.
bool soBrancos(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

sitef::RespostaPredefinida responde(std::string c) {
    return {sitef::RespostaPredefinida::Tipo::Resposta, std::move(c)};
}

sitef::RespostaPredefinida menu() { return {sitef::RespostaPredefinida::Tipo::Menu, ""}; }

}  // namespace

void SETFORMAPAGAMENTOSITEF(int nForma) { pre().nForma = nForma; }
int GETFORMAPAGAMENTOSITEF() { return pre().nForma; }
void SETNUMEROPARCELASSITEF(int nParcelas) { pre().nParcelas = nParcelas; }
int GETNUMEROPARCELASSITEF() { return pre().nParcelas; }
void SET_REIMPRESSAOSITEF(int nTipo) { pre().nTipoReimpressao = nTipo; }
int GET_REIMPRESSAOSITEF() { return pre().nTipoReimpressao; }
void SITEF_SETVIAREIMPRESSAO(int nVia) { pre().nVia = nVia; }
int GET_VIAREIMPRESSAOSITEF() { return pre().nVia; }

void SITEF_SETDADOSREIMPRESSAO(const std::string& cDocumento, const std::string& cData, const std::string& cValor) {
    pre().cDocumentoReimpressao = cDocumento;
    pre().cData = cData;
    pre().cValor = cValor;
}

std::string GET_CONTROLEREIMPRESSAOSITEF() { return pre().cDocumentoReimpressao; }
std::string GET_DATATRANSACAOSITEF() { return pre().cData; }
std::string GET_VALORTRANSACAOSITEF() { return pre().cValor; }

void SITEF_SETDADOSCANCELAMENTO(const std::string& cValor, const std::string& cData, const std::string& cDocumento) {
    pre().cValor = cValor;
    pre().cData = cData;
    pre().cDocumentoCancelamento = cDocumento;
}

std::string SITEF_GETDOCUMENTOCANCELAMENTO(int nTamanhoMaximo) {
    // A zero or negative maximum becomes length 0, so the cast cannot produce a huge width. With
    // document "123", maximum 6 gives "000123" and maximum 8 gives five blanks and "123".
    const std::size_t n = nTamanhoMaximo > 0 ? static_cast<std::size_t>(nTamanhoMaximo) : 0;
    return PadL(pre().cDocumentoCancelamento, n, nTamanhoMaximo == 6 ? '0' : ' ');
}

namespace sitef {

void limpaPredefinicoes() { pre() = Predefinicoes{}; }

RespostaPredefinida respostaDeLeitura(const std::string& cPrompt, int nTamanhoMaximo) {
    Predefinicoes& p = pre();
    const std::string c = comparavel(cPrompt);
    // This rule must stay above the menu rule for the same prompt further down: with a form set it
    // answers directly, and with 0 the prompt falls through to the menu.
    if (c == "SELECIONE A FORMA DE PAGAMENTO" && p.nForma != 0) return responde(std::to_string(p.nForma));
    // Three instalments are answered as "03".
    if (c == "FORNECA O NUMERO DE PARCELAS" && p.nParcelas != 0) return responde(StrZero(p.nParcelas, 2));
    // the date prompts carry their form after the opening parenthesis: "(DDMMAAAA)", "(DDMMAA)"
    if (Upper(cPrompt.substr(0, 23)) == "DATA DA TRANSACAO (DDMM" && !p.cData.empty()) return responde(p.cData);
    if (c == "FORNECA O NUMERO DO DOCUMENTO A SER CANCELADO") {
        const std::string d = SITEF_GETDOCUMENTOCANCELAMENTO(nTamanhoMaximo);
        // Blank padding means that no document was set, and the operator is asked. At maximum 6
        // the padding is zeros, which count as an answer.
        if (!soBrancos(d)) return responde(d);
    }
    if (c == "FORNECA O DOCUMENTO A SER RE-IMPRESSO" && !p.cDocumentoReimpressao.empty())
        return responde(p.cDocumentoReimpressao);
    if (c == "TIPO DO COMPROVANTE A SER RE-IMPRESSO") {
        if (p.nTipoReimpressao == 0) return menu();
        const int n = p.nTipoReimpressao;
        // The value is copied before the reset because it answers only once: with 2 set, the first
        // prompt gets "2" and a repeated one gets the menu.
        p.nTipoReimpressao = 0;
        return responde(std::to_string(n));
    }
    // The three amount prompts share one preset; when it is empty, none of the later rules match
    // them and the operator types the amount.
    if ((c == "VALOR DA VENDA" || c == "FORNECA O VALOR DA TRANSACAO A SER CANCELADA" ||
         c == "DIGITE O VALOR DA TRANSACAO") &&
        !p.cValor.empty())
        return responde(p.cValor);
    if (c == "CONCESSIONARIA" || c == "SELECIONE O VALOR" || c == "SELECIONE A FORMA DE PAGAMENTO" ||
        c == "CORRESP. BANCARIO - SELECIONE UMA OPCAO")
        return menu();
    return {};
}

// Unlike respostaDeLeitura, this changes no preset and never returns Nenhuma: a prompt without a
// rule or a set value gets the menu.
RespostaPredefinida respostaDeMenu(const std::string& cPrompt) {
    const Predefinicoes& p = pre();
    const std::string c = comparavel(cPrompt);
    if (c == "VIA A SER REIMPRESSA") return p.nVia != 0 ? responde(std::to_string(p.nVia)) : menu();
    if (c == "SELECIONE A FORMA DE PAGAMENTO" && p.nForma != 0) return responde(std::to_string(p.nForma));
    if (c == "TIPO DO COMPROVANTE A SER RE-IMPRESSO" && p.nTipoReimpressao != 0)
        return responde(std::to_string(p.nTipoReimpressao));
    return menu();
}

// These conditions repeat those of the answering rules for four prompts, so a change to one of
// those rules has to be made here as well. The date, amount, cancellation document and copy
// prompts stay visible even when a preset answers them.
bool promptOcultado(const std::string& cPrompt) {
    const Predefinicoes& p = pre();
    const std::string c = comparavel(cPrompt);
    return (c == "SELECIONE A FORMA DE PAGAMENTO" && p.nForma != 0) ||
           (c == "FORNECA O NUMERO DE PARCELAS" && p.nParcelas != 0) ||
           (c == "TIPO DO COMPROVANTE A SER RE-IMPRESSO" && p.nTipoReimpressao != 0) ||
           (c == "FORNECA O DOCUMENTO A SER RE-IMPRESSO" && !p.cDocumentoReimpressao.empty());
}

}  // namespace sitef

}  // namespace kel
