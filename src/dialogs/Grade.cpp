/*
 * Draws a table over a list it does not own. Columns carry functions that fetch a cell by row, and
 * rows and columns count from 1 here but from 0 in Qt, so the model and the delegate add 1 and the
 * grid takes it off again. Painting asks the grid for colours and text; an edit travels from the
 * cell editor through the model into `editado_` and reaches the column when the editor closes.
 * After the list changes, `atualiza` has to be called. The functions at the end give grids a
 * common look, stripes and row marks.
 */
#include "src/dialogs/Grade.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cstdio>

#include "platform/gui/PonteQt.h"
#include "src/common/Util.h"
#include "src/dialogs/Bitmaps.h"

namespace kel::dialogos {

namespace {

// The editor of a numeric cell: an entry field over its own number, read with the
// column's picture like every entry field.
class EditorCelula : public Entrada {
public:
    EditorCelula(QWidget* pai, const std::string& cPicture) : Entrada(pai) { liga(&valor, cPicture); }
    double valor = 0;

protected:
    // Enter belongs to the grid, which closes the cell; the field must not move the focus on.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            return;
        }
        Entrada::keyPressEvent(e);
    }
};

// Paints each cell with the grid's own colours: the standard block, or the selection's,
// which depends on whether the grid has the focus; edits the editable ones.
class PintorGrade : public QStyledItemDelegate {
public:
    explicit PintorGrade(Grade* g) : QStyledItemDelegate(g), g_(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& i) const override {
        const Cores c = g_->coresDaCelula(i.row() + 1, opt.state & QStyle::State_Selected);
        p->save();
        p->fillRect(opt.rect, c.second.qt());
        const Grade::Coluna& col = g_->coluna(i.column() + 1);
        if (col.bitmap) {
            const QPixmap b = bitmap(col.bitmap(i.row() + 1));
            if (!b.isNull()) {
                // Shrinks to fit the cell but never enlarges: a 32 x 32 picture becomes 20 x 20 in
                // a 100 x 20 cell and stays 32 x 32 in a 100 x 40 one.
                const QSize t = b.size().scaled(opt.rect.size(), Qt::KeepAspectRatio).boundedTo(b.size());
                p->drawPixmap(QRect(opt.rect.center() - QPoint(t.width() / 2, t.height() / 2), t), b);
            }
        } else {
            p->setPen(c.first.qt());
            p->setFont(opt.font);
            const auto al = Qt::Alignment(i.data(Qt::TextAlignmentRole).toInt());
            p->drawText(opt.rect.adjusted(3, 0, -3, 0), al, i.data(Qt::DisplayRole).toString());
        }
        p->restore();
    }
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex& i) const override {
        // The editor gets the column's picture, so the number is typed in the format in which the
        // cell shows it.
        auto* e = new EditorCelula(pai, g_->coluna(i.column() + 1).picture);
        e->setFont(g_->font());
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override {
        auto* e = static_cast<EditorCelula*>(editor);
        e->valor = i.data(Qt::EditRole).toDouble();
        e->atualiza();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override {
        m->setData(i, static_cast<EditorCelula*>(editor)->valor, Qt::EditRole);
    }

private:
    Grade* g_;
};

}  // namespace

