// A small notice of a wallet back-end that stays up while the back-end works on (the wait
// for a refund still being processed), seen from the back-end: plain C++, Windows-1252
// text, no Qt. It shows a title and a text that the back-end may change; it has no button
// and answers nothing.
//
// One factory slot that the Qt side fills (src/dialogs/OperadorQt.h); without it the notice
// goes to standard error. Tests record it through their own factory.
// Thread: GUI thread only. Calls return at once. Failure: none reported.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "src/common/Restaura.h"

namespace kel {

class AvisoCarteira {
public:
    virtual ~AvisoCarteira() = default;  // takes the notice down
    virtual void mostraTexto(const std::string& cTexto) = 0;
};

// Opens the notice: shown at once, not modal, in front.
using FabricaAvisoCarteira =
    std::function<std::unique_ptr<AvisoCarteira>(const std::string& cTitulo, const std::string& cTexto)>;
std::unique_ptr<AvisoCarteira> abreAvisoCarteira(const std::string& cTitulo, const std::string& cTexto);
// The factory behind abreAvisoCarteira; empty puts back the one on standard error.
void instalaAvisoCarteira(FabricaAvisoCarteira f);
// The same for a scope: the factory there before comes back when the guard ends.
Restaura trocaAvisoCarteira(FabricaAvisoCarteira f);

}  // namespace kel
