// The control kinds of the operator dialogs (Qt side): static text, button, picture and the
// entry field bound to the caller's variable, with the key codes their handlers see.
// Thread: GUI thread only. Failure: a picture that does not load is reported by its
// loader's result; the rest has none to report.
#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <string>
#include <variant>

#include "src/dialogs/Cores.h"
#include "src/dialogs/Modelos.h"
#include "src/dialogs/Teclado.h"
#include "src/dialogs/Teclas.h"

class QKeyEvent;

namespace kel::dialogos {

Qt::Alignment alinhamentoQt(Alinhamento a);
// Captions: Windows-1252 text with CR LF between lines, to and from Qt's text with "\n".
QString linhasQt(const std::string& s);
std::string linhasCp(const QString& s);

// Windows virtual-key code of a key event (0 when it has none); character code for
// character handlers (Backspace 8, Enter 13, printable Windows-1252 bytes; 0 otherwise).
int teclaVirtual(const QKeyEvent& e);
int caracterDe(const QKeyEvent& e);

using AoTeclar = std::function<bool(int nTecla, Qt::KeyboardModifiers mods)>;  // true: handled

// Static text.
class Texto : public QLabel {
public:
    explicit Texto(QWidget* pai = nullptr);
    void setTexto(const std::string& cTexto);
    std::string texto() const;
    // `lOpaco` false: the text is drawn over the dialog's background.
    void setCores(Cor frente, Cor fundo, bool lOpaco = true);
};

// Button with a bitmap and a caption; it takes no focus (keys reach it by hot keys).
class Botao : public QToolButton {
public:
    explicit Botao(QWidget* pai = nullptr);
    void setTexto(const std::string& cTexto);
    std::string texto() const;
    void setBitmap(const std::string& cNome, bool lTextoAoLado);
    void setAcao(std::function<void()> acao);

private:
    std::function<void()> acao_;
};

// Picture stretched to the control.
class Imagem : public QLabel {
public:
    explicit Imagem(QWidget* pai = nullptr);
    bool carregaArquivo(const std::string& cArquivo);
    void carregaRecurso(const std::string& cNome);
    const std::string& origem() const { return origem_; }  // the file or resource shown

private:
    std::string origem_;
};

// Entry field bound to the caller's variable (a number or a fixed-length text). Pictures:
// a numeric picture formats the number through Transform; "@!" upper-cases typed letters;
// "@K" lets the first key typed replace the text; a text's mask ("9999", "@R 99/99") takes
// at each position only what it accepts ("9" digits), no more characters than it has, and
// shows its literals as the operator types ("@R": the variable holds the typed ones only). The validation runs when the field is
// left with Enter, Tab or the mouse, and a false verdict keeps the focus in the field.
// Typed numbers are read with the picture's own decimal mark, whatever the process locale.
class Entrada : public QLineEdit {
public:
    explicit Entrada(QWidget* pai = nullptr);
    void liga(double* pValor, const std::string& cPicture = "");
    void liga(std::string* pValor, const std::string& cPicture = "");
    bool numerica() const { return std::holds_alternative<double*>(var_); }
    ValorTeclado variavel() const;  // the bound variable (a null text pointer when none)
    // Shows the bound variable again (after the caller changed it).
    void atualiza();
    void vaiParaFim();
    void setCores(Cor frente, Cor fundo);
    void setMascarada(bool lMascara);
    // Runs the validation; true when there is none.
    bool valida();
    bool temValidacao() const { return static_cast<bool>(validacao); }

    // Only the character handler changes the field: no pasting, deleting or dropping.
    void setSoPeloManipulador(bool lSo);

    std::function<bool()> validacao;
    // Character handler: sees every character typed (Windows-1252 code, Backspace 8,
    // Enter 13) before the field does; true: handled, the field does nothing with it.
    std::function<bool(int nCaracter)> aoCaracter;
    AoTeclar aoTeclar;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void gravaVariavel();
    void ligaMascara(const std::string& cMascara, bool lModelo);
    std::string textoDaMascara() const;
    std::variant<std::string*, double*> var_{static_cast<std::string*>(nullptr)};
    std::string picture_;
    std::string mascara_;
    bool modelo_ = false;
    bool maiusculas_ = false, substitui_ = false, primeiraTecla_ = false, validando_ = false;
    bool mostrando_ = false, soManipulador_ = false;
    int tamanho_ = 0;
};

}  // namespace kel::dialogos
