/*
 * Turns the library's requests for a field, a menu choice or a notice into screen actions, and the
 * operator's reaction into a reply or a stop request. Everything meets in the shared interactive
 * state: the prompt selects a preset, the window's callbacks leave the entry and the done flag,
 * and the waiting code moves them into the reply. Presets are tried before the operator is asked.
 * A stop request that counts replaces the reply and travels in the continue flag instead. The
 * message of a field must be set before the field is read, because the presets compare the prompt.
 */
#include "src/sitef/TelaInterativaSitef.h"

#include <algorithm>

#include "src/common/Alertas.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/sitef/ConexaoSitef.h"
#include "src/sitef/EstadoInterativoSitef.h"
#include "src/sitef/PredefinicoesSitef.h"

namespace kel {

using sitef::estadoInterativo;

namespace {

// How long one look for the operator's entry lets the window's messages run.
constexpr int kPausaOperadorMs = 100;
// The pause before a value is put into the entry.
constexpr int kPausaValorMs = 500;
// The text entry holds at least this many characters (blanks when empty).
constexpr std::size_t kTamanhoTexto = 100;

// Null before a screen is opened and also after the operator closed it, although the object still
// exists then. Ask again after every wait, since the closing callback can run during it.
TelaSitef* telaVisivel() {
    auto& e = estadoInterativo();
    return e.tela && !e.lTelaFechada ? e.tela.get() : nullptr;
}

int tipoCampo() { return sitef::numeroOuZero(estadoInterativo().cTipoCampo); }
int tamanhoMinimo() { return sitef::numeroOuZero(estadoInterativo().cMinimo); }
int tamanhoMaximo() { return sitef::numeroOuZero(estadoInterativo().cMaximo); }

// The log gets the text even when a preset keeps it off the screen. An empty text blanks the line
// and, with lTornaPrompt, the prompt too.
void linha1(const std::string& cTexto, bool lTornaPrompt) {
    if (!cTexto.empty()) GRAVALOGROTINASITEF("Mensagem para o operador - entrada: " + cTexto);
    if (TelaSitef* t = telaVisivel(); t && !sitef::promptOcultado(cTexto)) t->mostraLinha1(cTexto);
    if (lTornaPrompt) estadoInterativo().cPromptAtual = cTexto;
}

// A field read whose text is a list of options ("1:...;2:...") shows it on line 1 but keeps
// the prompt of the command before it, which the preset rules compare.
bool ehListaDeOpcoes(const std::string& cTexto) {
    // A text without options comes back as the single row {0, ""}, so "1:A" counts as a list and
    // "Digite a senha" does not.
    const auto rows = RETORNADADOSBROWSESITEF(cTexto);
    return !(rows.size() == 1 && rows[0].nOpcao == 0);
}

// A stop request that counts goes to the next call, and the command gets no reply.
bool entregaInterrupcao() {
    // The request is moved, not copied: resetting it to blanks keeps one stop from being delivered
    // again at the next command.
    auto& e = estadoInterativo();
    if (!sitef::interrupcaoConta(e.cInterrupcao)) return false;
    e.cContinua = e.cInterrupcao;
    e.cInterrupcao = sitef::SEIS_BRANCOS;
    e.cResposta.clear();
    return true;
}

// Empty pieces are kept and there is at least one piece: "a;;b" gives "a", "", "b", and an empty
// text gives one empty piece.
std::vector<std::string> divide(const std::string& t, char sep) {
    std::vector<std::string> out;
    std::size_t a = 0;
    for (;;) {
        const std::size_t b = t.find(sep, a);
        out.push_back(t.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) return out;
        a = b + 1;
    }
}

// The entry confirmation of the field being read: what the operator confirmed becomes the
// reply, unless an expiry date or security code is shorter than the library's minimum.
bool confirmaEntrada(int nTipo, int nMinimo, bool lMonetario, const std::string& cTexto, double nValor) {
    // The reply is text in each case: an amount of 12.5 becomes "12.50", and "3" typed for field
    // 505 becomes "03".
    std::string cEntrada;
    if (lMonetario)
        cEntrada = Trim(Transform(nValor, "9999999999999.99"));
    else if (nTipo == 505)
        cEntrada = StrZero(static_cast<long long>(Val(cTexto)), 2);
    else
        cEntrada = cTexto;
    // The length is taken without surrounding blanks. A negative minimum counts as 0; cast
    // directly to size_t it would become huge and reject every entry.
    const std::size_t nDigitado = Trim(cEntrada).size();
    if ((nTipo == 513 || nTipo == 514) && nDigitado < static_cast<std::size_t>(std::max(nMinimo, 0))) {
        MSGSTOP(nTipo == 513 ? "Data de validade do cartão é inválida!" : "Código de segurança do cartão é inválido!",
                "SITEF");
        return false;
    }
    // The waiting loop picks the entry up from cUltimaEntrada once lConcluido is set. The
    // rejection above leaves the state untouched, so the wait goes on and the operator can correct
    // the entry.
    auto& e = estadoInterativo();
    e.cUltimaEntrada = cEntrada;
    e.cResposta = cEntrada;
    e.lConcluido = true;
    return true;
}

}  // namespace

void SITEF_INICIATELAINTERATIVAOPERADOR(const std::string& cTitulo) {
    GRAVALOGROTINASITEF("Inicializada Tela Interativa Operador.");
    auto& e = estadoInterativo();
    e.tela.reset();
    e.lTelaFechada = false;
    AberturaTelaSitef a;
    a.cTitulo = cTitulo;
    a.aoEncerrar = [] { sitef::pedeInterrupcao(); };
    // Closing the window only marks it and asks for a stop, unless one that counts is already
    // pending. The object itself lives on until the screen is finished or a new one is started.
    a.aoFechar = [] {
        auto& est = estadoInterativo();
        if (!sitef::interrupcaoConta(est.cInterrupcao)) sitef::pedeInterrupcao();
        est.lTelaFechada = true;
    };
    e.tela = abreTelaSitef(a);
}

void SITEF_FINALIZATELAINTERATIVAOPERADOR() {
    auto& e = estadoInterativo();
    if (!e.tela) return;
    e.tela.reset();
    e.lTelaFechada = false;
    GRAVALOGROTINASITEF("Finalizada Tela Interativa Operador");
}

// Function 3 with 50 gives "SITEF - CREDITO (VALOR: 50,00)"; other functions get no card kind.
std::string RETORNATITULODIALOGINTERATIVA(double nValor, int nFuncao) {
    std::string t = "SITEF";
    if (nFuncao == 211 || nFuncao == 2) t += " - DEBITO";
    if (nFuncao == 210 || nFuncao == 3) t += " - CREDITO";
    if (nValor != 0) t += " (VALOR: " + Trim(Transform(nValor, "@E 999,999.99")) + ")";
    return t;
}

void SET_MENSAGEMPRIMEIRALINHAOPERADOR(const std::string& cTexto) { linha1(cTexto, true); }

void SET_MENSAGEMSEGUNDALINHAOPERADOR(const std::string& cTexto) {
    if (!cTexto.empty()) GRAVALOGROTINASITEF("Mensagem para o operador - rodapé: " + cTexto);
    if (TelaSitef* t = telaVisivel()) t->mostraLinha2(cTexto);
    estadoInterativo().cPromptAtual = cTexto;
}

// The order matters: the message sets the prompt that the preset rules compare during the read.
void ACAOCOMANDOLEITURACAMPO() {
    MOSTRAMENSAGEMCONFORMETIPOCAMPO();
    AGUARDALEITURADOCAMPOSOLICITADO();
}

// For 512 and 514 the library's own text is ignored, so the prompt the presets see is the fixed
// phrase. An empty text for another field leaves line and prompt as they are.
void MOSTRAMENSAGEMCONFORMETIPOCAMPO() {
    const int nTipo = tipoCampo();
    const std::string& cTexto = estadoInterativo().cTextoBuffer;
    if (nTipo == 512)
        SET_MENSAGEMPRIMEIRALINHAOPERADOR("Digite o número do Cartão");
    else if (nTipo == 514)
        SET_MENSAGEMPRIMEIRALINHAOPERADOR("Digite o código de segurança do Cartão");
    else if (!cTexto.empty())
        linha1(cTexto, !ehListaDeOpcoes(cTexto));
}

void AGUARDALEITURADOCAMPOSOLICITADO() {
    auto& e = estadoInterativo();
    const int nTipo = tipoCampo(), nMinimo = tamanhoMinimo(), nMaximo = tamanhoMaximo();
    const bool lMonetario = e.nComandoAtual == 34 || nTipo == 146 || nTipo == 601;

    CampoTelaSitef c;
    c.lMonetario = lMonetario;
    // The maximum can only widen the entry: 20 gives 100 characters, 150 gives 150, and a negative
    // maximum counts as 0.
    c.nTamanho = std::max(kTamanhoTexto, static_cast<std::size_t>(std::max(nMaximo, 0)));
    // the value it starts with (a value put in waits for the window's messages first)
    auto poe = [&](const std::string& v) {
        relogio::espera(kPausaValorMs);
        if (lMonetario) {
            std::string p = v;
            // Val reads a decimal point, so "12,50" has to become "12.50" or the cents would be
            // lost.
            std::replace(p.begin(), p.end(), ',', '.');
            c.nValor = Val(p);
            e.cUltimaEntrada.assign(1, '0');
        } else {
            c.cTexto = Trim(v);
            e.cUltimaEntrada.clear();
        }
    };
    // A document number made only of blanks counts as none, and the field then starts empty.
    const std::string cDocumento = SITEF_GETDOCUMENTOCANCELAMENTO(nMaximo);
    if (nTipo == 146 || nTipo == 601) {
        if (!GET_VALORTRANSACAOSITEF().empty()) poe(GET_VALORTRANSACAOSITEF());
    } else if (nTipo == 516 && cDocumento.find_first_not_of(' ') != std::string::npos) {
        poe(cDocumento);
    } else if (nTipo == 515 && !GET_DATATRANSACAOSITEF().empty()) {
        poe(GET_DATATRANSACAOSITEF());
    } else {
        poe("");
    }
    // The expiry date has its own mask; other fields that are not amounts get one "9" per allowed
    // character, so a maximum of 4 gives "9999".
    c.cPicture = nTipo == 513 ? "@r ##/##"
                 : lMonetario ? "@e 9999999999999.99"
                              : std::string(static_cast<std::size_t>(std::max(nMaximo, 0)), '9');
    // Captures by value, so the callback does not depend on this function's local variables.
    c.confirma = [nTipo, nMinimo, lMonetario](const std::string& cTexto, double nValor) {
        return confirmaEntrada(nTipo, nMinimo, lMonetario, cTexto, nValor);
    };
    if (TelaSitef* t = telaVisivel()) t->pedeCampo(c);

    // The entry is already on the screen when the presets are tried in here. A preset that answers
    // ends the wait without the operator.
    AGUARDAINTERACAODIALOGOPERADOR();

    if (TelaSitef* t = telaVisivel()) t->encerraCampo();
    // Emptying the lines also empties the prompt, so the next command cannot match a preset by the
    // text of this field.
    SET_MENSAGEMPRIMEIRALINHAOPERADOR("");
    SET_MENSAGEMSEGUNDALINHAOPERADOR("");
}

void AGUARDAINTERACAODIALOGOPERADOR() {
    auto& e = estadoInterativo();
    // A preset answer is final only without a pending stop. With one, the loop below runs once and
    // entregaInterrupcao discards the answer.
    if (TRATADADOSJAOBTIDOS() && !sitef::interrupcaoConta(e.cInterrupcao)) return;
    std::string cEntrada;
    while (!e.lConcluido) {
        // The window's messages run during this wait, and with them the callbacks that confirm the
        // entry or ask for a stop. There is no time limit here: only the done flag or a stop that
        // counts ends the loop.
        relogio::espera(kPausaOperadorMs);
        cEntrada = e.cUltimaEntrada;
        e.cUltimaEntrada.clear();
        if (entregaInterrupcao()) return;
    }
    e.cResposta = cEntrada;
    // Cleared so that the next field read waits for its own confirmation.
    e.lConcluido = false;
}

// Besides a ready reply, a rule can call for the menu box. True then means the menu was shown,
// even if it was closed without a choice and the reply is empty.
bool TRATADADOSJAOBTIDOS() {
    auto& e = estadoInterativo();
    const sitef::RespostaPredefinida r = sitef::respostaDeLeitura(e.cPromptAtual, tamanhoMaximo());
    using T = sitef::RespostaPredefinida::Tipo;
    if (r.tipo == T::Nenhuma) return false;
    if (r.tipo == T::Resposta)
        e.cResposta = r.cResposta;
    else
        BROWSESELECAOOPCOES(RETORNADADOSBROWSESITEF(e.cTextoBuffer));
    e.cPromptAtual.clear();
    e.lConcluido = false;
    return true;
}

void AGUARDAOPCAOSERSELECIONADA() {
    auto& e = estadoInterativo();
    const sitef::RespostaPredefinida r = sitef::respostaDeMenu(e.cPromptAtual);
    if (r.tipo == sitef::RespostaPredefinida::Tipo::Resposta) {
        e.cResposta = r.cResposta;
        e.cPromptAtual.clear();
        e.lConcluido = false;
        // an earlier stop request reaches the library at a menu, answered or not
        entregaInterrupcao();
        return;
    }
    BROWSESELECAOOPCOES(RETORNADADOSBROWSESITEF(e.cTextoBuffer));
}

// Only the first colon separates, and the number keeps its spelling: "01:Hora 10:30" gives {1, "01
// - Hora 10:30"}. Pieces without a colon, such as the empty one after a final ";", are skipped.
std::vector<OpcaoMenuSitef> RETORNADADOSBROWSESITEF(const std::string& cTexto) {
    std::vector<OpcaoMenuSitef> rows;
    for (const std::string& peca : divide(cTexto, ';')) {
        const std::size_t dp = peca.find(':');
        if (dp == std::string::npos) continue;
        const int n = static_cast<int>(Val(peca.substr(0, dp + 1)));
        if (n == 0) continue;
        rows.push_back({n, peca.substr(0, dp) + " - " + peca.substr(dp + 1)});
    }
    if (rows.empty()) rows.push_back({0, ""});
    return rows;
}

void BROWSESELECAOOPCOES(const std::vector<OpcaoMenuSitef>& aOpcoes) {
    auto& e = estadoInterativo();
    const EscolhaMenuSitef r = dialogosSitef().menu(e.cPromptAtual, aOpcoes);
    // a menu closed neither with Selecionar nor with Encerrar answers nothing: the library
    // asks again
    e.cUltimaEntrada = r.saida == SaidaMenuSitef::Selecionar ? std::to_string(r.nOpcao) : std::string();
    if (r.saida == SaidaMenuSitef::Encerrar) sitef::pedeInterrupcao();
    e.lConcluido = false;
    // Delivers the stop just asked for with Encerrar, but also an earlier one, which then
    // overrides the option chosen.
    if (entregaInterrupcao()) return;
    e.cResposta = e.cUltimaEntrada;
    e.cUltimaEntrada.clear();
    // asked again, the menu keeps its title
    if (r.saida == SaidaMenuSitef::Selecionar) e.cPromptAtual.clear();
}

void SITEF_AVISOINTERATIVOOPERADOR() {
    auto& e = estadoInterativo();
    const std::string cTexto = sitef::aparaBrancos(e.cTextoBuffer);
    const std::string cTitulo = "SITEF: " + sitef::textoDoBuffer(e.cTipoCampo);
    // A text of exactly 40 characters still goes to the information box. Both ways break the text
    // at "\", as separate lines or as CR LF.
    if (cTexto.size() > 40)
        AVISOMULTILINHA(divide(cTexto, '\\'), cTitulo, 0);
    else
        MSGINFO(QUEBRALINHACOMBARRAINVERTIDA(cTexto), cTitulo);
}

void AVISOMULTILINHA(const std::vector<std::string>& aLinhas, const std::string& cTitulo, long nCor) {
    dialogosSitef().avisoMultilinha(aLinhas, cTitulo, nCor);
    relogio::espera(0);
}

// Without a stop that counts, reply and continue flag stay as they are.
void AGUARDAINTERACAOPINPAD() { entregaInterrupcao(); }

std::string QUEBRALINHACOMBARRAINVERTIDA(const std::string& cTexto) {
    std::string r;
    for (char c : cTexto) {
        if (c == '\\')
            r += "\r\n";
        else
            r += c;
    }
    return r;
}

}  // namespace kel
