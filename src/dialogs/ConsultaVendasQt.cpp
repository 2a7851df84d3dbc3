/*
 * Runs the day's sales browse in two forms: consultaVendas returns the chosen action and row, and
 * consultaRelatorio prints the rows shown. Both register the template, open it, and let
 * montaConsulta load the rows and wire the grid, the date field, the refresh button and the
 * purchase-ID line. The grid, the button actions and the caller share one Consulta, so a refresh
 * changes the rows and the loaded date for all of them. Shortcut keys arrive at the grid and are
 * turned into clicks on the buttons collected in hBotoes.
 */
#include "src/dialogs/ConsultaVendasQt.h"

#include <QEvent>
#include <QKeyEvent>
#include <cstdio>

#include "platform/gui/PonteQt.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/ImpressaoVendas.h"
#include "src/dialogs/Modelos.h"
#include "src/dialogs/RelatorioVendas.h"
#include "src/dialogs/Teclas.h"

namespace kel {

using namespace dialogos;

// Shows or hides the label, the ID and the copy button together, as idCompraDaLinha decides for
// the row. Controls that are missing or already destroyed are null here and are skipped.
void MOSTRAIDPIX(const LinhaVenda& l, const ControlesIdCompra& c) {
    const LinhaIdCompra linha = idCompraDaLinha(l);
    for (QWidget* w : {c.texto.data(), static_cast<QWidget*>(c.id.data()), c.botao.data()})
        if (w) w->setVisible(linha.visivel);
    // A hidden line keeps its previous text, so visibility alone tells whether the ID belongs to
    // the row.
    if (!linha.visivel) return;
    if (auto* t = dynamic_cast<Texto*>(c.texto.data())) t->setTexto(linha.rotulo);
    if (c.id) c.id->setText(gui::paraQt(linha.id));
}

void VARARIZIZAVIVIVOR_DEFINEBROWSECONSULTAVENDAS(Grade*& oBrw, int nId, Dialogo& dlg, Lista* aLinhas,
                                                  const ControlesIdCompra* c) {
    oBrw = dlg.grade(nId);
    if (!oBrw) return;
    CONFIGURAXBROWSEDEARRAY(oBrw);
    using A = Alinhamento;
    // Adds one column over field n of the row and gives the cells the alignment passed for the
    // column; picture is the number format, empty for plain text.
    auto coluna = [oBrw](int n, const char* cab, int w, A al, const char* picture = "") {
        Grade::Coluna& col = oBrw->adicionaColuna(n, cab, w, al);
        col.alinhamentoDado = al;
        col.picture = picture;
    };
    coluna(venda_linha::Hora, "Hora", 60, A::Esquerda);
    coluna(venda_linha::Controle, "Número Controle", 100, A::Esquerda);
    coluna(venda_linha::Valor, "Valor", 90, A::Direita, "@e 999,999,999.99");
    coluna(venda_linha::Bandeira, "Bandeira/Carteira", 120, A::Esquerda);
    coluna(venda_linha::Nsu, "NSU", 90, A::Direita);
    coluna(venda_linha::TipoCartao, "Tipo de Cartão", 80, A::Centro);
    coluna(venda_linha::Rede, "Rede", 75, A::Esquerda);
    coluna(venda_linha::Status, "Status", 80, A::Esquerda);
    oBrw->setArray(aLinhas);  // after the columns: the header sizes itself on them
    if (c) {
        // Copied into the handler, because the caller's struct need not live as long as the grid.
        // The copied QPointers turn null if a control is destroyed first.
        const ControlesIdCompra controles = *c;
        Grade* g = oBrw;
        oBrw->aoMudarLinha = [g, controles] {
            const Lista* l = g->array();
            const int n = g->linhaAtual();
            // Grid rows count from 1 and the list from 0: row 3 reads index 2. A row number
            // outside the list does nothing.
            if (l && n >= 1 && n <= static_cast<int>(l->size())) MOSTRAIDPIX((*l)[n - 1].lista(), controles);
        };
    }
}

void VARARIZIZAVIVIVOR_ATUALIZABROWSECONSULTA(const Data& dData, Grade* oBrw, bool lTodas) {
    if (!oBrw || !oBrw->array()) return;
    // Loads into the very list the grid points to, so the grid needs a repaint but no new
    // setArray.
    VARARIZIZAVIVIVOR_CARREGAVENDASDBF(dData, *oBrw->array(), lTodas);
    oBrw->atualiza();
    oBrw->setLinhaAtual(1);
    oBrw->setFocus();
    // Called directly, so the ID line is brought up to date even when row 1 was already the
    // selected one.
    if (oBrw->aoMudarLinha) oBrw->aoMudarLinha();
}

namespace dialogos::qt {

namespace {

// The codes the buttons pass to done(); consultaVendas turns any other result into kSai.
constexpr int kReimprime = 1, kSai = 2, kManual = 7;

// Registers the template once per process, through the static's initialiser. It has to run before
// a Dialogo is built by this name, so both dialogs call it first. The control numbers here are the
// ones that montaConsulta and both dialogs look up.
void registraModeloConsulta() {
    static const bool feito = [] {
        using T = TipoControle;
        registraModelo({"BROWSECONSULTAVENDAS", "Consulta de Vendas", 740, 500,
                        {
                            controle(4013, T::Texto, 8, 14, 130, 24, "Data das Vendas:"),
                            controle(4001, T::Entrada, 140, 10, 120, 30),
                            botao(500, 270, 8, 150, 34, "Atualizar Dados"),
                            controle(101, T::Grade, 8, 50, 724, 330),
                            controle(4002, T::Texto, 8, 390, 200, 28),
                            controle(4003, T::Entrada, 210, 388, 440, 30),
                            botao(4004, 656, 386, 40, 34, "", "COPY"),
                            botao(501, 8, 430, 230, 60, "F2\r\nReimpressão Manual"),
                            botao(502, 250, 430, 240, 60, "F3\r\nReimprimir Comprovante"),
                            botao(503, 502, 430, 230, 60, "F11\r\nSair"),
                        }});
        return true;
    }();
    (void)feito;
}

}  // namespace

// Pads with zeros: day 5, month 3, year 2024 gives "05/03/2024". The remainders hold the parts to
// two, two and four digits, so the text fits the buffer.
std::string dataNaTela(const Data& d) {
    char s[16];
    std::snprintf(s, sizeof s, "%02d/%02d/%04d", d.dia % 100, d.mes % 100, d.ano % 10000);
    return s;
}

namespace {

// "DD/MM/YYYY" (the slashes optional); anything else, an empty date included, is today.
Data dataDaTela(const std::string& cTexto) {
    const Data d = dataDoCampo(cTexto);
    return d.valida() ? d : hoje();
}

// The spinner arrows of the date field: up one day forward, down one day back.
class SetasData : public QObject {
public:
    // The field is also the parent, so the filter is deleted together with it.
    explicit SetasData(Entrada* e) : QObject(e), e_(e) { e->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (o == e_ && ev->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(ev)->key();
            if (k == Qt::Key_Up || k == Qt::Key_Down) {
                // An empty field counts as today, so the down arrow then gives yesterday. Only the
                // text changes; the rows wait for the refresh button.
                const Data d = somaDias(dataDaTela(e_->text().toStdString()), k == Qt::Key_Up ? 1 : -1);
                e_->setText(QString::fromStdString(dataNaTela(d)));
                // Consumes the key, so the field does not handle the arrow as well.
                return true;
            }
        }
        return false;
    }

private:
    Entrada* e_;
};

}  // namespace

void ligaSetasData(Entrada* e) {
    if (e) new SetasData(e);
}

namespace {

// What both browses of the day's sales set up alike: the rows of the date shown, the date
// field, the purchase-ID line, the grid, the refresh button and the ID's copy button.
struct Consulta {
    Data dCarregada;
    Lista aLinhas;
    Entrada* oData = nullptr;
    ControlesIdCompra id;
    Grade* oBrw = nullptr;
};

// The caller sets c.dCarregada first, as it picks the rows loaded here. The grid keeps a pointer
// to c.aLinhas and the actions keep a reference to c, so c must stay in place while the dialog
// runs.
void montaConsulta(Dialogo& dlg, Consulta& c, bool lTodas) {
    VARARIZIZAVIVIVOR_CARREGAVENDASDBF(c.dCarregada, c.aLinhas, lTodas);
    c.oData = dlg.entrada(4001);
    if (c.oData) {
        c.oData->setText(QString::fromStdString(dataNaTela(c.dCarregada)));
        ligaSetasData(c.oData);
    }
    c.id = ControlesIdCompra{dlg.controle(4002), dlg.entrada(4003), dlg.controle(4004)};
    if (c.id.id) c.id.id->setReadOnly(true);
    VARARIZIZAVIVIVOR_DEFINEBROWSECONSULTAVENDAS(c.oBrw, 101, dlg, &c.aLinhas, &c.id);

    if (Botao* b = dlg.botao(500))
        b->setAcao([&c, lTodas] {
            // the rows, and what a reprint or report uses, follow the date shown only here
            c.dCarregada = dataDaTela(c.oData ? c.oData->text().toStdString() : std::string());
            // Writes back the date really used: an unreadable entry has become today, and the
            // field must show that.
            if (c.oData) c.oData->setText(QString::fromStdString(dataNaTela(c.dCarregada)));
            VARARIZIZAVIVIVOR_ATUALIZABROWSECONSULTA(c.dCarregada, c.oBrw, lTodas);
        });
    if (Botao* b = dlg.botao(4004)) {
        b->setToolTip(gui::paraQt("Copia ID para a área de transferência"));
        b->setAcao([&c] {
            if (c.id.id) COPIAPARACLIPBOARD(gui::deQt(c.id.id->text()));
            // The shortcut keys are handled by the grid, so the focus has to go back there.
            if (c.oBrw) c.oBrw->setFocus();
        });
    }
}

}  // namespace

// Opens on today's sales and waits for an answer. The result carries the action, the date of the
// last load and a copy of the selected row.
ConsultaVendas consultaVendas(bool lTodas, bool lEstorno) {
    registraModeloConsulta();
    Dialogo dlg("BROWSECONSULTAVENDAS");
    // A refund picks the sale to refund: its own captions, and Enter selects as F3 does.
    if (lEstorno) {
        if (Botao* b = dlg.botao(501)) b->setTexto("F2\r\nEstorno Manual");
        if (Botao* b = dlg.botao(502)) b->setTexto("F3\r\nSelecionar");
    }
    dlg.setTitulo("Consulta de Vendas");
    Consulta c;
    c.dCarregada = hoje();
    montaConsulta(dlg, c, lTodas);
    auto& aLinhas = c.aLinhas;
    Grade* const oBrw = c.oBrw;
    MapaBotoes hBotoes;
    // Files the button under the name the key table uses and makes it close the dialog with code
    // r. A key and a mouse click therefore take the same path.
    auto liga = [&](int nId, const char* nome, int r) {
        Botao* b = dlg.botao(nId);
        if (!b) return;
        hBotoes.set(nome, b);
        b->setAcao([&dlg, r] { dlg.done(r); });
    };
    liga(501, "Manual", kManual);
    liga(502, "Reimprime", kReimprime);
    liga(503, "Sai", kSai);
    // Manual entry is offered only when the browse covers all sales.
    if (Botao* b = dlg.botao(501)) b->setEnabled(lTodas);
    TeclasAtalho teclas = {{VK_F2, "Manual", ""}, {VK_F3, "Reimprime", ""}, {VK_F11, "Sai", ""}};
    // Enter must be in this table and in the test inside aoTeclar; with only one of the two it
    // would select nothing.
    if (lEstorno) teclas.push_back({VK_RETURN, "Reimprime", ""});
    if (oBrw) {
        oBrw->aoTeclar = [&](int vk, Qt::KeyboardModifiers mods) {
            // Other keys are reported as not handled.
            if (vk != VK_F2 && vk != VK_F3 && vk != VK_F11 && !(lEstorno && vk == VK_RETURN)) return false;
            CLICABOTAOCONFORMETECLA(vk, hBotoes, teclas, mods);
            return true;
        };
        oBrw->aoDuploClique = [&] { CLICABOTAOCONFORMETECLA(VK_F3, hBotoes, teclas, Qt::NoModifier); };
    }
    dlg.aoMostrar = [&dlg, oBrw] {
        FORCAJANELAAPARECER(&dlg);
        if (oBrw) {
            oBrw->setFocus();
            // Run by hand, so that the ID line matches the selected row from the start.
            if (oBrw->aoMudarLinha) oBrw->aoMudarLinha();
        }
    };
    dlg.registraTempo();
    int nResultado = dlg.executa();
    // A time-out counts as leaving whatever code the dialog returned, and so does any code but the
    // two actions: 0, for example, becomes kSai.
    if (dlg.fechadoPorTempo() || (nResultado != kReimprime && nResultado != kManual)) nResultado = kSai;
    ConsultaVendas r;
    r.nResultado = nResultado;
    r.dCarregada = c.dCarregada;
    const int n = oBrw ? oBrw->linhaAtual() : 0;
    // Filled for kSai too, so callers must look at nResultado before using the row. With no valid
    // row it keeps its default value.
    if (n >= 1 && n <= static_cast<int>(aLinhas.size())) r.linha = aLinhas[n - 1].lista();
    return r;
}

// Uses the same template with other captions: 502 prints and leaves the dialog open, 503 closes
// it.
void consultaRelatorio(const Data& dData) {
    registraModeloConsulta();
    Dialogo dlg("BROWSECONSULTAVENDAS");
    dlg.setTitulo("Consulta de Vendas");
    Consulta c;
    c.dCarregada = dData;
    montaConsulta(dlg, c, true);
    // References, not copies, so that printing after a refresh uses the new rows and their date.
    const auto& aLinhas = c.aLinhas;
    const Data& dCarregada = c.dCarregada;
    Grade* const oBrw = c.oBrw;
    MapaBotoes hBotoes;
    if (Botao* b = dlg.botao(502)) {
        b->setTexto("F3\r\nImprimir");
        hBotoes.set("Imprimir", b);
        b->setAcao([&] {
            // the sheet names the date its rows were loaded for, not one the field was moved to
            EXECUTACOMAVISO({"Gerando Relatório..."}, [&] { IMPRIMEDADOSBROWSE(aLinhas, dCarregada); });
            if (oBrw) oBrw->setFocus();
        });
    }
    if (Botao* b = dlg.botao(503)) {
        b->setTexto("F11\r\nEncerrar");
        hBotoes.set("Encerrar", b);
        b->setAcao([&dlg] { dlg.done(kSai); });
    }
    const TeclasAtalho teclas = {{VK_F3, "Imprimir", ""}, {VK_F11, "Encerrar", ""}};
    if (oBrw)
        oBrw->aoTeclar = [&](int vk, Qt::KeyboardModifiers mods) {
            if (vk != VK_F3 && vk != VK_F11) return false;
            CLICABOTAOCONFORMETECLA(vk, hBotoes, teclas, mods);
            return true;
        };
    dlg.aoMostrar = [&dlg, oBrw] {
        // Button 501 gets neither an action nor a key in this form, so it is hidden.
        if (QWidget* w = dlg.controle(501)) w->hide();
        FORCAJANELAAPARECER(&dlg);
        if (oBrw) {
            oBrw->setFocus();
            if (oBrw->aoMudarLinha) oBrw->aoMudarLinha();
        }
    };
    dlg.registraTempo();
    // The result is ignored, since every way of closing means the same here.
    dlg.executa();
}

}  // namespace dialogos::qt

}  // namespace kel
