// The GUI kit's application object and message loop, seen without Qt.
#pragma once
#include <functional>

namespace kel::gui {

// One per process, created before any window, box or timer. It installs the message boxes
// (kel::Alertas), the waits that serve messages (relogio::espera) and the error handler.
class Aplicacao {
public:
    Aplicacao(int& argc, char** argv);
    ~Aplicacao();
    Aplicacao(const Aplicacao&) = delete;
    Aplicacao& operator=(const Aplicacao&) = delete;
};

bool aplicacaoExiste();
// Ends every running message loop (the main one and the modal loops inside it); loops
// started afterwards return at once until the main loop has returned.
void sai(int codigo = 0);
// Serves the messages that are waiting, once.
void processaEventos();
// Waits `ms` milliseconds while serving messages; returns early when the program ends.
void esperaServindo(int ms);
// Runs `f` on the GUI thread from the message loop, after `ms` milliseconds.
void depois(int ms, std::function<void()> f);

// Process-wide look and keys of the dialogs.
void setCorCampoFocado(int r, int g, int b);  // background of the focused entry field
void setEscFechaDialogos(bool fecha);         // false: Esc does not close dialogs
bool escFechaDialogos();
// F1 in any window of the program runs this once the key has been delivered, with whether
// Ctrl was held (F1 and Ctrl+F1 only). Without one, F1 does nothing.
void setAcaoAjuda(std::function<void(bool lCtrl)> acao);

}  // namespace kel::gui
