// The status window STATUSCONEXAO2: a small modeless window in the bottom-right corner of
// the screen, above the other windows, with the message 5001 and the buttons 5000
// ("Tentar novamente": RECONECTARSISTEMA) and 5002 ("Sair": ENCERRAAPLICACAO). It is left
// only through its buttons: closing it from the window manager does nothing.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace kel {

constexpr int ID_STATUS_RECONECTAR = 5000;
constexpr int ID_STATUS_MENSAGEM = 5001;
constexpr int ID_STATUS_SAIR = 5002;

// A handle on one status window. It does not keep the window alive: once the window is
// closed, every call does nothing and the readers give "" / false.
class JanelaStatus {
public:
    JanelaStatus();
    ~JanelaStatus();
    JanelaStatus(const JanelaStatus&);
    JanelaStatus& operator=(const JanelaStatus&);

    bool aberta() const;
    void setTexto(const std::string& cTexto);  // control 5001; CR LF breaks lines
    std::string texto() const;
    void setTextoBotao(int nId, const std::string& cTexto);
    std::string textoBotao(int nId) const;
    void setAcaoBotao(int nId, std::function<void()> acao);
    void mostraBotoes(bool lMostra);
    bool botaoVisivel(int nId) const;
    // Closes the window (safe from inside one of its own buttons).
    void fecha();

    struct Impl;

private:
    friend JanelaStatus JANELASTATUSATUAL();
    friend void MOVEJANELAPROCANTO(const JanelaStatus&);
    std::shared_ptr<Impl> impl_;
};

// Opens a new status window, placed (MOVEJANELAPROCANTO) and shown on top with both
// buttons hidden. Without a GUI application the handle is empty.
JanelaStatus JANELASTATUSATUAL();
// Places the window in the bottom-right corner of the screen's free area.
void MOVEJANELAPROCANTO(const JanelaStatus& oJanela);

}  // namespace kel
