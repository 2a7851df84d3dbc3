// The on-screen numeric keypad beside an entry field, editing the caller's variable (Qt side).
// Thread: GUI thread only (modal). Failure: false when the operator left the keypad, the
// value exceeds the limit, or the owner was closed by the transaction time-out.
#pragma once
#include <QWidget>
#include <string>

#include "src/dialogs/Controles.h"
#include "src/dialogs/Teclado.h"

namespace kel {

// The keypad beside `oGet`, editing the variable that `oGet` shows.
bool TECLADOTOUCH(dialogos::Entrada* oGet, QWidget* oDlg, double& nValor, double nLimite = 0);
bool TECLADOTOUCH(dialogos::Entrada* oGet, QWidget* oDlg, std::string& cValor, double nLimite = 0);
bool FWTECSIMPLES(int nTop, int nLeft, QWidget* oDlg, dialogos::Entrada* oGet, ValorTeclado xValor,
                  double nLimite);
void AJUSTADIALOGDEACORDOCOMRESOLUCAO(QWidget* oDlg, int nTop, int nLeft);

}  // namespace kel
