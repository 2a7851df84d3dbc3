// The dialog kit for code that builds operator dialogs (Qt side): dialogs made from the
// program's templates with their controls addressed by numeric id, the control kinds the
// screens use, the grid over an array, and the toolkit helpers that take controls.
// Core code calls src/dialogs/Dialogos.h instead.
#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "src/common/Valor.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/Teclado.h"
#include "src/dialogs/Teclas.h"

class QKeyEvent;

namespace kel::dialogos {

struct Cor {
    int r = 0, g = 0, b = 0;
    QColor qt() const { return QColor(r, g, b); }
    bool operator==(const Cor&) const = default;
};
inline constexpr Cor PRETO{0, 0, 0}, BRANCO{255, 255, 255}, VERMELHO{255, 0, 0}, AMARELO{255, 255, 0},
    AZUL{0, 0, 255}, AZUL_ESCURO{0, 0, 128}, VERDE{0, 128, 0};
using Cores = std::pair<Cor, Cor>;  // text, background

// Templates: what a resource dialog holds. Geometry in pixels of the dialog's client area.
enum class TipoControle { Texto, Grupo, Botao, Entrada, Grade, Imagem };
enum class Alinhamento { Esquerda, Centro, Direita };
Qt::Alignment alinhamentoQt(Alinhamento a);
struct ControleModelo {
    int id = 0;
    TipoControle tipo = TipoControle::Texto;
    int x = 0, y = 0, w = 0, h = 0;
    std::string texto;  // caption (CR LF breaks lines; '&' marks the hot letter)
    Alinhamento alinhamento = Alinhamento::Esquerda;
    std::string bitmap;            // buttons: bitmap resource
    bool textoAoLado = false;      // buttons: text right of the bitmap (else below it)
};
struct ModeloDialogo {
    std::string nome;
    std::string titulo;
    int largura = 0, altura = 0;
    std::vector<ControleModelo> controles;  // group boxes first: later controls lie on top
};
// Adds or replaces a template (other screens bring theirs).
void registraModelo(ModeloDialogo m);
const ModeloDialogo* modelo(const std::string& cNome);

// Font by name and pixel height; unknown names fall back to a font of the same kind.
QFont fonte(const std::string& cNome, int nAltura, bool lNegrito = false);
// Built-in bitmap resources ("TOUCH", "M_EXIT", "OK", "CANCEL", "IMAGEMPADRAO", ...); a
// null pixmap for unknown names. Screens may add their own.
QPixmap bitmap(const std::string& cNome);
void registraBitmap(const std::string& cNome, std::function<QPixmap()> desenho);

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
// "@K" lets the first key typed replace the text. The validation runs when the field is
// left with Enter, Tab or the mouse, and a false verdict keeps the focus in the field.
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
    std::variant<std::string*, double*> var_{static_cast<std::string*>(nullptr)};
    std::string picture_;
    bool maiusculas_ = false, substitui_ = false, primeiraTecla_ = false, validando_ = false;
    bool mostrando_ = false, soManipulador_ = false;
    int tamanho_ = 0;
};

class ModeloGrade;
class RodapeGrade;

// Grid over an array (a list of rows); rows are 1-based as the screens count them.
class Grade : public QTableView {
public:
    struct Coluna {
        std::string cabecalho;
        std::function<Valor(int nLinha)> dado;  // the cell of a row (1-based)
        int largura = 100;
        Alinhamento alinhamentoCabecalho = Alinhamento::Esquerda;
        Alinhamento alinhamentoDado = Alinhamento::Esquerda;
        std::string picture;  // numbers: Transform picture
        std::string rodape;
    };

    explicit Grade(QWidget* pai = nullptr);
    ~Grade() override;
    // The grid shows the list itself: change it in place, then atualiza().
    void setArray(Lista* aArray);
    Lista* array() const { return array_; }
    int nLinhas() const;
    // A column over the row's element `nPosicao` (1-based).
    Coluna& adicionaColuna(int nPosicao, const std::string& cCabecalho, int nLargura,
                           Alinhamento alinhamento = Alinhamento::Esquerda);
    Coluna& adicionaColuna(Coluna c);
    int nColunas() const { return static_cast<int>(colunas_.size()); }
    const Coluna& coluna(int n) const { return colunas_.at(n - 1); }
    void atualiza();
    int linhaAtual() const;  // 0 when empty
    void setLinhaAtual(int nLinha);
    void desce();
    // The row being coloured: what colour blocks read (1-based).
    int linhaPintada() const { return linhaPintada_; }
    Cores coresDaLinha(int nLinha) const;  // standard colours of a row
    Cores coresDaCelula(int nLinha, bool lSelecionada) const;  // with the selection
    std::string textoCelula(int nLinha, int nColuna) const;

