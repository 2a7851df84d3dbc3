// The version text and history, and F1 / Ctrl+F1 in any window of the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QWidget>
#include <map>
#include <memory>
#include <regex>

#include "platform/gui/Aplicacao.h"
#include "platform/gui/Roteiro.h"
#include "src/app/DialogoVersao.h"
#include "src/app/Ligacoes.h"
#include "src/common/HistoricoVersoes.h"
#include "src/common/PilhaChamadas.h"
#include "src/dialogs/ControlesTeste.h"
#include "src/dialogs/Grade.h"
#include "src/dialogs/Teclas.h"
#include "src/scope/PinPadScope.h"
#include "support/AlertasGravados.h"
#include "support/AplicacaoTeste.h"

namespace kel::teste {
namespace {

using namespace kel::dialogos::teste;

TEST(Historico, VersoesLinhasETextos) {
    EXPECT_EQ(RETORNAVERSAOVARARIZIZAVIVIVOR(), "040224");
    const std::vector<LinhaHistorico> h = ARRAYHISTORICOVERSOES();
    ASSERT_EQ(h.size(), 252u);
    // versions newest first with their row counts, each version's rows together
    const std::vector<std::pair<std::string, int>> contagens = {
        {"040224", 4},  {"281223", 7}, {"201223", 6}, {"270923", 6},  {"080823", 6}, {"220723", 2}, {"300423", 1},
        {"110223", 2},  {"231222", 3}, {"111222", 5}, {"061222", 1},  {"151022", 2}, {"121022", 1}, {"130822", 4},
        {"090722", 3},  {"110622", 1}, {"050522", 1}, {"280422", 1},  {"190222", 1}, {"111021", 1}, {"091021", 2},
        {"120721", 1},  {"090721", 1}, {"150421", 1}, {"160321", 4},  {"110321", 7}, {"190221", 1}, {"031220", 1},
        {"241120", 1},  {"201120", 1}, {"061020", 2}, {"220920", 2},  {"190920", 2}, {"030920", 2}, {"060820", 1},
        {"160620", 1},  {"090620", 1}, {"080620", 1}, {"010620", 1},  {"300420", 1}, {"230420", 1}, {"050320", 1},
        {"221019", 1},  {"260819", 1}, {"120819", 1}, {"080819", 1},  {"070819", 2}, {"060819", 1}, {"050819", 1},
        {"030519", 1},  {"230419", 1}, {"030419", 1}, {"280319", 1},  {"110219", 1}, {"061218", 3}, {"171118", 1},
        {"301018", 1},  {"231018", 1}, {"011018", 5}, {"010918", 1},  {"170818", 1}, {"160818", 6}, {"070618", 2},
        {"040618", 2},  {"020518", 8}, {"230218", 8}, {"090118", 2},  {"141217", 5}, {"241117", 2}, {"041117", 4},
        {"311017", 2},  {"271017", 5}, {"230917", 5}, {"150917", 1},  {"140917", 1}, {"290817", 1}, {"280817", 3},
        {"140817", 3},  {"210717", 3}, {"270617", 1}, {"230617", 3},  {"060617", 3}, {"290517", 1}, {"240217", 1},
        {"220217", 1},  {"090217", 4}, {"080217", 1}, {"301116", 1},  {"191116", 1}, {"141116", 1}, {"271016", 2},
        {"251016", 1},  {"211016", 2}, {"071016", 1}, {"051016", 2},  {"270916", 2}, {"260916", 2}, {"230916", 11},
        {"190916", 5},  {"170816", 2}, {"120816", 2}, {"140716", 1},  {"050416", 2}, {"010416", 7}, {"191215", 1},
        {"111115", 1},  {"290615", 1}, {"230415", 1}, {"180215", 4},  {"210714", 1}};
    std::vector<std::pair<std::string, int>> vistas;
    for (const LinhaHistorico& l : h) {
        if (vistas.empty() || vistas.back().first != l.versao) {
            vistas.emplace_back(l.versao, 0);
            EXPECT_EQ(l.texto.rfind("* ", 0), 0u) << l.versao << ": the first row of a version starts an entry";
        }
        ++vistas.back().second;
        EXPECT_LE(l.texto.size(), 86u) << l.texto;
        EXPECT_TRUE(l.texto.rfind("* ", 0) == 0 || l.texto.rfind("  ", 0) == 0) << l.texto;
    }
    EXPECT_EQ(vistas, contagens);
    EXPECT_EQ(std::vector<LinhaHistorico>(h.begin(), h.begin() + 4),
              (std::vector<LinhaHistorico>{
                  {"040224", "* Ajustes na lista de códigos de bandeiras, removendo inconsistências e duplicidades"},
                  {"040224", "* Adicionados novos campos no arquivo de retorno para a automação:"},
                  {"040224", "  739-000 = código da rede adquirente"},
                  {"040224", "  998-000 = código do TEF ativo (0 = Scope, 1 = Sitef, X = indefinido)"}}));
    EXPECT_EQ(h.back(),
              (LinhaHistorico{"210714", "* Primeira versão funcional do Dodaruvozoz Edavaz, com as funções Débito e Crédito"}));
    // a new list on each call: changing one leaves the next untouched
    std::vector<LinhaHistorico> outra = ARRAYHISTORICOVERSOES();
    outra[0].texto = "x";
    EXPECT_EQ(ARRAYHISTORICOVERSOES()[0], h[0]);
}

// F1 as the program wires it, pressed in a plain window of the program.
class TeclaAjuda : public ::testing::Test {
protected:
    void SetUp() override {
        garanteAplicacao();
        LIGASUBSISTEMAS();
        janela_ = std::make_unique<QWidget>();
        janela_->show();
        op_ = std::make_unique<gui::Roteiro>(5000);
        vigia_ = std::make_unique<Vigia>(15000);
    }
    void TearDown() override {
        gui::setAcaoAjuda(nullptr);
        ganchosPinPadScope() = {};
        EXPECT_FALSE(vigia_->disparou());
        vigia_.reset();
        op_.reset();
        janela_.reset();
    }
    // The scripted operator saw what it expected and nothing else.
    void confere() {
        EXPECT_TRUE(op_->aguarda(5000));
        for (const auto& f : op_->falhas()) ADD_FAILURE() << f;
    }
    gui::Roteiro& op() { return *op_; }
    QWidget* janela() { return janela_.get(); }
    std::unique_ptr<QWidget> janela_;
    std::unique_ptr<gui::Roteiro> op_;
    std::unique_ptr<Vigia> vigia_;
};

TEST_F(TeclaAjuda, F1MostraAVersaoEOHistorico) {
    struct {
        std::string rotulo, versao, tituloBotao;
        int linhas = 0, largura = 0;
        std::map<int, int> celulas;  // first row of a version -> rows it spans
        std::string v1, t1, t252;
        bool escDurante = false, escDepois = true;
    } visto;
    op().espera(gui::dialogo("Zurivudovud EDO", [&](QWidget* w) {
        visto.rotulo = texto(w, 4001);
        visto.versao = texto(w, 4002);
        visto.tituloBotao = texto(w, 6002);
        clica(w, 6002);  // the history, modal over this dialog, until Esc
        visto.escDepois = gui::escFechaDialogos();
        clica(w, 6001);
    }));
    op().espera(gui::dialogo("Histórico de Versões do Zurivudovud EDO", [&](QWidget* w) {
        auto* g = controle<dialogos::Grade>(w, 101);
        ASSERT_TRUE(g);
        visto.linhas = g->nLinhas();
        visto.largura = g->columnWidth(0);
        for (int r = 0; r < g->nLinhas(); ++r)
            if (g->rowSpan(r, 0) > 1) visto.celulas[r] = g->rowSpan(r, 0);
        visto.v1 = g->textoCelula(1, 1);
        visto.t1 = g->textoCelula(1, 2);
        visto.t252 = g->textoCelula(252, 2);
        visto.escDurante = gui::escFechaDialogos();
        teclaNaJanela(w, VK_ESCAPE);
    }));
    tecla(janela(), VK_F1);
    confere();
    EXPECT_EQ(visto.rotulo, "Versão do aplicativo:");
    EXPECT_EQ(visto.versao, "040224");
    EXPECT_EQ(visto.tituloBotao, "&Histórico de Versões");
    EXPECT_EQ(visto.linhas, 252);
    EXPECT_EQ(visto.largura, 50);
    EXPECT_EQ(visto.celulas.at(0), 4);    // 040224
    EXPECT_EQ(visto.celulas.at(4), 7);    // 281223
    EXPECT_EQ(visto.celulas.count(251), 0u);  // 210714: one row, no merged cell
    EXPECT_EQ(visto.v1, "040224");
    EXPECT_EQ(visto.t1, "* Ajustes na lista de códigos de bandeiras, removendo inconsistências e duplicidades");
    EXPECT_EQ(visto.t252, "* Primeira versão funcional do Dodaruvozoz Edavaz, com as funções Débito e Crédito");
    EXPECT_TRUE(visto.escDurante);
    EXPECT_FALSE(visto.escDepois);  // the program-wide rule is back
    EXPECT_FALSE(gui::escFechaDialogos());
}

TEST_F(TeclaAjuda, CtrlF1MostraACadeiaDeChamadas) {
    ComAlertas caixas(false);
    caixas->respostas.push_back(0);  // the one box expected: OK
    const int linha = __LINE__ + 1;
    KEL_CHAMADA();
    tecla(janela(), VK_F1, Qt::ControlModifier);
    for (int i = 0; i < 100 && caixas->caixas.empty(); ++i) gui::esperaServindo(10);
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].titulo, "Zurivudovud EDO");
    EXPECT_EQ(caixas->caixas[0].icone, Icone::Informacao);
    const std::regex forma("\r\nDialogoVersao\\.cpp => helpindex\\([0-9]+\\)\r\nVersaoTest\\.cpp => testbody\\(" +
                           std::to_string(linha) + "\\)");
    EXPECT_TRUE(std::regex_match(caixas->caixas[0].texto, forma)) << caixas->caixas[0].texto;
}

TEST_F(TeclaAjuda, OutrasCombinacoesDeF1NaoAbremNada) {
    ComAlertas caixas(false);
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::AltModifier),
                                       Qt::ControlModifier | Qt::ShiftModifier})
        tecla(janela(), VK_F1, mods);
    tecla(janela(), VK_F1 + 1);  // F2
    gui::esperaServindo(200);
    confere();  // no dialog was expected: any one fails
    EXPECT_TRUE(caixas->caixas.empty());
}

}  // namespace
}  // namespace kel::teste
