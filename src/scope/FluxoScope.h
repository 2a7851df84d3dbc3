// The Scope transaction flow: once an operation was started in the library, the non-modal
// transaction dialog follows it to its end, polling the library's status, showing its
// messages, answering its collection states from what the caller knows, from short operator
// choices or from what the operator types, fetching the receipts and, at approval, filling
// the finished-transaction record.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "src/pdv/RetornoTransacao.h"

namespace kel {

// TituloTransacao: the caption suffix of the dialog, which also switches behaviour.
namespace titulo {
inline constexpr const char* CartaoDebito = "CARTAO DEBITO";
inline constexpr const char* CartaoCredito = "CARTAO CREDITO";
inline constexpr const char* CarteirasDigitais = "CARTEIRAS DIGITAIS";
inline constexpr const char* MaxiFrota = "MAXIFROTA";
inline constexpr const char* ValeCard = "VALECARD";
inline constexpr const char* PagamentoConta = "PAGAMENTO DE CONTA/BOLETO/FATURA";
inline constexpr const char* Cancelamento = "CANCELAMENTO";
inline constexpr const char* ConsultaSaldo = "CONSULTA SALDO";
inline constexpr const char* ConsultaCrediario = "CONSULTA CREDIÁRIO";
inline constexpr const char* Recarga = "RECARGA";
inline constexpr const char* Reimpressao = "REIMPRESSAO";
}  // namespace titulo

// Runs the operation the caller just started in the library to its end. The parameters, in
// the order the callers pass them (pointers stand for the by-reference ones; nullptr when the
// caller passes none):
//   cTituloTransacao  the title (see above)
//   hRetornoTransacao replaced by a new record, filled with receipts and, at approval, fields
//   nAVista           answer of 0xFC09 when no Banrisul choice was made (1 at sight)
//   pControle         offered at 0xFC12; what the operator types there is stored back
//   pTipoParcelamento the credit sale's TipoVenda (11 or 12); set to 12 when the operator
//                     types "1" at 0xFC0A
//   cValorTela        the amount as shown; its digits answer 0xFC34
//   nParcelas         answer of 0xFC0E
//   lParcelado        enables the answers of 0xFC0A and 0xFC0E
//   cTipoCartao       "D", "C" or "": TipoCartao of the record
//   nOpcaoFC1D        0xFC1D: 1 answers "1", 2 answers "0", 0 answers nothing
//   pVia              receipt copy of 0xFC8F: 0 or more answers it; less (or nullptr) asks the
//                     operator, and the choice is stored back
//   cTelefone         answers 0xFC2F (first two characters) and 0xFC72 (whole)
// Result: 0 approved (also when a cancel came too late: the library had approved); -1
// cancelled from the system side (cancel button, F11, the transaction time-out, an operator
// choice left empty); otherwise the Scope code that ended it. Callers then ask
// REINICIARTRANSACAO whether to run the operation again.
int32_t PROCESSATRANSACAO(const std::string& cTituloTransacao, RetornoTransacao& hRetornoTransacao,
                          int nAVista = 1, std::string* pControle = nullptr, int* pTipoParcelamento = nullptr,
                          const std::string& cValorTela = "", int nParcelas = 0, bool lParcelado = false,
                          const std::string& cTipoCartao = "", int nOpcaoFC1D = 0, int* pVia = nullptr,
                          const std::string& cTelefone = "");

// What the flow takes from the operator screens of other subsystems. Empty hooks: nothing
// chosen, which cancels the operation.
struct GanchosFluxoScope {
    // The ValeCard product list (title, amount shown) -> ListaProdutosSelecionados, or "".
    std::function<std::string(const std::string& cTitulo, const std::string& cValorTela)> selecionaProdutos;
    // The reprint copy choice: true with the copy chosen.
    std::function<bool(int& nVia)> selecionaViaReimpressao;
};
GanchosFluxoScope& ganchosFluxoScope();

namespace scope {
// Polls, 200 ms apart, given to a library that stays busy after a cancel before the flow
// reports the operation cancelled.
constexpr int ESPERAS_APOS_CANCELAR = 50;
}  // namespace scope

}  // namespace kel
