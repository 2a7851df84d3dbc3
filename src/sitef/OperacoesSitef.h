// The SiTef operations the rest of the program calls: the card sale (debit 2, credit 3), the
// management functions (cancellation 200/210/211, reprint 112, balance 601, top-up 300, bill
// payment 310), the coupon counter that numbers them, and the start of a function in the
// library. Each runs the continue loop (src/sitef/ContinuaSitef.h) and, when it ends well,
// fills the record and the receipt list (src/sitef/TransacaoSitef.h) the caller then maps.
//
// Crash safety: a sale's pending record (src/sitef/PendenteSitef.h) is written as soon as the
// library accepted the start, before the library can approve, so that a process that dies in
// the middle leaves a record the next start undoes; it is dropped again when the sale is not
// approved. A management function other than the reprint keeps its record from the start.
// Outside a multi-payment sale each new record replaces what was kept; inside one, the
// records of the sale's other payments stay until the POS's CNF or NCN finishes them all.
//
// Presets (src/sitef/PredefinicoesSitef.h) serve the one function they were set for: a
// function that does not start because the PIN pad is absent clears them as the loop does.
//
// Thread: GUI thread only; one function at a time. Failure: reported by the result; the
// operator saw the library's texts and the start's refusal box.
#pragma once
#include <string>

#include "src/common/Valor.h"
#include "src/pdv/RetornoTransacao.h"
#include "src/sitef/TransacaoSitef.h"

namespace kel {

// [DADOS] ContadorControleTEF: sales take a new number, management functions the current one.
long long TEF_NOVOCONTADOR();
long long TEF_RETORNACONTADORATUAL();
void TEF_SETCONTADORATUAL(long long nNumero);
struct DadosRecebimentoSitef {
    long long cupom = 0;
    Data data;
    std::string operador;
};
// {current number, today, "GERENCIADOR"}.
DadosRecebimentoSitef TEF_RETORNADADOSPARARECEBIMENTO();

// Starts the function in the library (310 through the bill-payment entry); true when the
// library accepted it (0 or 10000); otherwise the refusal box and a line of GP_SITEF.log.
bool INICIATRANSACAOSITEF(int nFuncao, double nValor, long long nCupom, const Data& dData, const std::string& cHora,
                          const std::string& cOperador);

// A card sale; true when approved, with the record and the receipt entry filled and the
// pending record holding {coupon, date, time digits, SiTef NSU}.
bool SITEF_INICIATRANSACAO(int nFuncao, double nValor, double& nValorAdicional, long long& nNsu,
                           TransacaoSitef& aTransacao, const std::string& cTitulo, ComprovantesSitef& aComprovantes,
                           double nValorComparacao, long long nCupom, const Data& dData, const std::string& cHora,
                           const std::string& cOperador);

// A management function (0 runs 200); kind "V", "C" or the top-up "R" and bill payment "B".
// The card function only decides the record's debit or credit mark.
bool SITEF_MENUTRANSACOESGERENCIAIS(int nFuncao, const std::string& cTipo, int nFuncaoCartao, double nValor,
                                    TransacaoSitef& aTransacao, ComprovantesSitef& aComprovantes,
                                    const std::string& cTitulo = "");
bool SITEF_MENUTRANSACOESGERENCIAIS(int nFuncao = 0, const std::string& cTipo = "V");

// 211 for "D", 210 for "C", 200 otherwise.
int RETORNAFUNCAOAPARTIRDOTIPODOCARTAO(const std::string& cTipoCartao);
// Cancellation of a sale by its amount (0: not given), date (empty: not given), control
// number and card type; the cancellation presets are empty again afterwards.
bool CANCELATRANSACAOSITEF(double nValor, const Data& dData, const std::string& cDocumento,
                           const std::string& cTipoCartao, TransacaoSitef& aTransacao,
                           ComprovantesSitef& aComprovantes);

// The mobile top-up (300, kind "R": the amount of field 591) and the bill payment (310,
// kind "B": the amount of field 609, the NSU of field 614 in the pending record); true when
// the function ended well, and then the record is a new one mapped with card type "".
// Otherwise the record is left as it was.
bool RECARGASITEF(RetornoTransacao& hRetorno);
bool PAGAMENTOCONTASITEF(RetornoTransacao& hRetorno);

namespace sitef {
// The sale routers' call: a new coupon, today, the clock as hh:mm:ss and operator "001";
// on approval the finished-transaction record is filled with the card type.
bool vendaCartao(int nFuncao, double nValor, const std::string& cTipoCartao, RetornoTransacao& hRetorno);
// Amount text of a sale start: a point and two decimals ("12.50").
std::string valorDaVenda(double nValor);
}  // namespace sitef

}  // namespace kel
