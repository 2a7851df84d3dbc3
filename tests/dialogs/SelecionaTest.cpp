// The numbered option list.
#include <QHeaderView>
#include <functional>

#include "Ambiente.h"

namespace kel::teste {
namespace {

using gui::dialogo;

std::vector<std::string> doze() {
    std::vector<std::string> v;
    for (int i = 1; i <= 12; ++i) v.push_back("Opção " + std::to_string(i));
    return v;
}

class SelecionaTeste : public TesteDialogos {};

TEST_F(SelecionaTeste, RotulosSoNasNovePrimeirasLinhasEZebra) {
    gui::Roteiro r;
    r.espera(dialogo("Bandeiras", [](QWidget* w) {
        auto* g = controle<dialogos::Grade>(w, 101);
        ASSERT_TRUE(g);
        ASSERT_EQ(g->nLinhas(), 12);
        EXPECT_EQ(g->textoCelula(1, 1), "1");
        EXPECT_EQ(g->textoCelula(9, 1), "9");
        for (int l : {10, 11, 12}) EXPECT_EQ(g->textoCelula(l, 1), "") << l;
        EXPECT_EQ(g->textoCelula(12, 2), "Opção 12");
        EXPECT_EQ(g->coluna(2).cabecalho, "Produto");
        EXPECT_FALSE(g->horizontalHeader()->isVisible()) << "no header line";
        // zebra by 1-based position: odd rows one blue, even rows the other
        const QModelIndex l1 = g->model()->index(0, 1), l2 = g->model()->index(1, 1);
        EXPECT_EQ(l1.data(Qt::BackgroundRole).value<QColor>(), QColor(189, 211, 253));
        EXPECT_EQ(l2.data(Qt::BackgroundRole).value<QColor>(), QColor(224, 236, 255));
        EXPECT_EQ(l1.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
        EXPECT_EQ(g->linhaAtual(), 1);
        EXPECT_TRUE(g->hasFocus());
        EXPECT_EQ(g->coresDaCelula(1, true), (dialogos::Cores{dialogos::BRANCO, dialogos::AZUL}));
        clica(w, 6002);
    }));
    EXPECT_EQ(SELECIONA("Bandeiras", "Produto", doze()), 0);
    confere(r);
}

TEST_F(SelecionaTeste, TeclasEBotoes) {
    const struct {
        const char* nome;
        std::function<void(QWidget*)> acao;
        int esperado;
    } casos[] = {
        {"9", [](QWidget* w) { teclaNaJanela(w, '9'); }, 9},
        {"numerico 3", [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 3); }, 3},
        {"Enter na linha 11",
         [](QWidget* w) {
             for (int i = 0; i < 10; ++i) teclaNaJanela(w, VK_DOWN);
             teclaNaJanela(w, VK_RETURN);
         },
         11},
        {"0 nada faz",
         [](QWidget* w) {
             teclaNaJanela(w, '0');
             teclaNaJanela(w, VK_NUMPAD0);
             ASSERT_TRUE(w->isVisible());
             EXPECT_EQ(controle<dialogos::Grade>(w, 101)->linhaAtual(), 1);
             clica(w, 6001);
         },
         1},
        {"Esc nada faz",
         [](QWidget* w) {
             teclaNaJanela(w, VK_ESCAPE);
             ASSERT_TRUE(w->isVisible());
             teclaNaJanela(w, VK_DOWN);
             clica(w, 6001);
         },
         2},
        {"Sair", [](QWidget* w) { clica(w, 6002); }, 0},
        {"tempo esgotado", [](QWidget*) { disparaTempo(); }, 0},
        {"Sair depois de escolher linha",
         [](QWidget* w) {
             teclaNaJanela(w, VK_DOWN);
             clica(w, 6002);
         },
         0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gui::Roteiro r;
        r.espera(dialogo("Bandeiras", c.acao));
        EXPECT_EQ(SELECIONA("Bandeiras", "Produto", doze()), c.esperado);
        confere(r);
    }
}

TEST_F(SelecionaTeste, DigitoAlemDasLinhasNadaFaz) {
    gui::Roteiro r;
    r.espera(dialogo("Operadora", [](QWidget* w) {
        teclaNaJanela(w, '5');
        ASSERT_TRUE(w->isVisible());
        teclaNaJanela(w, '2');
    }));
    EXPECT_EQ(SELECIONA("Operadora", "Nome", {"VIVO", "CLARO", "TIM"}), 2);
    confere(r);
}

}  // namespace
}  // namespace kel::teste
