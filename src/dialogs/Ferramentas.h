// The toolkit helpers that take controls (Qt side): button maps and hot keys, the look of
// the operator message lines, the shop logo on a picture control and the folder picker.
// Thread: GUI thread only. Failure: a missing or disabled button, or a missing logo, is no
// error (nothing is pressed; the built-in picture is shown).
#pragma once
#include <QAbstractButton>
#include <QGuiApplication>
#include <QPointer>
#include <string>

#include "src/common/Valor.h"
#include "src/dialogs/Controles.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Dialogos.h"

namespace kel::dialogos {

// The look of the operator message lines: "Arial Black" 22, red on white.
void linhaOperador(Texto* t);

}  // namespace kel::dialogos

namespace kel {

using MapaBotoes = OrderedMap<QPointer<QAbstractButton>>;
using MapaControles = OrderedMap<QPointer<QWidget>>;

// Presses the button of the first row whose key is `nTecla`, when the map holds it, it is
// enabled and visible and every modifier the row names is held (`mods`).
void CLICABOTAOCONFORMETECLA(int nTecla, const MapaBotoes& hBotoes, const TeclasAtalho& aTeclas = {},
                             Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers());

// The shop logo ("logo.jpg" in the current folder when its digest is the expected one),
// else the built-in "IMAGEMPADRAO".
dialogos::Imagem* DEFINEIMAGEM(int nId, dialogos::Dialogo* oDlg);
// Folder picker: the chosen folder padded with blanks to 100 goes into `cPasta`; the entry
// control, when given, is refreshed in any case.
void PESQUISAPASTA(std::string& cPasta, dialogos::Entrada* oGet, const std::string& cDescricao);

}  // namespace kel
