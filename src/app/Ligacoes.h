// The one place where the later subsystems plug into the running program.
#pragma once

namespace kel {

// Fills the hooks of the request loop, the init step, the tray menu and the timers with
// the subsystems that exist. main() calls it before MAIN; so do tests of the whole program.
void LIGASUBSISTEMAS();

namespace app {
// The SiTef back-end's part of LIGASUBSISTEMAS alone: its start-up with its own last error
// and text for the supervisor, and the PIN-pad idle texts (tests of the start-up use it).
void ligaSitef();
}  // namespace app

}  // namespace kel
