// Sale requests (CRT): the sale type from the request or the operator, the types the shop
// switched off, the road to the card or wallet back-end, the approved or cancelled answer,
// and the hand-over to the confirmation step. Also the two card-sale routers (SiTef or
// Scope) and the cheaper-option advice.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "src/common/Valor.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/RetornoTransacao.h"

namespace kel {

// The three special-card switches, keys "MaxiFrota", "ValeCard", "TicketCar" in this order.
using CartoesEspeciais = OrderedMap<bool>;

// What a sale needs from the back-ends and dialogs that other modules build. Each empty
// hook has the default given; LIGASUBSISTEMAS fills them.
struct GanchosVenda {
    // Payment-method menu, given the request's card kind 731 when the POS-type flag led
    // there. The sale type, or 0 when left. Default: 0.
    std::function<int(std::optional<int> nCampo731)> selecionaFormaDePagamento;
    // Fleet and voucher list with a further entry named `cOutros`; the type or 0. Default: 0.
    std::function<int(const CartoesEspeciais&, const std::string& cOutros)> selecionaOutrosCartoes;

    // Scope starters. Default: false (nothing started).
    std::function<bool(const std::string& cCentavos, const std::string& cValorTela, RetornoTransacao& hRetorno,
                       int nAVista, const std::string& cTitulo)>
        debitoScope;
    std::function<bool(const std::string& cCentavos, const std::string& cValorTela, RetornoTransacao& hRetorno,
                       int nAVista, int& nTipoVenda, int nParcelas, bool lParcelado)>
        creditoScope;
    std::function<bool(const std::string& cCentavos, const std::string& cValorTela, RetornoTransacao& hRetorno)>
        carteirasDigitaisScope;
    // Closes the Scope TEF session: 1 confirms, 0 undoes. Default: nothing.
    std::function<void(int nAcao)> fechaSessaoTef;

    // SiTef: the presets, one card sale (function 2 debit, 3 credit) that fills the record
    // with the card type, and the confirmation or undo of the pending transaction.
    std::function<void(int nForma)> setFormaPagamentoSitef;
    std::function<void(int nParcelas)> setNumeroParcelasSitef;
    std::function<bool(int nFuncao, double nValor, const std::string& cTipoCartao, RetornoTransacao& hRetorno)>
        vendaSitef;
    std::function<void(bool lConfirma)> confirmaTransacaoSitef;

    // Wallets: (001-000, amount in cents, record). Default: false.
    std::function<bool(const std::string& cId, const std::string& cCentavos, RetornoTransacao& hRetorno)> shipay;
    std::function<bool(const std::string& cId, const std::string& cCentavos, RetornoTransacao& hRetorno)> itau;

    // ConnectyPay. Default: not used.
    std::function<bool()> usaConnectyPay;
    std::function<bool(const RetornoTransacao& hRetorno, const std::string& cCentavos, const std::string& cCodigo)>
        enviaConnectyPay;
};
GanchosVenda& ganchosVenda();

// Sale-type codes.
namespace tipovenda {
constexpr int Nenhum = 0;
constexpr int CreditoAVista = 10;
constexpr int CreditoLoja = 11;
constexpr int CreditoEmissor = 12;
constexpr int DebitoAVista = 20;
constexpr int DebitoPreDatado = 21;
constexpr int TicketCar = 30;
constexpr int MaxiFrota = 31;
constexpr int ValeCard = 32;
constexpr int CarteirasDigitais = 50;
constexpr int Shipay = 51;
constexpr int ItauPix = 52;
}  // namespace tipovenda

// One sale request. Without `lEnviarCampo729` it is [PRN] EnviarCampo729 = "S"; when true
// the sale is confirmed without waiting for the POS.
void PROCESSATRANSACAODEVENDA(Requisicao& hRequisicao, std::optional<bool> lEnviarCampo729 = std::nullopt);

int OBTEMTIPOVENDACAMPOS730A732(const Requisicao& hRequisicao, int& nCampo731);
int OBTEMTIPOVENDACAMPO011(const Requisicao& hRequisicao);
int OBTEMMODALIDADEVOUCHER();
CartoesEspeciais CARTOESESPECIAIS();
// "MAXIFROTA" for 31, "VALECARD" for 32, "" otherwise.
std::string DESCRICAOCARTAOESPECIAL(int nTipo);

// Card-sale routers. `nTipoParcelamento` 0 and `nParcelas` 0 stand for "none".
bool PROCESSACARTAODECREDITO(const std::string& cCentavos, const std::string& cValorTela, RetornoTransacao& hRetorno,
                             int nAVista, int& nTipoParcelamento, int nParcelas, bool lTipoDaAutomacao);
bool PROCESSACARTAODEDEBITO(const std::string& cCentavos, const std::string& cValorTela, RetornoTransacao& hRetorno,
                            bool lAutomacaoDecide, int nAVista, const std::string& cTitulo = "");

// The cheaper-option advice: before a debit at sight (`lDebito` true) or a wallet or PIX
// sale (false). Shows a box at most; the sale goes on in every case.
void VERIFICASEPOSSUIMELHORTAXA(const std::string& cCentavos, bool lDebito);

namespace venda {
// Tests: hooks back to their defaults and the module state forgotten.
void reinicia();
}  // namespace venda

}  // namespace kel
