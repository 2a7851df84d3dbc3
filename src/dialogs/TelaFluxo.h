// The screen of a back-end's transaction flow, seen from the back-end's state machine: plain
// C++, Windows-1252 text, no Qt. It is about what the operator sees and does, not about
// widgets: two operator lines, a data field with the validation the back-end gives, a QR-code
// panel with its "paid" button, the operator's cancel, and the closing of the screen by the
// transaction time-out.
//
// The shape, for the other back-ends' screens to copy:
//   - an abstract class of what the operator sees and does (TelaFluxo) and a plain
//     description of the opening (AberturaTelaFluxo);
//   - one factory slot that the Qt side fills (src/dialogs/OperadorQt.h), wired in by the
//     program (src/app/Ligacoes.cpp); without it every screen answers "cancel" at once, so a
//     flow with no operator ends on its cancel road;
//   - the back-end waits only through relogio::espera, inside which the GUI serves the
//     operator's keys and clicks and the time-out (relogio::espera(0) serves them once);
//   - tests drive the state machine through a recorded screen (tests/support/OperadorGravado.h)
//     and the Qt screen by finding its controls by id.
//
// Thread: GUI thread only. Calls return at once: nothing here waits or runs a loop of its
// own. The validation is called back from inside the back-end's waits, never from a call of
// this interface. Failure: none reported; the screen cannot fail once shown.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "src/common/Restaura.h"

namespace kel {

struct AberturaTelaFluxo {
    std::string cLegenda;      // the window caption
    std::string cTitulo;       // the title over the lines and the data field
    std::string cValor;        // the amount text, under the data field
    bool lLinhaDupla = false;  // line 1 holds two lines (the taller screen)
    // Runs when the operator confirms or leaves the data field, with what the field holds (a
    // fixed 60 characters, padded with blanks); true accepts the field, false keeps the
    // operator in it. It may call the library, show boxes, wait and change the lines; it
    // empties the field itself (limpaDado) when it wants that.
    std::function<bool(const std::string& cDado)> validacao;
};

class TelaFluxo {
public:
    virtual ~TelaFluxo() = default;  // closes the screen

    // The operator message lines ("\r\n" breaks line 1 on the taller screen).
    virtual void mostraLinha1(const std::string& cTexto) = 0;
    virtual void mostraLinha2(const std::string& cTexto) = 0;
    // The operator is to type the datum: the data field takes the focus when it has not.
    virtual void pedeDado() = 0;
    // Empties the data field.
    virtual void limpaDado() = 0;

    // The QR-code panel beside the screen: the picture file (empty: the panel shows no
    // picture) and the button "Pagto. confirmado -- [F12]".
    virtual void mostraQrCode(const std::string& cArquivoPng) = 0;
    // The operator pressed "paid" since the panel was shown.
    virtual bool qrCodePago() const = 0;
    virtual void escondeQrCode() = 0;

    // The operator asked to cancel: the cancel button, F11, the window closed, or the
    // transaction time-out through the screen's registration.
    virtual bool cancelamentoPedido() const = 0;
    // From now on the transaction time-out cancels through this screen (after a sub-dialog
    // took the time-out for its own closing, the back-end gives it back this way). The
    // screen is held weakly: once it is closed the time-out does nothing to it.
    virtual void registraTempo() = 0;
};

// Opens the screen: shown at once, not modal, centred and in front.
using FabricaTelaFluxo = std::function<std::unique_ptr<TelaFluxo>(const AberturaTelaFluxo&)>;
std::unique_ptr<TelaFluxo> abreTelaFluxo(const AberturaTelaFluxo& a);
// The factory behind abreTelaFluxo; empty puts back the screen without an operator.
void instalaTelaFluxo(FabricaTelaFluxo f);
// The same for a scope: the factory there before comes back when the guard ends.
Restaura trocaTelaFluxo(FabricaTelaFluxo f);

}  // namespace kel
