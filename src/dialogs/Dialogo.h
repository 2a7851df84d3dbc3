// A dialog built from a template (src/dialogs/Modelos.h) with its controls reached by id,
// its key handling, its closing by the transaction time-out and the topmost placement (Qt side).
// Thread: GUI thread only. Failure: an unknown template, or a control of another kind than
// asked for, throws std::runtime_error (a programming error of the screen).
#pragma once
#include <QDialog>
#include <QGroupBox>
#include <functional>
#include <stdexcept>
#include <string>

#include "src/dialogs/Controles.h"
#include "src/dialogs/Grade.h"

namespace kel::dialogos {

class Pasta;

// The controls of a template built on `pai` (a dialog, or a page of a tab control), each
// named after its id.
void constroiControles(QWidget* pai, const ModeloDialogo& m);
// The control with that id among the direct children of `dono` (nullptr when absent); the
// typed form throws when it is absent or of another kind.
QWidget* controleDe(const QWidget* dono, int nId);
template <class T>
T* controleDe(const QWidget* dono, int nId, const std::string& cModelo) {
    auto* t = dynamic_cast<T*>(controleDe(dono, nId));
    if (!t) throw std::runtime_error("controle " + std::to_string(nId) + " ausente em " + cModelo);
    return t;
}

// Controls keep the template's ids (objectName is the number). Keys: the focused control's
// handler first, then the dialog's. Esc does not close it (the program-wide rule); the
// close box leaves it.
class Dialogo : public QDialog {
public:
    explicit Dialogo(const std::string& cModelo, QWidget* pai = nullptr);
    const std::string& nomeModelo() const { return nome_; }
    void setTitulo(const std::string& cTitulo);
    // The dialog's font on every control (an application style sheet stops Qt's own
    // propagation); give single controls their own fonts afterwards.
    void setFonte(const QFont& f);

    QWidget* controle(int nId) const;
    Texto* texto(int nId) const;
    Botao* botao(int nId) const;
    Entrada* entrada(int nId) const;
    Grade* grade(int nId) const;
    Imagem* imagem(int nId) const;
    QGroupBox* grupo(int nId) const;
    Pasta* pasta(int nId) const;

    // Runs modal; centred unless told otherwise, topmost when shown. The exec() result.
    int executa(bool lCentrado = true);
    // The transaction time-out closes this dialog as left without a choice.
    void registraTempo();
    bool fechadoPorTempo() const;

    AoTeclar aoTeclar;
    std::function<void()> aoMostrar;  // each time it is shown, before it paints

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void vigiaTeclas();
    std::string nome_;
};

// The time-out's closing of a dialog: modal windows opened over it (the keypad) close
// first, then the dialog, as left without a choice. Holds the dialog weakly.
std::function<void()> acaoFecharPorTempo(QDialog* d);
bool fechadoPorTempo(const QDialog* d);

// Topmost placement of a window that is not shown yet; a shown one is only raised.
void tornaTopo(QWidget* w);

}  // namespace kel::dialogos

namespace kel {

void FORCAJANELAAPARECER(QWidget* oJanela);

}  // namespace kel
