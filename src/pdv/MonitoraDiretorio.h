// The request-folder watcher: one background thread that waits for file-name changes in
// the request folder and, 500 ms after each, posts message 4074 to the main window, whose
// handler then calls the request handler on the GUI thread.
#pragma once
#include <cstdint>
#include <string>

#include "platform/win/Mensagens.h"
#include "src/common/Restaura.h"

namespace kel {

constexpr unsigned WM_MONITORAPASTA = 4074;
// wParam of the message when the folder changed and watching it again failed.
constexpr std::intptr_t MONITORAPASTA_FALHOU = -1;

// Starts the watcher on `cFolder` for `hWnd` (a running watcher is stopped first). True when
// the folder is watched now. A folder that is missing (or cannot be watched yet) is logged
// once and looked for at every pause; once it can be watched, one message is posted (a
// request may be waiting in it) and watching goes on as usual; the result is false then.
// False with nothing running when the folder is the response folder (the system's own
// answers would be read back as requests) or the system gives no notification at all.
bool MONITORARDIRETORIO(win::HWND hWnd, const std::string& cFolder);
// Stops the watcher and waits for its thread; false when none was running.
bool PararMonitorarDiretorio();

namespace monitor {
// Pause between a change and its message, in ms (500; tests may shorten it).
void setPausa(int ms);
// The same for a scope: the pause before comes back when the guard ends.
Restaura trocaPausa(int ms);
bool ativo();
}  // namespace monitor

}  // namespace kel
