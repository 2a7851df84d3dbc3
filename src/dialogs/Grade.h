// The grid over an array (a list of rows) and the helpers that give it the program's look:
// the standard set-up, the zebra colours and the marking of rows (Qt side). Cells may show a
// bitmap instead of their text, and numeric cells may be edited in place.
// Thread: GUI thread only. Failure: none reported; rows and columns out of range read as
// empty, and the helpers do nothing on a null grid.
#pragma once
#include <QTableView>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/common/Valor.h"
#include "src/dialogs/Controles.h"
#include "src/dialogs/Cores.h"
#include "src/dialogs/Modelos.h"

namespace kel::dialogos {

class ModeloGrade;
class RodapeGrade;

// What follows a cell's edit: refused (the cell keeps its value), or taken with the cursor
// staying, going one column right or one row down.
enum class AposEdicao { Recusa, Fica, Direita, Abaixo };

// Rows are 1-based as the screens count them.
class Grade : public QTableView {
public:
    struct Coluna {
        std::string cabecalho;
        std::function<Valor(int nLinha)> dado;  // the cell of a row (1-based)
        int largura = 100;
        Alinhamento alinhamentoCabecalho = Alinhamento::Esquerda;
        Alinhamento alinhamentoDado = Alinhamento::Esquerda;
        std::string picture;  // numbers: Transform picture (also how a typed number is read)
        std::string rodape;
        // A picture in the cell instead of its text: the bitmap's name for the row ("" none).
        std::function<std::string(int nLinha)> bitmap;
        // Editable cells: the number typed for the row, once its editor has closed (so that
        // it may show a box); the answer says whether it was taken.
        std::function<AposEdicao(int nLinha, double nValor)> aoEditar;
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
    Coluna& coluna(int n) { return colunas_.at(n - 1); }
    void atualiza();
    int linhaAtual() const;  // 0 when empty
    void setLinhaAtual(int nLinha);
    void desce();
    int colunaAtual() const;  // 0 when empty
    void setCelulaAtual(int nLinha, int nColuna);
    // Typing into an editable cell starts its edit (so do F2 and a double click).
    void setDigitacaoEdita(bool lEdita);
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
    void updateGeometries() override;
    void changeEvent(QEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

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
    struct Edicao {
        int nLinha = 0, nColuna = 0;
        double nValor = 0;
    };
    std::optional<Edicao> editado_;  // typed into the editor being closed
};

}  // namespace kel::dialogos

namespace kel {

void CONFIGURAXBROWSE(dialogos::Grade* oBrw);
void XBROWSECONFIG(dialogos::Grade* oBrw, bool lMostraZeros = false, bool lRodape = false, bool lCelula = false);
void CONFIGURAXBROWSEDEARRAY(dialogos::Grade* oBrw, bool lMostraZeros = false, bool lRodape = false,
                             bool lCelula = false);
dialogos::Cores APLICAZEBRADONOXBROWSEDEARRAY(const dialogos::Grade* oBrw);
dialogos::Cores APLICAZEBRADONALINHAXBROWSEDEARRAY(const dialogos::Grade* oBrw, dialogos::Cor corTexto);
// Toggles "*" / " " in the first column of the current row and moves one row down.
void MARCADESMARCAITEMBROWSE(dialogos::Grade* oBrw);

}  // namespace kel
