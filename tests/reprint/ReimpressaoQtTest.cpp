// The reprint's two questions in Qt, offscreen: each button and key, and the time-out.
#include "../dialogs/Ambiente.h"
#include "src/dialogs/DialogosReimpressao.h"
#include "src/dialogs/Teclas.h"

namespace kel::teste {
namespace {

using gui::dialogo;

class PerguntasQt : public TesteDialogos {};

TEST_F(PerguntasQt, UltimaOuSelecionada) {
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> acao;
        bool escolheu;
        int escolha;
    } casos[] = {
        {"botao 501", [](QWidget* w) { clica(w, 501); }, true, 1},
        {"botao 4001", [](QWidget* w) { clica(w, 4001); }, true, 2},
        {"teclado 1", [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 1); }, true, 1},
        {"teclado 0", [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0); }, true, 2},
        {"F11", [](QWidget* w) { teclaNaJanela(w, VK_F11); }, false, 0},
        {"tempo", [](QWidget*) { disparaTempo(); }, false, 0},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gui::Roteiro r;
        r.espera(dialogo("Reimpressão de Cupom", c.acao));
        int n = -5;
        EXPECT_EQ(ESCOLHESEREIMPRIMEULTIMOCARTAO(n), c.escolheu);
        EXPECT_EQ(n, c.escolha);
        confere(r);
    }
}

TEST_F(PerguntasQt, ViaDaReimpressao) {
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> acao;
        bool escolheu;
        int via;
    } casos[] = {
        {"todos", [](QWidget* w) { clica(w, 501); }, true, 0},
        {"lojista", [](QWidget* w) { clica(w, 503); }, true, 1},
        {"portador", [](QWidget* w) { clica(w, 4001); }, true, 2},
        {"teclado 2", [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 2); }, true, 2},
        {"encerrar", [](QWidget* w) { clica(w, 4002); }, false, -7},
        {"F11", [](QWidget* w) { teclaNaJanela(w, VK_F11); }, false, -7},
        {"tempo", [](QWidget*) { disparaTempo(); }, false, -7},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gui::Roteiro r;
        r.espera(dialogo("Selecione qual via será reimpressa", c.acao));
        int n = -7;
        EXPECT_EQ(SCOPE_SELECIONAVIAREIMPRESSAO(n), c.escolheu);
        EXPECT_EQ(n, c.via);
        confere(r);
    }
}

}  // namespace
}  // namespace kel::teste
