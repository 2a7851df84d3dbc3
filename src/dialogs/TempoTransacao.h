// The transaction time-out's one action: what the time-out does once a request's handling
// has run too long, usually the closing of the dialog or screen that is open, held weakly so
// that one already gone is never called. Plain C++, no Qt: dialogs and back-ends register
// their closing here; the shell's time-out timer (src/app/Timers.h) runs it.
// Thread: GUI thread only. Failure: none of its own; an action that throws passes the
// exception on (the slot is already empty then).
#pragma once
#include <functional>

#include "src/common/Restaura.h"

namespace kel {

// Registers what the time-out does; none: nothing to do. Each registration replaces the last.
void SETACAOTEMPOTERMINARTRANSACAO(std::function<void()> bAcao = {});
// The time-out: stops the timer that fired it (it fires at most once a request), then takes
// the action out of the slot and runs it, so that a dialog the action leads to may register
// its own closing meanwhile.
void EXECUTAQUANDOTERMINATEMPOTERMINARTRANSACAO();

namespace tempo {
// How many times the time-out has fired in this process. It fires at most once a request
// and closes the dialog open then: a caller that reads it before and after a dialog knows
// whether the time-out closed it, and that nothing will close a dialog it opens next.
unsigned disparos();
// How the time-out stops its timer; the shell's timers install it. Empty: nothing to stop.
void setParaTimer(std::function<void()> f);
Restaura trocaParaTimer(std::function<void()> f);
}  // namespace tempo

}  // namespace kel
