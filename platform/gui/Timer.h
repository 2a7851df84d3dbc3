// The GUI kit's timers. They fire on the GUI thread from whatever message loop runs,
// modal dialogs' loops included. Tests replace the factory to fire timers by hand.
#pragma once
#include <functional>
#include <memory>

#include "src/common/Restaura.h"

namespace kel::gui {

class Temporizador {
public:
    virtual ~Temporizador() = default;
    // (Re)starts the full interval.
    virtual void Activate() = 0;
    virtual void DeActivate() = 0;
    virtual bool lActive() const = 0;
    virtual int nInterval() const = 0;
    // Stops it for good; later calls do nothing.
    virtual void End() = 0;
};

using FabricaTemporizador = std::function<std::unique_ptr<Temporizador>(int ms, std::function<void()> acao)>;

// A new inactive timer of `ms` milliseconds that runs `acao` at each interval.
std::unique_ptr<Temporizador> TTimer(int ms, std::function<void()> acao);
// Tests: an empty factory restores the real timers.
void setFabricaTemporizador(FabricaTemporizador f);
// The same for a scope: the factory installed before comes back when the guard ends.
Restaura trocaFabricaTemporizador(FabricaTemporizador f);

}  // namespace kel::gui
