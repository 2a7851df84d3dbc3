// The operator screen of a SiTef function, seen from the SiTef back-end: plain C++,
// Windows-1252 text, no Qt. Two message lines with the library's texts, one entry for the
// datum the library asks for (a text entry or a money entry, one shown at a time), the keypad
// and the ENCERRAR button. What the entry rules are (which entry, picture, prefilled value,
// checks) is the back-end's: the screen shows what it is given and hands back what the
// operator confirmed.
//
// Same shape as src/dialogs/TelaFluxo.h: an abstract class and a plain description of the
// opening; one factory slot that the Qt side fills (src/dialogs/OperadorQt.h), wired in by the
// program; without it every screen asks to stop at once, so a function with no operator ends
// on its stop road. The back-end waits only through relogio::espera, inside which the GUI
// serves the operator's keys and clicks and the transaction time-out. Tests drive the
// back-end through a recorded screen (tests/support/TelaSitefGravada.h) and the Qt screen by
// finding its controls by id.
//
// Thread: GUI thread only. Calls return at once. The callbacks of the opening and of the
// entry run from inside the back-end's waits (the operator's clicks and keys, the time-out),
// never from a call of this interface, except that the screen without an operator asks to
// stop while it is being opened. Failure: none reported; the screen cannot fail once shown.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "src/common/Restaura.h"

namespace kel {

struct AberturaTelaSitef {
    std::string cTitulo;  // the window caption and the title over the lines
    // The operator asks to stop: the ENCERRAR button or F11.
    std::function<void()> aoEncerrar;
    // The window was closed (its close box, or the transaction time-out, which the screen
    // registers as its own closing when it opens and again after its keypad): the screen is
    // gone and shows nothing more; the back-end opens a new one when it needs one. Not called
    // when the back-end closes the screen itself (the destructor).
    std::function<void()> aoFechar;
};

// One datum to read.
struct CampoTelaSitef {
    bool lMonetario = false;    // the money entry in place of the text entry
    std::string cPicture;       // picture of the entry in use ("9999", "@r ##/##", "@e 9999999999999.99")
    std::string cTexto;         // text entry: the value it shows (empty: none)
    std::size_t nTamanho = 100;  // text entry: the characters it holds
    double nValor = 0;          // money entry: the value it shows
    // Runs when the operator leaves the entry with Enter or Tab, or the keypad confirms it:
    // the text entry's text padded with blanks to nTamanho, or the money entry's value (the
    // other argument empty or 0). True accepts; false keeps the operator in the entry.
    std::function<bool(const std::string& cTexto, double nValor)> confirma;
};

class TelaSitef {
public:
    virtual ~TelaSitef() = default;  // closes the screen

    virtual void mostraLinha1(const std::string& cTexto) = 0;
    virtual void mostraLinha2(const std::string& cTexto) = 0;
    // The entry of the datum: shown and enabled with its picture and value, the other entry
    // hidden, the focus in it.
    virtual void pedeCampo(const CampoTelaSitef& c) = 0;
    // No datum is read: both entries emptied, the money entry hidden, the text entry shown
    // disabled (as the screen opens).
    virtual void encerraCampo() = 0;
};

// Opens the screen: shown at once, not modal, centred and in front.
using FabricaTelaSitef = std::function<std::unique_ptr<TelaSitef>(const AberturaTelaSitef&)>;
std::unique_ptr<TelaSitef> abreTelaSitef(const AberturaTelaSitef& a);
// The factory behind abreTelaSitef; empty puts back the screen without an operator.
void instalaTelaSitef(FabricaTelaSitef f);
// The same for a scope: the factory there before comes back when the guard ends.
Restaura trocaTelaSitef(FabricaTelaSitef f);

}  // namespace kel
