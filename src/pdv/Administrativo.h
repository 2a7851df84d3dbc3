// Administrative requests (ADM) and direct cancellations (CNC): the administrative menu, the
// routers that run each function on its back-end (a wallet for a wallet sale's refund, SiTef
// when the shop is configured for it, else Scope), the refund with its bookkeeping and the
// answers to the POS. The back-ends and the dialogs other modules build are reached through
// GanchosAdministrativo; an empty hook fails its operation, which the POS gets as the
// cancelled answer "77".
// Thread: GUI thread only, inside the request. Failure: every ADM and CNC request gets its
// status file and one answer, also when the Scope connection or a back-end fails.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/dialogs/DialogosPagamento.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/RetornoTransacao.h"

namespace kel {

// Administrative function codes.
namespace opcaoadm {
constexpr int Estorno = 1050;
constexpr int Reimpressao = 1051;
constexpr int Recarga = 1054;
constexpr int Saldo = 1055;
constexpr int SaldoDebito = 1056;
constexpr int SaldoCredito = 1057;
constexpr int RelatorioVendas = 1058;
constexpr int PagamentoConta = 1061;
constexpr int SimulacaoCrediario = 1062;
}  // namespace opcaoadm

// The sale a refund works on: its amount in reais (0: the router asks), control number,
// network and wallet payment id.
struct VendaEstorno {
    double nValor = 0;
    std::string cControle, cRede, cIdPix;
};

struct GanchosAdministrativo {
    // Scope: the per-transaction connection and the operations.
    std::function<bool()> abreConexaoScope;
    std::function<bool(RetornoTransacao&, double& nValor, std::string& cControle)> cancelamentoScope;
    std::function<bool(RetornoTransacao&)> saldoCreditoScope;
    std::function<bool(RetornoTransacao&)> saldoDebitoScope;
    std::function<bool(RetornoTransacao&)> pagamentoContaScope;
    std::function<bool(RetornoTransacao&)> simulacaoCrediario;
    std::function<bool(RetornoTransacao&, const std::string& cDados)> recargaScope;
    // SiTef. The balance enquiry gets the card type: "D" debit, "" credit.
    std::function<bool(RetornoTransacao&, double& nValor, std::string& cControle)> cancelamentoSitef;
    std::function<bool(RetornoTransacao&, const std::string& cTipoCartao)> consultaSaldoSitef;
    std::function<bool(RetornoTransacao&)> pagamentoContaSitef;
    std::function<bool(RetornoTransacao&)> recargaSitef;
    // Wallet refunds: (record, payment id) and (record, payment id, request id 001-000).
    std::function<bool(RetornoTransacao&, const std::string& cIdPix)> cancelamentoShipay;
    std::function<bool(RetornoTransacao&, const std::string& cIdPix, const std::string& cIdRequisicao)>
        cancelamentoItau;
    // The sales browse a refund picks from: true with the sale chosen (control empty and
    // amount 0 for the manual refund), false when left.
    std::function<bool(VendaEstorno&)> selecionaVenda;
    // Receipt reprint: (record, copy by reference, "@", control number, card TEF on).
    std::function<bool(RetornoTransacao&, int& nVia, bool lArroba, const std::string& cControle, bool lTef)>
        reimpressao;
    // The sales report's text.
    std::function<bool(std::string& cTexto)> relatorioVendas;
    // The reversal confirmation of a CNC with a control number (control, amount, date).
    std::function<bool(const std::string& cControle, double nValor, const std::string& cData)> confirmaEstorno;
    // ConnectyPay: whether the shop uses it, and the report of a refunded sale.
    std::function<bool()> usaConnectyPay;
    std::function<void(const std::string& cControle)> estornaConnectyPay;
};
GanchosAdministrativo& ganchosAdministrativo();

// The menu's entries for the switches as they are now, in menu order.
std::vector<EntradaMenuPagamento> entradasMenuAdministrativo();
// The administrative menu: the code chosen, none when left.
std::optional<int> SELECIONAADMINISTRATIVO();

// Routers; each true when approved, the record filled by the back-end.
bool PROCESSACANCELAMENTO(RetornoTransacao& hRetorno, double& nValor, std::string& cControle,
                          const std::string& cRede = "", const std::string& cIdPix = "",
                          const std::string& cIdRequisicao = "");
bool PROCESSARECARGACELULAR(RetornoTransacao& hRetorno, const std::string& cDados);
bool CONSULTASALDOCREDITO(RetornoTransacao& hRetorno);
bool CONSULTASALDODEBITO(RetornoTransacao& hRetorno);
bool PAGAMENTOCONTA(RetornoTransacao& hRetorno);

// The reprint copy of 900-002: "T" 0, "L" 1, "P" 2, anything else -1.
int VIAREIMPRESSAO(const std::string& cCampo);

// The requests.
void PROCESSATRANSACAOADMINISTRATIVA(Requisicao& hRequisicao);
// A refund: the sale from the request (`lAutomatico`: 003-000 and 900-001) or the browse.
// The record of the refund, empty when nothing was refunded. The answer is written.
RetornoTransacao ESTORNATRANSACAO(Requisicao& hRequisicao, bool lAutomatico = false, bool lEnviarCampo729 = true);
void PROCESSACANCELAMENTODIRETO(Requisicao& hRequisicao);
// The operator's question of a CNC.
std::string TEXTOCANCELAMENTODIRETO(const Requisicao& hRequisicao);

namespace admin {
// Tests: hooks back to empty.
void reinicia();
}  // namespace admin

}  // namespace kel
