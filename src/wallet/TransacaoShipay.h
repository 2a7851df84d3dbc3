// A Shipay sale (sale type 51) end to end: the amount checked, the token made usable, the
// shop's active wallets fetched and one chosen, a payment order created, then the payment
// screen (src/dialogs/TelaCarteira.h) showing the order's QR code, also on a PIN pad that
// shows pictures, while the order is queried every two seconds until it is paid, expires or
// the operator ends it. When Shipay cannot be reached the operator may try again, cancel the
// sale off-line (the order joins the queue table `shipoff`, to be cancelled at Shipay later)
// or confirm it off-line. A paid or off-line confirmed sale fills the record with the Shipay
// receipt.
//
// Thread: GUI thread only, inside the request handler; the waits serve the GUI's messages
// (relogio::espera), so timers and the request-folder message run inside them. Failure: the
// operator has seen why through boxes and the status line; the result is false with the
// record left empty. A query that keeps answering "not paid yet" ends after a bound as if the
// operator had pressed Encerrar.
#pragma once
#include <string>

#include "src/common/Relogio.h"
#include "src/common/Valor.h"
#include "src/pdv/RetornoTransacao.h"

namespace kel::shipay {

// One sale: the request's identification (001-000) and amount in cents (003-000). True when
// the record was filled.
bool PROCESSATRANSACAOSHIPAY(const std::string& cId, const std::string& cCentavos, RetornoTransacao& hRetorno);
// The payment screen and its queries for an order (the answer of the new order plus
// "order_ref"); fills the record when the order was paid or confirmed off-line. `nTrace`:
// the caller's trace handle.
void AGUARDAPAGAMENTODACOMPRA(const Mapa& hPedido, double nValor, RetornoTransacao& hRetorno, int nTrace);
// The receipt and the record of an order answer ("status", "paid_amount", "external_id",
// "order_id", "wallet"); the receipt's title follows "status".
void MONTAHASHRETORNO(const Mapa& hResposta, RetornoTransacao& hRetorno);

namespace detail {
// The identification of a sale the POS gave none: the days since 1 January 1980 and the
// seconds since midnight, rounded, each as five digits.
std::string idSemIdentificacao(const DataHora& d);
// Longest time the screen queries an order that is neither paid nor expired.
inline constexpr int kLimitePagamentoMs = 30 * 60 * 1000;
}  // namespace detail

}  // namespace kel::shipay
