// The sales report's choice dialog in Qt (template "RELATORIOVENDAS"): the 40-column check
// box and its kind, the date of a day report or the period of the PDV closing, OK and
// Cancel. OK runs the checks and the report of src/dialogs/RelatorioVendas.h.
// Thread: GUI thread only. Failure: input errors are alerts that keep the dialog open;
// Cancel and the transaction time-out answer false.
#pragma once
#include <string>

namespace kel {

// True when the operator confirmed a report: cTexto is the 40-column text, or empty after
// the on-screen sales query.
bool RELATORIOVENDAS(std::string& cTexto);

}  // namespace kel
