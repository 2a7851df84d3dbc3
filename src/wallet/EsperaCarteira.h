// The wallet screen's waits, on the monotonic clock (so midnight or a clock set back changes
// nothing): the buttons looked at every step, the GUI served meanwhile (relogio::espera).
// Thread: GUI thread only. Failure: none; a closed screen answers no button.
#pragma once
#include <cstdint>

#include "src/dialogs/TelaCarteira.h"

namespace kel::carteira {

// How often the waits look at the buttons.
constexpr int kPassoMs = 100;

// Waits until `ms` have passed since `inicio` (relogio::msMonotonico()) or a button is
// pressed: the button, or Nenhum when the time ran out.
BotaoCarteira esperaAte(TelaCarteira& tela, std::int64_t inicio, std::int64_t ms);

// The final status stays up for a few seconds, counted down on the close button; a press of
// it (made after the countdown starts) or a closed screen ends it sooner.
void contagemFinal(TelaCarteira& tela);

}  // namespace kel::carteira