// Holds no data of its own: each query goes to the grid, so the view learns of new rows or columns
// only through `recarrega`.
class ModeloGrade : public QAbstractTableModel {
public:
    explicit ModeloGrade(Grade* g) : QAbstractTableModel(g), g_(g) {}
    // A table has no child rows, so a valid parent has to give 0.
    int rowCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : g_->nLinhas(); }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : g_->nColunas(); }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (!i.isValid()) return {};
        const int linha = i.row() + 1, col = i.column() + 1;
        switch (papel) {
            case Qt::EditRole: {
                const auto& d = g_->coluna(col).dado;
                // The editor starts from the number itself, not from the displayed text, which the
                // picture may have shortened or left blank. A column without a data function
                // starts from 0.
                return d ? d(linha).numero() : 0.0;
            }
            case Qt::DisplayRole: return gui::paraQt(g_->textoCelula(linha, col));
            case Qt::TextAlignmentRole: return int(alinhamentoQt(g_->coluna(col).alinhamentoDado));
            case Qt::ForegroundRole: return g_->coresDaLinha(linha).first.qt();
            case Qt::BackgroundRole: return g_->coresDaLinha(linha).second.qt();
            default: return {};
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int papel) const override {
        if (o != Qt::Horizontal || s < 0 || s >= g_->nColunas()) return {};
        if (papel == Qt::DisplayRole) return gui::paraQt(g_->coluna(s + 1).cabecalho);
        if (papel == Qt::TextAlignmentRole) return int(alinhamentoQt(g_->coluna(s + 1).alinhamentoCabecalho));
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        // A handler for edits is what makes a column editable. The flag alone opens no editor; the
        // edit triggers must be on as well.
        if (i.isValid() && g_->coluna(i.column() + 1).aoEditar) f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& v, int papel) override {
        if (!i.isValid() || papel != Qt::EditRole) return false;
        if (!g_->coluna(i.column() + 1).aoEditar) return false;
        // Only notes the edit; the list is not written here. `closeEditor` passes the note to the
        // column's handler, which decides what becomes of it.
        g_->editado_ = Grade::Edicao{i.row() + 1, i.column() + 1, v.toDouble()};
        return true;
    }
    void recarrega() {
        // A reset makes the view drop its current index and selection, so callers read the current
        // row before it and set it again afterwards.
        beginResetModel();
        endResetModel();
    }

private:
    Grade* g_;
};

// The footer line under the rows: each column's footer text.
class RodapeGrade : public QWidget {
public:
    explicit RodapeGrade(Grade* g) : QWidget(g), g_(g) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(240, 240, 240));
        p.setPen(QColor(211, 211, 211));
        p.drawLine(0, 0, width(), 0);
        p.setPen(Qt::black);
        for (int c = 1; c <= g_->nColunas(); ++c) {
            const int x = g_->columnViewportPosition(c - 1) + g_->viewport()->x();
            const QRect r(x + 3, 0, g_->columnWidth(c - 1) - 6, height());
            p.drawText(r, alinhamentoQt(g_->coluna(c).alinhamentoDado), gui::paraQt(g_->coluna(c).rodape));
        }
    }

private:
    Grade* g_;
};

Grade::Grade(QWidget* pai) : QTableView(pai) {
    // Model and delegate are children of the grid, which deletes them.
    modelo_ = new ModeloGrade(this);
    setModel(modelo_);
    setItemDelegate(new PintorGrade(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Typing opens no editor until `setDigitacaoEdita` turns the triggers on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    // Connected after `setModel`, which creates the selection model. A reset clears the current
    // index silently, so putting a row back fires `aoMudarLinha` even when its number is the same
    // as before.
    QObject::connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (aoMudarLinha) aoMudarLinha();
    });
}

Grade::~Grade() = default;

// Keeps only the pointer, so the list must live as long as the grid uses it; null gives an empty
// grid. Columns should be there first, since no row can be current without one. `atualiza` would
// keep the former row number, hence the explicit move to row 1.
void Grade::setArray(Lista* aArray) {
    array_ = aArray;
    atualiza();
    if (nLinhas() > 0) setLinhaAtual(1);
}

int Grade::nLinhas() const { return array_ ? static_cast<int>(array_->size()) : 0; }

Grade::Coluna& Grade::adicionaColuna(int nPosicao, const std::string& cCabecalho, int nLargura,
                                     Alinhamento alinhamento) {
    Coluna c;
    c.cabecalho = cCabecalho;
    c.largura = nLargura;
    c.alinhamentoCabecalho = c.alinhamentoDado = alinhamento;
    c.dado = [this, nPosicao](int nLinha) -> Valor {
        // Both positions are checked, because rows may differ in length: for a row of two items,
        // `nPosicao` 2 gives the second and 3 an empty `Valor`.
        if (!array_ || nLinha < 1 || nLinha > nLinhas()) return {};
        const Lista& l = (*array_)[nLinha - 1].lista();
        return nPosicao >= 1 && nPosicao <= static_cast<int>(l.size()) ? l[nPosicao - 1] : Valor{};
    };
    return adicionaColuna(std::move(c));
}

