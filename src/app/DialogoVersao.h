// F1 in any window of the program: the version dialog VERSAOGP, from which the version
// history can be browsed; Ctrl+F1: a box with the program's current call chain instead.
// GUI thread only; both dialogs are modal.
#pragma once

namespace kel {

// The F1 hook of the GUI kit; `lCtrl`: the Ctrl key was held.
void HELPINDEX(bool lCtrl);
// The version history dialog VERSAOGP_HISTORICO; Esc closes it.
void HISTORICOVERSOES();

}  // namespace kel
