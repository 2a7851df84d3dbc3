// A scripted operator for tests: it expects each box, menu or dialog in turn, answers it
// through its controls, and records a failure for any window nobody expected (which it
// closes) and for any expected one that does not appear within the bound. It never hangs:
// waits are bounded.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace kel::gui {

struct Passo {
    enum class Tipo {
        Caixa,    // message box (kel::Alertas)
        Espera,   // the caption-less wait box
        Menu,     // pop-up menu
        Dialogo,  // any other dialog
    };
    Tipo tipo = Tipo::Caixa;
    std::string titulo;  // exact window title (Windows-1252); empty: any
    std::string texto;   // must occur in the window's text (Windows-1252); empty: any
    // Button or menu entry to press (its text, '&' ignored); empty: close without a choice.
    // A wait box with no button is left to close itself.
    std::string botao;
    // What to do with the window first (a dialog's controls, files dropped meanwhile);
    // then `botao` is pressed when given.
    std::function<void(QWidget*)> acao;
    // What was seen: the entries of a menu, the title and text of a box.
    std::vector<std::string>* itensVistos = nullptr;
};

Passo caixa(std::string titulo, std::string texto, std::string botao = "OK");
Passo espera(std::string texto);
Passo menu(std::string entrada, std::vector<std::string>* itensVistos = nullptr);
Passo dialogo(std::string titulo, std::function<void(QWidget*)> acao);

class Roteiro {
public:
    // `limiteMs`: how long each expected window may take to appear.
    explicit Roteiro(int limiteMs = 5000);
    ~Roteiro();
    Roteiro(const Roteiro&) = delete;
    Roteiro& operator=(const Roteiro&) = delete;

    Roteiro& espera(Passo p);
    // Serves messages until every expected window was handled, or `limiteMs` passed.
    bool aguarda(int limiteMs = 5000);
    bool concluido() const;
    const std::vector<std::string>& falhas() const;
    // Everything seen, in order, as "tipo|titulo|texto" (UTF-8, for messages).
    const std::vector<std::string>& vistos() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kel::gui