Grade::Coluna& Grade::adicionaColuna(Coluna c) {
    // Read before the reset below, which clears it; 0 means there was no current row to put back.
    const int atual = linhaAtual();
    colunas_.push_back(std::move(c));
    modelo_->recarrega();
    for (int i = 0; i < nColunas(); ++i) setColumnWidth(i, colunas_[i].largura);
    if (atual) setLinhaAtual(atual);
    return colunas_.back();
}

void Grade::atualiza() {
    const int atual = linhaAtual();
    modelo_->recarrega();
    for (int i = 0; i < nColunas(); ++i) setColumnWidth(i, colunas_[i].largura);
    // Keeps the row number, not the record: with row 5 current and only 3 rows left, row 3 becomes
    // current. When no row was current, row 1 is taken.
    if (nLinhas() > 0) setLinhaAtual(atual < 1 ? 1 : (atual > nLinhas() ? nLinhas() : atual));
    if (rodape_) rodape_->update();
}

int Grade::linhaAtual() const {
    const QModelIndex i = currentIndex();
    // 0 means no current row, as in an empty grid.
    return i.isValid() ? i.row() + 1 : 0;
}

void Grade::setLinhaAtual(int nLinha) {
    // Requests outside the rows are ignored and the current row stays, so callers need not check
    // the range.
    if (nLinha < 1 || nLinha > nLinhas() || nColunas() == 0) return;
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex i = modelo_->index(nLinha - 1, col);
    // When whole rows are selected, the `Rows` flag widens the selection from this one index to
    // its row; with single cells only the index is selected.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                             (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                                : QItemSelectionModel::NoUpdate));
    scrollTo(i);
}

void Grade::desce() {
    // Stays put on the last row; an empty grid compares 0 with 0 and does nothing.
    if (linhaAtual() < nLinhas()) setLinhaAtual(linhaAtual() + 1);
}

int Grade::colunaAtual() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void Grade::setCelulaAtual(int nLinha, int nColuna) {
    if (nLinha < 1 || nLinha > nLinhas() || nColuna < 1 || nColuna > nColunas()) return;
    const QModelIndex i = modelo_->index(nLinha - 1, nColuna - 1);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                             (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                                : QItemSelectionModel::NoUpdate));
    scrollTo(i);
}

void Grade::setDigitacaoEdita(bool lEdita) {
    // Any key, a double click or the platform's edit key opens the editor, but only in columns
    // that have `aoEditar`, as the model's flags require.
    setEditTriggers(lEdita ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed
                           : QAbstractItemView::NoEditTriggers);
}

// The column hears of the edit once the editor is gone, and the cursor moves as it says,
// not by the editor's own hint.
void Grade::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    // the cell had the window's focus: it comes back to the grid, even when the window is
    // not the active one just then (a box was open over it)
    const bool foco = editor && window()->focusWidget() == editor;
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (foco) setFocus();
    // Nothing was noted when the editor was left without committing, for example with Escape.
    if (!editado_) return;
    const Edicao e = *editado_;
    // Cleared before the handler runs: the handler may open a box or another editor, and the same
    // edit must not be delivered twice.
    editado_.reset();
    const auto editar = coluna(e.nColuna).aoEditar;
    const AposEdicao r = editar ? editar(e.nLinha, e.nValor) : AposEdicao::Recusa;
    // A refused edit needs no refresh, since the model never wrote the value and the cell still
    // shows what the list holds.
    if (r == AposEdicao::Recusa) return;
    atualiza();
    // The refresh comes first because it resets the model and would lose the new position. At the
    // edge the cursor stays: after an edit in column 3 of 3, Direita keeps column 3.
    if (r == AposEdicao::Direita) setCelulaAtual(e.nLinha, e.nColuna < nColunas() ? e.nColuna + 1 : e.nColuna);
    if (r == AposEdicao::Abaixo) setCelulaAtual(e.nLinha < nLinhas() ? e.nLinha + 1 : e.nLinha, e.nColuna);
    if (r == AposEdicao::Fica) setCelulaAtual(e.nLinha, e.nColuna);
}