    void setCabecalho(bool lMostra);
    void setRodape(bool lMostra);
    bool rodape() const { return rodape_ != nullptr; }
    void setMostraZeros(bool lMostra) { mostraZeros_ = lMostra; }
    void setDestaqueCelula(bool lCelula);
    void setAlturaLinha(int nPixels);

    std::function<Cores()> bClrStd;  // standard colours, read with linhaPintada()
    Cores clrSelFoco{BRANCO, AZUL};
    Cores clrSel{BRANCO, Cor{30, 144, 255}};
    AoTeclar aoTeclar;
    std::function<void()> aoMudarLinha;
    std::function<void()> aoDuploClique;

protected:
    void keyboardSearch(const QString&) override {}
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class ModeloGrade;
    friend class RodapeGrade;
    void posicionaRodape();
    Lista* array_ = nullptr;
    std::vector<Coluna> colunas_;
    ModeloGrade* modelo_ = nullptr;
    RodapeGrade* rodape_ = nullptr;
    mutable int linhaPintada_ = 0;
    bool mostraZeros_ = false;
    int alturaLinha_ = 0;
};

// A dialog built from a template. Controls keep the template's ids (objectName is the
// number) and are reached by id. Keys: the focused control's handler first, then the
// dialog's. Esc does not close it (the program-wide rule); the close box leaves it.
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

using MapaBotoes = OrderedMap<QPointer<QAbstractButton>>;
using MapaControles = OrderedMap<QPointer<QWidget>>;
// "MensagemOperadorLinha1" / "MensagemOperadorLinha2" -> the statics 5001 / 5002.
using MapaLinhasOperador = OrderedMap<QPointer<dialogos::Texto>>;

void FORCAJANELAAPARECER(QWidget* oJanela);
// Presses the button of the first row whose key is `nTecla`, when the map holds it, it is
// enabled and visible and every modifier the row names is held (`mods`).
void CLICABOTAOCONFORMETECLA(int nTecla, const MapaBotoes& hBotoes, const TeclasAtalho& aTeclas = {},
                             Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers());

void CONFIGURAXBROWSE(dialogos::Grade* oBrw);
void XBROWSECONFIG(dialogos::Grade* oBrw, bool lMostraZeros = false, bool lRodape = false, bool lCelula = false);
void CONFIGURAXBROWSEDEARRAY(dialogos::Grade* oBrw, bool lMostraZeros = false, bool lRodape = false,
                             bool lCelula = false);
dialogos::Cores APLICAZEBRADONOXBROWSEDEARRAY(const dialogos::Grade* oBrw);
dialogos::Cores APLICAZEBRADONALINHAXBROWSEDEARRAY(const dialogos::Grade* oBrw, dialogos::Cor corTexto);
// Toggles "*" / " " in the first column of the current row and moves one row down.
void MARCADESMARCAITEMBROWSE(dialogos::Grade* oBrw);

// The shop logo ("logo.jpg" in the current folder when its digest is the expected one),
// else the built-in "IMAGEMPADRAO".
dialogos::Imagem* DEFINEIMAGEM(int nId, dialogos::Dialogo* oDlg);
// Folder picker: the chosen folder padded with blanks to 100 goes into `cPasta`; the entry
// control, when given, is refreshed in any case.
void PESQUISAPASTA(std::string& cPasta, dialogos::Entrada* oGet, const std::string& cDescricao);

// On-screen numeric keypad beside `oGet`, editing the caller's variable (the one `oGet` shows).
bool TECLADOTOUCH(dialogos::Entrada* oGet, QWidget* oDlg, double& nValor, double nLimite = 0);
bool TECLADOTOUCH(dialogos::Entrada* oGet, QWidget* oDlg, std::string& cValor, double nLimite = 0);
bool FWTECSIMPLES(int nTop, int nLeft, QWidget* oDlg, dialogos::Entrada* oGet, ValorTeclado xValor,
                  double nLimite);
void AJUSTADIALOGDEACORDOCOMRESOLUCAO(QWidget* oDlg, int nTop, int nLeft);

// The password check of the prompt: `hControles` holds the entry under "Senha".
bool VALIDASENHA(const std::string& cSenha, const MapaControles& hControles, QDialog* oDlg);

}  // namespace kel
