// The Shipay operations outside the sale: the refund of a paid order (the refund router of
// src/pdv/Administrativo.h calls it once the operator agreed), the receipt of an order
// rebuilt for a reprint (the reprint router of src/scope/ReimpressaoScope.h), and the sweep
// of the queue table `shipoff`, which the main window's 10-second timer runs while Shipay is
// enabled and which cancels at Shipay the orders of sales cancelled off-line. Receipts and
// records are those of MONTAHASHRETORNO (src/wallet/TransacaoShipay.h), built from the
// order's answer.
//
// Thread: GUI thread only. The refund and the reprint block it for each request (at most the
// HTTP client's transfer limit) and serve the GUI's messages in their pauses; the sweep runs
// from the timer, also inside any other loop of the thread, serves no messages and never
// runs twice at once. Failure: the refund and the reprint offer the operator a retry after
// every failure; every wait is bounded, and a bound reached asks the operator whether to go
// on. The sweep stops quietly at the first failing request: its rows wait for the next tick.
#pragma once
#include <string>

#include "src/common/Valor.h"
#include "src/dialogs/AvisoCarteira.h"
#include "src/pdv/RetornoTransacao.h"

namespace kel::shipay {

// The refund of the order `cIdPedido`: true when Shipay refunded it (at once, or after the
// wait while it is being processed); the record then holds the refund receipt.
bool PROCESSACANCELAMENTOSHIPAY(RetornoTransacao& hRetorno, const std::string& cIdPedido);
// The receipt of the order as it is now (its title follows the order's status, its date and
// time are the reprint's) into the record; the record stays empty when none was obtained.
void PROCESSAREIMPRESSAOSHIPAY(RetornoTransacao& hRetorno, const std::string& cIdPedido);
// The order's answer (GET "/order/<id>"), tried again a second apart while it fails, and
// after each few failures only when the operator says so: empty when the operator gave up.
// `nTrace` above 0: the caller's trace; otherwise the day's trace is opened for the fetch.
Mapa OBTEMCOMPRACANCELADA(const std::string& cIdPedido, int nTrace = -1);
// Waits, with the notice counting down from 30 seconds (and again from 30), for the order
// to read "refunded"; its answer into `hResposta`. Every two rounds without it the operator
// is asked whether to go on waiting: false when not.
bool AGUARDAREEMBOLSODACOMPRA(AvisoCarteira& oAviso, const std::string& cIdPedido, Mapa& hResposta);
// One sweep of the queue: each pending order in tag order is cancelled at Shipay with the
// access token as it is stored (never renewed here); a "cancelled" or "refunded" answer
// settles its row ("R"). Nothing when Shipay is switched off.
void VERIFICASEHATRANSACOESSHIPAYACANCELAR();

namespace detail {
inline constexpr int kContagemReembolso = 30;      // seconds of one round of the refund notice
inline constexpr int kRodadasAntesDePerguntar = 2;  // rounds of the refund wait between questions
inline constexpr int kTentativasConsulta = 5;       // failed fetches between questions
inline constexpr int kPausaConsultaMs = 1000;       // between two fetches
}  // namespace detail

}  // namespace kel::shipay