Cores Grade::coresDaLinha(int nLinha) const {
    // `bClrStd` takes no arguments, so the row is left here for it to read through `linhaPintada`.
    // It has to be set before the call; otherwise the stripes would follow the row painted before.
    linhaPintada_ = nLinha;
    return bClrStd ? bClrStd() : Cores{PRETO, BRANCO};
}

Cores Grade::coresDaCelula(int nLinha, bool lSelecionada) const {
    // The selection takes precedence over the row's own colours, and losing the focus changes its
    // shade.
    if (lSelecionada) return hasFocus() ? clrSelFoco : clrSel;
    return coresDaLinha(nLinha);
}

std::string Grade::textoCelula(int nLinha, int nColuna) const {
    if (nColuna < 1 || nColuna > nColunas()) return {};
    const Coluna& c = colunas_[nColuna - 1];
    const Valor v = c.dado ? c.dado(nLinha) : Valor{};
    switch (v.tipo()) {
        case Valor::Tipo::Texto: return c.picture.empty() ? v.texto() : Transform(v.texto(), c.picture);
        case Valor::Tipo::Numero: {
            // Tested before the picture, so a zero stays blank even in columns that have one.
            if (v.numero() == 0 && !mostraZeros_) return {};
            if (!c.picture.empty()) return Transform(v.numero(), c.picture);
            char b[64];
            // Without a picture the number shows its own count of decimals: 2.5 with two decimals
            // gives "2.50". `snprintf` cuts anything longer than 63 characters.
            std::snprintf(b, sizeof b, "%.*f", v.decimais(), v.numero());
            return b;
        }
        case Valor::Tipo::Logico: return v.logico() ? ".T." : ".F.";
        case Valor::Tipo::Data: return DDMMAAAA(v.data());
        default: return {};
    }
}

void Grade::setCabecalho(bool lMostra) { horizontalHeader()->setVisible(lMostra); }

void Grade::setRodape(bool lMostra) {
    // Asking for the state already in force does nothing, so a second footer is never created over
    // the first.
    if (lMostra == rodape()) return;
    if (lMostra) {
        rodape_ = new RodapeGrade(this);
        rodape_->show();
    } else {
        delete rodape_;
        rodape_ = nullptr;
    }
    posicionaRodape();
}

void Grade::setDestaqueCelula(bool lCelula) {
    setSelectionBehavior(lCelula ? SelectItems : SelectRows);
    // Selecting the current row again gives the existing selection its new shape, a cell or a
    // whole row.
    if (linhaAtual()) setLinhaAtual(linhaAtual());
}

void Grade::setAlturaLinha(int nPixels) {
    alturaLinha_ = nPixels;
    verticalHeader()->setDefaultSectionSize(nPixels);
    // Allows rows lower than the minimum height the style would impose.
    verticalHeader()->setMinimumSectionSize(1);
    if (rodape_) posicionaRodape();
}

void Grade::updateGeometries() {
    QTableView::updateGeometries();
    posicionaRodape();  // the view's own layout clears the footer's room
}

void Grade::posicionaRodape() {
    // The footer is as tall as a row: the height that was set, or the font height plus 8, the same
    // rule `changeEvent` uses for the rows.
    const int h = rodape_ ? (alturaLinha_ > 0 ? alturaLinha_ : fontMetrics().height() + 8) : 0;
    // the header's place at the top stays as the table view set it
    QMargins m = viewportMargins();
    // The bottom margin shortens the viewport and leaves a strip for the footer; 0 gives the strip
    // back to the rows.
    m.setBottom(h);
    setViewportMargins(m);
    if (rodape_) {
        const QRect v = viewport()->geometry();
        // `bottom()` is the last pixel inside the viewport, so the footer starts one below it: a
        // viewport at y 1 with height 200 ends at 200, and the footer begins at 201.
        rodape_->setGeometry(v.x(), v.bottom() + 1, v.width(), h);
        rodape_->raise();
    }
}

