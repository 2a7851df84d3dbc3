// For tests: finding the controls of an operator dialog by id and driving them as an
// operator would (typing, keys by virtual-key code, clicks), firing the transaction
// time-out, and a watchdog so that a dialog left open never hangs a test.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>

namespace kel::dialogos::teste {

// The control with that id inside the window (nullptr when absent).
QWidget* controle(QWidget* janela, int nId);
template <class T>
T* controle(QWidget* janela, int nId) {
    return dynamic_cast<T*>(controle(janela, nId));
}
// The shown text of a static, button, entry or group box (Windows-1252; CR LF between lines).
std::string texto(QWidget* janela, int nId);
// A mouse click on the control (a hidden or disabled button does nothing).
void clica(QWidget* janela, int nId);
// Types the text key by key into the control.
void digita(QWidget* janela, int nId, const std::string& cTexto);
// A key by its virtual-key code, sent to `alvo` (a numeric-pad code carries the keypad
// modifier; VK_ABNT_C2 is the pad's separator).
void tecla(QWidget* alvo, int nTecla, Qt::KeyboardModifiers mods = Qt::NoModifier);
// The same, to the window's focused control (the window itself when none has the focus).
void teclaNaJanela(QWidget* janela, int nTecla, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Fires the transaction time-out now.
void disparaTempo();

// After `ms` milliseconds closes every dialog and message box still open, and keeps doing
// so, so that the code under test returns; disparou() tells the test it had to.
class Vigia {
public:
    explicit Vigia(int ms = 10000);
    ~Vigia();
    Vigia(const Vigia&) = delete;
    Vigia& operator=(const Vigia&) = delete;
    bool disparou() const { return disparou_; }

private:
    QTimer timer_;
    bool disparou_ = false;
};

}  // namespace kel::dialogos::teste
