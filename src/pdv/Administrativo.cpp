/*
 * Carries an administrative or cancellation request from the POS to a back-end and writes the
 * answer. A request is acknowledged first, then its function is chosen by the operator or by the
 * request itself, the matching hook runs, and the success answer is written before the operation
 * is confirmed or undone. The back-ends are reached through one process-wide set of hooks, where
 * an empty hook counts as a refusal. Refunds need one more step: the sale's network decides
 * between wallet and card, so it is looked up before routing, and the sale is marked as cancelled
 * only after a positive decision.
 */
#include "src/pdv/Administrativo.h"

#include <cmath>

#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/pdv/MenuPagamento.h"
#include "src/pdv/RespostasPdv.h"
#include "src/pdv/TabelaControlPdv.h"

namespace kel {

namespace {

using namespace opcaoadm;

// Operation codes of the approved answer (730-000).
constexpr int kOpEstorno = 51;
constexpr int kOpReimpressao = 49;
constexpr int kOpRecarga = 13;
constexpr int kOpConsulta = 3;
constexpr int kOpPagamentoConta = 11;

int numero(const std::string& s) {
    const std::string d = APENASNUMEROS(s);
    long v = 0;
    // Stops taking digits once the value reaches 100000000, so the result is at most 999999999 and
    // fits an int however long the field is. A field without digits gives 0, which matches no
    // function code.
    for (std::size_t i = 0; i < d.size() && v < 100000000; ++i) v = v * 10 + (d[i] - '0');
    return static_cast<int>(v);
}

template <class F, class... A>
bool chama(const F& f, A&&... a) {
    // Calling an empty std::function would throw; here it gives false, which callers treat like a
    // back-end that refused. Arguments are forwarded, so hooks can change the caller's record,
    // amount and control number.
    return f && f(std::forward<A>(a)...);
}

bool tefLigado() { return config::flagS("PRN", "HabilitarTEF", "S"); }

// Confirms or undoes the finished operation on the back-end: at once when the POS asked
// for it (729), else after the POS's CNF or NCN.
bool finaliza(bool lEnviarCampo729) {
    // With the 729 switch on, the short circuit skips the wait for the POS. Call this only after
    // the success answer is written, since the POS can only confirm an operation it has been told
    // about.
    const bool decisao = lEnviarCampo729 || AUTOMACAOCONFIRMOUTRANSACAO();
    FINALIZATRANSACAO(decisao);
    return decisao;
}

// A refund by the POS's control number: a wallet sale must go to its wallet, so the
// network and payment id come from the sale's row when the POS names one.
void completaDaLinha(VendaEstorno& v) {
    // A network already known, as for a sale picked in the browse, is kept. When no row is found
    // both fields stay empty and the refund goes to SiTef or Scope.
    if (Trim(v.cControle).empty() || !v.cRede.empty()) return;
    const VendaControle linha = DADOSVENDACONTROLE(v.cControle);
    if (!linha.lEncontrada) return;
    v.cRede = linha.cRede;
    v.cIdPix = linha.cIdPix;
}

std::string textoCentavos(double nValor) {
    char b[32];
    // An amount of 12.34 gives "1234", without separator or padding.
    std::snprintf(b, sizeof b, "%lld", centavos(nValor));
    return b;
}

}  // namespace

GanchosAdministrativo& ganchosAdministrativo() {
    static GanchosAdministrativo g;
    return g;
}

namespace admin {
void reinicia() { ganchosAdministrativo() = GanchosAdministrativo{}; }
}  // namespace admin

std::vector<EntradaMenuPagamento> entradasMenuAdministrativo() {
    std::vector<EntradaMenuPagamento> v;
    const bool tef = tefLigado();
    // An optional function needs both card TEF and its own switch; with TEF off only refund,
    // reprint and sales report remain in the menu.
    auto se = [&](const char* chave) { return tef && config::flagS("PRN", chave, "S"); };
    v.push_back({"ESTORNO DE\r\nTRANSAÇÃO", "ESTORNO", Estorno});
    v.push_back({"REIMPRESSÃO DE\r\nCOMPROVANTE", "PRINTER", Reimpressao});
    if (se("RecargaCelular")) v.push_back({"RECARGA DE\r\nCELULAR", "PHONE", Recarga});
    if (se("ConsultaSaldo")) v.push_back({"CONSULTA\r\nSALDO", "CONSULTA", Saldo});
    if (se("SimulacaoCrediario")) v.push_back({"SIMULAÇÃO DE\r\nCREDIÁRIO", "CREDIARIO", SimulacaoCrediario});
    if (se("PagamentoConta")) v.push_back({"PAGAMENTO DE\r\nCONTAS", "LEITORCB", PagamentoConta});
    v.push_back({"RELATÓRIO DE\r\nVENDAS", "REPORT", RelatorioVendas});
    return v;
}

std::optional<int> SELECIONAADMINISTRATIVO() {
    const std::vector<EntradaMenuPagamento> entradas = entradasMenuAdministrativo();
    const int codigo = dialogosPagamento().menuAdministrativo(entradas);
    // The dialog's code counts only if it belongs to an entry that was offered, so a function
    // switched off cannot be started from the menu. Code 0 means left.
    for (const auto& e : entradas)
        if (e.nCodigo == codigo && codigo != 0) return codigo;
    return std::nullopt;
}

bool PROCESSACANCELAMENTO(RetornoTransacao& hRetorno, double& nValor, std::string& cControle, const std::string& cRede,
                          const std::string& cIdPix, const std::string& cIdRequisicao) {
    auto& g = ganchosAdministrativo();
    // The match is exact, so the network has to arrive without padding, as LINHAVENDA stores it.
    // Any other network, an empty one included, goes to the configured card back-end.
    if (cRede == "SHIPAY" || cRede == "ITAU") {
        // A refusal by the operator returns false just as a failed back-end does, so the POS gets
        // the same cancelled answer.
        if (!MSGYESNO("Confirma estorno desta compra?\r\n" + cIdPix, "Transação " + cRede)) return false;
        if (cRede == "SHIPAY") return chama(g.cancelamentoShipay, hRetorno, cIdPix);
        return chama(g.cancelamentoItau, hRetorno, cIdPix, cIdRequisicao);
    }
    if (ISPARAMETRIZADOTEF_SITEF()) return chama(g.cancelamentoSitef, hRetorno, nValor, cControle);
    return chama(g.cancelamentoScope, hRetorno, nValor, cControle);
}

bool PROCESSARECARGACELULAR(RetornoTransacao& hRetorno, const std::string& cDados) {
    auto& g = ganchosAdministrativo();
    if (ISPARAMETRIZADOTEF_SITEF()) return chama(g.recargaSitef, hRetorno);
    return chama(g.recargaScope, hRetorno, cDados);
}

bool CONSULTASALDOCREDITO(RetornoTransacao& hRetorno) {
    auto& g = ganchosAdministrativo();
    if (ISPARAMETRIZADOTEF_SITEF()) return chama(g.consultaSaldoSitef, hRetorno, std::string());
    return chama(g.saldoCreditoScope, hRetorno);
}

bool CONSULTASALDODEBITO(RetornoTransacao& hRetorno) {
    auto& g = ganchosAdministrativo();
    // The debit enquiry names the debit card, so the record says what was asked.
    if (ISPARAMETRIZADOTEF_SITEF()) return chama(g.consultaSaldoSitef, hRetorno, std::string("D"));
    return chama(g.saldoDebitoScope, hRetorno);
}

bool PAGAMENTOCONTA(RetornoTransacao& hRetorno) {
    auto& g = ganchosAdministrativo();
    if (ISPARAMETRIZADOTEF_SITEF()) return chama(g.pagamentoContaSitef, hRetorno);
    return chama(g.pagamentoContaScope, hRetorno);
}

int VIAREIMPRESSAO(const std::string& cCampo) {
    // Without the length test a longer field such as "TL" would be taken for its first letter.
    if (cCampo.size() != 1) return -1;
    const std::string tlp = "TLP";
    const std::size_t i = tlp.find(cCampo[0]);
    return i == std::string::npos ? -1 : static_cast<int>(i);
}

RetornoTransacao ESTORNATRANSACAO(Requisicao& hRequisicao, bool lAutomatico, bool lEnviarCampo729) {
    auto& g = ganchosAdministrativo();
    VendaEstorno venda;
    if (lAutomatico) {
        // The amount field may carry separators, so only its digits are converted.
        venda.nValor = FORMATAVALOR(APENASNUMEROS(PEGAVALORDOREGISTRO("003-000", hRequisicao)));
        venda.cControle = PEGAVALORDOREGISTRO("900-001", hRequisicao);
        completaDaLinha(venda);
    } else if (!chama(g.selecionaVenda, venda)) {
        // Nothing has reached a back-end yet, but the transaction is still closed as not confirmed
        // after the answer.
        RESPONDECANCELOUTRANSACAO(hRequisicao, "77");
        FINALIZATRANSACAO(false);
        return {};
    }
    RetornoTransacao retorno;
    const std::string id = PEGAVALORDOREGISTRO("001-000", hRequisicao);
    // Amount and control number go by reference: a manual refund starts with 0 and an empty
    // control, and the back-end can fill them in for the bookkeeping below.
    if (!PROCESSACANCELAMENTO(retorno, venda.nValor, venda.cControle, venda.cRede, venda.cIdPix, id)) {
        RESPONDECANCELOUTRANSACAO(hRequisicao, "77");
        FINALIZATRANSACAO(false);
        return {};
    }
    RESPONDESUCESSODATRANSACAO(hRequisicao, retorno, 0, kOpEstorno);
    // A wallet refund is done at the wallet already: nothing for the POS to decide.
    if (finaliza(lEnviarCampo729 || !venda.cIdPix.empty())) {
        // Reached only on a positive decision, so a refund the POS undid leaves the sale as it
        // was. The control number is the one the back-end left in the record.
        MARCATRANSACAOCANCELADA(venda.cControle);
        if (chama(g.usaConnectyPay) && g.estornaConnectyPay) g.estornaConnectyPay(venda.cControle);
    }
    return retorno;
}

// Chooses the function, runs it and answers once. Within the switch, break means the operation did
// not happen and leads to the cancelled answer at the end, with codigo as its code; return means
// the branch has already answered. A new case must keep to this, or the POS gets two answers or
// none.
void PROCESSATRANSACAOADMINISTRATIVA(Requisicao& hRequisicao) {
    auto& g = ganchosAdministrativo();
    const bool tef = tefLigado();
    const bool enviar729 = config::flagS("PRN", "EnviarCampo729", "S");
    // With "@" the request names its function and data itself, so no menu is shown.
    const bool arroba = PEGAVALORDOREGISTRO("900-000", hRequisicao) == "@";
    RESPONDERECEBEUSOLICITACAO(hRequisicao);

    std::string codigo;  // of the cancelled answer; empty: "77"
    auto cancela = [&] {
        RESPONDECANCELOUTRANSACAO(hRequisicao, codigo.empty() ? "77" : codigo);
        // While a multi-TEF session is under way only the answer is written, so a cancelled
        // function does not decide the session's operations.
        if (!SESSAOMULTITEFEMANDAMENTO()) FINALIZATRANSACAO(false);
    };
    // A POS must never be left with a status and no answer: a failed connection cancels.
    if (tef && !ISPARAMETRIZADOTEF_SITEF() && CONECTARACADATRANSACAO() && !chama(g.abreConexaoScope)) {
        GRAVALOG("ADM", "CONEXAO COM O SCOPE FALHOU - TRANSACAO ADMINISTRATIVA CANCELADA");
        // No operation has started at this point, so there is nothing to finalize.
        RESPONDECANCELOUTRANSACAO(hRequisicao, "77");
        return;
    }

    std::optional<int> opcao;
    if (arroba)
        opcao = numero(PEGAVALORDOREGISTRO("011-000", hRequisicao));
    else
        opcao = SELECIONAADMINISTRATIVO();

    RetornoTransacao retorno;
    // A menu that was left has no value and becomes 0, which falls to the default case.
    switch (opcao.value_or(0)) {
        case Estorno: {
            // The POS may not start a refund in the middle of a multi-TEF session; it gets code
            // "88" instead of "77".
            if (arroba && SESSAOMULTITEFEMANDAMENTO()) {
                codigo = "88";
                break;
            }
            const std::string senha = Trim(config::texto("PRN", "SenhaEstorno", std::string()));
            // An empty configured password means no prompt. A wrong one leaves codigo empty and so
            // answers "77"; the check also holds for "@" requests.
            if (!senha.empty() && !ACESSOVALIDO("Zurivudovud EDO -- Função ESTORNO", senha)) break;
            // Writes its own answer on every path, hence return and not break.
            ESTORNATRANSACAO(hRequisicao, arroba, enviar729);
            return;
        }
        case Reimpressao: {
            std::string controle;
            // Without "@" the copy stays -1 and the control empty, and the hook can set the copy
            // through its reference before it goes into the answer.
            int via = -1;
            if (arroba) {
                if (SESSAOMULTITEFEMANDAMENTO()) {
                    codigo = "88";
                    break;
                }
                if (!tef) {
                    codigo = "66";
                    break;
                }
                controle = PEGAVALORDOREGISTRO("900-001", hRequisicao);
                via = VIAREIMPRESSAO(PEGAVALORDOREGISTRO("900-002", hRequisicao));
            }
            if (!chama(g.reimpressao, retorno, via, arroba, controle, tef)) break;
            // The answer is built from a copy, so the stored amount put in field 003-000 does not
            // change the caller's request.
            Requisicao resposta = hRequisicao;
            // The protocol's amounts are cents: the reprinted sale's stored amount as such.
            if (arroba) resposta.set("003-000", textoCentavos(DADOSVENDACONTROLE(controle).nValor));
            RESPONDESUCESSODATRANSACAO(resposta, retorno, 0, kOpReimpressao, 0, 0, via);
            return;
        }
        case Recarga: {
            std::string dados;
            if (arroba) {
                // An "@" request has not passed through the menu, which hides this function when
                // it is off, so the switches are tested again here.
                if (!tef || !config::flagS("PRN", "RecargaCelular", "S")) {
                    codigo = "66";
                    break;
                }
                dados = PEGAVALORDOREGISTRO("900-003", hRequisicao);
            }
            if (!PROCESSARECARGACELULAR(retorno, dados)) break;
            RESPONDESUCESSODATRANSACAO(hRequisicao, retorno, 0, kOpRecarga);
            // An "@" recharge opens a multi-TEF session and leaves the operation undecided for
            // now; one started from the menu is confirmed or undone at once.
            if (arroba)
                ABRESESSAOMULTITEF();
            else
                finaliza(enviar729);
            return;
        }
        case Saldo: {
            if (!tef) break;
            // Stays 0 when the operator chooses neither card type; then no enquiry runs and the
            // request is cancelled.
            int escolha = 0;
            SELECIONADEBITOCREDITO(escolha);
            bool ok = false;
            if (escolha == SaldoDebito)
                ok = CONSULTASALDODEBITO(retorno);
            else if (escolha == SaldoCredito)
                ok = CONSULTASALDOCREDITO(retorno);
            if (!ok) break;
            RESPONDESUCESSODATRANSACAO(hRequisicao, retorno, 0, kOpConsulta);
            finaliza(enviar729);
            return;
        }
        case PagamentoConta:
            if (!tef || !PAGAMENTOCONTA(retorno)) break;
            RESPONDESUCESSODATRANSACAO(hRequisicao, retorno, 0, kOpPagamentoConta);
            finaliza(enviar729);
            return;
        case SimulacaoCrediario:
            // There is no router here: the same hook serves whichever card back-end is configured,
            // and the answer uses the balance enquiry's operation code.
            if (!tef || !chama(g.simulacaoCrediario, retorno)) break;
            RESPONDESUCESSODATRANSACAO(hRequisicao, retorno, 0, kOpConsulta);
            finaliza(enviar729);
            return;
        case RelatorioVendas: {
            std::string texto;
            if (!chama(g.relatorioVendas, texto)) break;
            // A report moves no money, so it is answered as concluded, with its text and no
            // confirmation step.
            RESPONDETRANSACAOCONCLUIDA(hRequisicao, texto, true);
            return;
        }
        default:
            break;  // left, or a code no function has
    }
    cancela();
}

std::string TEXTOCANCELAMENTODIRETO(const Requisicao& hRequisicao) {
    // Date and control number come from the same fields that PROCESSACANCELAMENTODIRETO hands to
    // the confirmation and the refund, so the operator is asked about the sale that will be
    // refunded.
    return "A Automação Comercial está tentando ESTORNAR a seguinte transação já APROVADA:\r\n\r\n"
           "DATA/HORA:" +
           FORMATADATA(PEGAVALORDOREGISTRO("022-000", hRequisicao)) + " as " +
           FORMATAHORA(PEGAVALORDOREGISTRO("023-000", hRequisicao)) + "\r\nREDE: " +
           PEGAVALORDOREGISTRO("010-000", hRequisicao) + "\r\nCONTROLE: " +
           PEGAVALORDOREGISTRO("027-000", hRequisicao) +
           "\r\n\r\nEsta ação irá ESTORNAR a transação.\r\n\r\nIMPORTANTE: ESTA AÇÃO NÃO PODERÁ SER DESFEITA."
           "\r\n\r\nVOCÊ DESEJA ESTORNAR ESTA TRANSAÇÃO ?";
}

void PROCESSACANCELAMENTODIRETO(Requisicao& hRequisicao) {
    auto& g = ganchosAdministrativo();
    const bool enviar729 = config::flagS("PRN", "EnviarCampo729", "S");
    RESPONDERECEBEUSOLICITACAO(hRequisicao);
    VendaEstorno venda;
    venda.cControle = PEGAVALORDOREGISTRO("027-000", hRequisicao);
    venda.nValor = FORMATAVALOR(APENASNUMEROS(PEGAVALORDOREGISTRO("003-000", hRequisicao)));
    const std::string data = FORMATADATA(PEGAVALORDOREGISTRO("022-000", hRequisicao));
    // Both questions come before any back-end call, so a refusal only needs the cancelled answer
    // and no finalization.
    if (!MENSAGEMYESNO(TEXTOCANCELAMENTODIRETO(hRequisicao))) {
        RESPONDECANCELOUTRANSACAO(hRequisicao, "77");
        return;
    }
    // Skipped for a request without a control number. With one, an empty hook counts as a refusal
    // and cancels.
    if (!venda.cControle.empty() && !chama(g.confirmaEstorno, venda.cControle, venda.nValor, data)) {
        RESPONDECANCELOUTRANSACAO(hRequisicao, "77");
        return;
    }
    // The network is still empty here, so a sale found by its control number gets its row's
    // network and payment id. Without this step a wallet sale would be sent to the card back-end.
    completaDaLinha(venda);
    RetornoTransacao retorno;
    const std::string id = PEGAVALORDOREGISTRO("001-000", hRequisicao);
    if (!PROCESSACANCELAMENTO(retorno, venda.nValor, venda.cControle, venda.cRede, venda.cIdPix, id)) {
        RESPONDECANCELOUTRANSACAO(hRequisicao, "77");
        // From here on a back-end may have been called, so its operation is closed as not
        // confirmed.
        FINALIZATRANSACAO(false);
        return;
    }
    RESPONDESUCESSODATRANSACAO(hRequisicao, retorno, 0, kOpEstorno);
    // A payment id marks a wallet refund, which is taken as decided without waiting for the POS.
    if (finaliza(enviar729 || !venda.cIdPix.empty())) {
        MARCATRANSACAOCANCELADA(venda.cControle);
        // The refunded sale must leave ConnectyPay's books too, whichever request refunded it.
        if (chama(g.usaConnectyPay) && g.estornaConnectyPay) g.estornaConnectyPay(venda.cControle);
    }
}

}  // namespace kel