void Grade::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableView::mouseDoubleClickEvent(e);
    // Called for a double click below the last row too, and without a row number, so a handler has
    // to ask `linhaAtual`.
    if (aoDuploClique) aoDuploClique();
}

void Grade::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    posicionaRodape();
}

void Grade::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() != QEvent::FontChange) return;
    horizontalHeader()->setFont(font());  // not propagated under a style sheet
    // A height given through `setAlturaLinha` wins over the font; 0 stands for none given.
    if (alturaLinha_ == 0) verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
}

}  // namespace kel::dialogos

namespace kel {

using dialogos::Cor;
using dialogos::Cores;
using dialogos::Grade;

// The base look of the grids. Calling it again undoes later choices such as a hidden header or
// single-cell selection.
void CONFIGURAXBROWSE(Grade* oBrw) {
    if (!oBrw) return;
    oBrw->setSelectionBehavior(QAbstractItemView::SelectRows);
    oBrw->setShowGrid(true);
    oBrw->setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(211, 211, 211); }"));
    oBrw->horizontalHeader()->setStretchLastSection(true);
    oBrw->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    oBrw->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    oBrw->verticalHeader()->hide();
    oBrw->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bars hidden the view still follows the current row, through `scrollTo`.
    oBrw->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shows the header, so a caller that wants none must hide it after configuring, as the menus
    // do.
    oBrw->setCabecalho(true);
}

void XBROWSECONFIG(Grade* oBrw, bool lMostraZeros, bool lRodape, bool lCelula) {
    if (!oBrw) return;
    CONFIGURAXBROWSE(oBrw);
    oBrw->clrSelFoco = {dialogos::BRANCO, dialogos::AZUL};
    oBrw->clrSel = {dialogos::BRANCO, Cor{30, 144, 255}};
    oBrw->bClrStd = [] { return Cores{dialogos::PRETO, dialogos::BRANCO}; };
    oBrw->setRodape(lRodape);
    oBrw->setMostraZeros(lMostraZeros);
    // Has to follow the base configuration, which sets selection by whole rows.
    oBrw->setDestaqueCelula(lCelula);
}

void CONFIGURAXBROWSEDEARRAY(Grade* oBrw, bool lMostraZeros, bool lRodape, bool lCelula) {
    if (!oBrw) return;
    XBROWSECONFIG(oBrw, lMostraZeros, lRodape, lCelula);
    // Replaces the plain colours set by the call above, so it must come after it. The function is
    // stored in the grid it points to.
    oBrw->bClrStd = [oBrw] { return APLICAZEBRADONOXBROWSEDEARRAY(oBrw); };
}

Cores APLICAZEBRADONOXBROWSEDEARRAY(const Grade* oBrw) {
    return APLICAZEBRADONALINHAXBROWSEDEARRAY(oBrw, dialogos::PRETO);
}

Cores APLICAZEBRADONALINHAXBROWSEDEARRAY(const Grade* oBrw, Cor corTexto) {
    const int n = oBrw ? oBrw->linhaPintada() : 1;
    // Odd rows get the darker blue and even rows the lighter one; without a grid the colour is
    // that of row 1.
    return {corTexto, n % 2 == 0 ? Cor{224, 236, 255} : Cor{189, 211, 253}};
}

// Toggles a "*" in the first item of the current row, written straight into the list the grid
// shows, so the owner of the list sees the mark at once. The cursor then moves down, which lets
// repeated calls mark consecutive rows.
void MARCADESMARCAITEMBROWSE(Grade* oBrw) {
    if (!oBrw || !oBrw->array()) return;
    const int n = oBrw->linhaAtual();
    if (n < 1) return;
    Lista& linha = (*oBrw->array())[n - 1].lista();
    // A row without items gets one first, since the mark needs a place to stand.
    if (linha.empty()) linha.emplace_back(" ");
    // Any text other than "*" is replaced by the mark, so the first item of a row should hold
    // nothing else.
    linha[0] = Valor(linha[0].texto() == "*" ? " " : "*");
    oBrw->setFocus();
    oBrw->atualiza();
    oBrw->desce();
}

}  // namespace kel
