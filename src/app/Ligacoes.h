// The one place where the later subsystems plug into the running program.
#pragma once

namespace kel {

// Fills the hooks of the request loop, the init step, the tray menu and the timers with
// the subsystems that exist. main() calls it before MAIN; so do tests of the whole program.
void LIGASUBSISTEMAS();

}  // namespace kel
