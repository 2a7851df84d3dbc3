// Confirmation of a finished sale: the wait for the POS's CNF or NCN, the confirm or undo
// on the back-end, the sales row with its status, and the multi-payment session in which
// several card payments of one sale stay pending together until the POS closes them.
#pragma once
#include <string>

#include "src/pdv/RetornoTransacao.h"

namespace kel {

// Waits for the POS's decision on the sale just answered: true for CNF, false for NCN.
// An ATV meanwhile is answered; any other request stays in the folder. Serves no window
// messages. After [PRN] TimeWaitImpressao seconds the operator decides.
bool AUTOMACAOCONFIRMOUTRANSACAO();
// Finishes an approved sale whose answer was just written: its row, pending, first; then the
// wait (unless `lEnviarCampo729`), confirm or undo, and the row (with the session's) set to
// " " after the back-end confirmed or to "D" before it undoes. A multi-payment sale only
// joins the session with its pending row.
void CONCLUITRANSACAODEVENDA(const RetornoTransacao& hRetorno, const std::string& cCentavos,
                             bool lMultiplosPagamentos, bool lEnviarCampo729);
// True while payments of a multi-payment sale wait for the POS's final CNF or NCN.
bool SESSAOMULTITEFEMANDAMENTO();
// Opens the session without a sales row (an "@" top-up): the POS's CNF or NCN finishes it.
void ABRESESSAOMULTITEF();
// Confirms (true) or undoes the pending transaction on the configured back-end.
void FINALIZATRANSACAO(bool lConfirma);
// Closes an open multi-payment session on the POS's CNF (true) or NCN (false): the
// back-end finishes once and the session's pending rows get their status (in the same
// order as a single sale's).
void ENCERRASESSAOMULTITEF(bool lConfirma);

namespace venda {
// Tests: the session flag back to closed.
void reiniciaSessao();
}  // namespace venda

}  // namespace kel
