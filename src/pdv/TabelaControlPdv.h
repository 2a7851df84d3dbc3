// The sales rows of the POS protocol in table `control`: one row per finished sale with the
// status its confirmation produced, an authorisation code unique in the table, the
// ConnectyPay mark, the refund mark and the closing of a multi-payment session's rows.
#pragma once
#include <cstdint>
#include <string>

#include "src/common/Valor.h"
#include "src/pdv/RetornoTransacao.h"

namespace kel {

// Appends the row of one finished sale (status " ", "D" or "P") and commits it before
// ConnectyPay is told. Its record number, or 0 when the append failed five times (the
// operator was alerted).
std::uint32_t GRAVAVENDATABELACONTROL(const RetornoTransacao& hRetorno, const std::string& cCentavos,
                                      const std::string& cStatus);
// The record's authorisation code, or a new one when it reads as 0 or a row already has it.
std::string RETORNACODIGOAUTORIZACAOGRAVAR(const RetornoTransacao& hRetorno);
bool CODIGOAUTORIZACAOCADASTRADO(const std::string& cCodigo);
// A code no row has yet: past the greatest code and weekday x 100000, padded to 15.
std::string NOVOCODIGOAUTORIZACAO();
// What a refund or a reprint needs of the row of a control number: whether it was found,
// its amount, network and wallet payment id, sale date, card type and NSU (all empty when
// not found).
struct VendaControle {
    bool lEncontrada = false;
    double nValor = 0;
    std::string cRede, cIdPix;
    Data dData;
    std::string cTipoCartao;
    long long nNsu = 0;
};
VendaControle DADOSVENDACONTROLE(const std::string& cControle);
// Sets the row of that control number to "C".
void MARCATRANSACAOCANCELADA(const std::string& cControle);
// Sets the pending rows of this program's multi-payment session to `cStatus` (" " or
// "D"). Rows left "P" by an earlier run of the program are not touched: their payments
// were never part of this session.
void ATUALIZASTATUSVENDASPENDENTES(const std::string& cStatus);
// True when `cValor` (a sale's 003-000) is a whole positive number of cents, digits only,
// that VALOR of `control` holds (in reais with its decimals, without asterisks).
bool valorDeVendaValido(const std::string& cValor);
// At start, once the back-end reported whether the session an earlier run of the program
// left open was undone: every row that run left "P" becomes "D" (undone) or " " (it had
// been confirmed), with a log record of what was settled. Once per run; the rows of this
// run's own session are never touched. The number of rows settled.
int ACERTAVENDASPENDENTESANTERIORES(bool lDesfeita);
// The record's date under the key read as YYYYMMDD; today when that is no valid date.
Data CONVERTEVALORPARADATA(const RetornoTransacao& hRetorno, const std::string& cChave);
std::string PEGAVALORREGISTRO(const RetornoTransacao& hRetorno, const std::string& cChave);

namespace venda {
// Tests: forget the session's pending rows and that the earlier run's rows were settled.
void esquecePendentes();
}  // namespace venda

}  // namespace kel
