// The administrative menu in Qt, driven through its controls: its cells and exit for the
// shop's switches, how it shrinks, its keys, and the code each entry gives.
#include <functional>

#include "dialogs/Ambiente.h"
#include "src/dialogs/DialogosPagamento.h"
#include "src/pdv/Administrativo.h"
#include "support/PastaPrograma.h"

namespace kel::teste {
namespace {

using gui::dialogo;

// Fixture that gives each test an empty program folder, so the menu's switches have no values left
// over from the shop or another test.
class MenuAdministrativoQt : public TesteDialogos {
protected:
    void SetUp() override {
        TesteDialogos::SetUp();
        instalacao::limpa();
        // The folder is set before the configuration is reset and the parameters reloaded, so both
        // work from the new folder.
        paths::setPrograma(pasta.path());
        config::reinicia();
        RECARREGARPARAMETROS();
    }
    void TearDown() override {
        config::reinicia();
        TesteDialogos::TearDown();
    }
    // Visibility is asked relative to the dialog, so a cell counts as hidden only if it, or a
    // parent below the dialog, was hidden. A missing control counts as not visible.
    static bool visivel(QWidget* w, int id) {
        QWidget* c = controle(w, id);
        return c && c->isVisibleTo(w);
    }
    TempDir pasta;
};

const EntradaMenuPagamento kEstorno{"ESTORNO DE\r\nTRANSAÇÃO", "ESTORNO", 1050},
    kReimpressao{"REIMPRESSÃO DE\r\nCOMPROVANTE", "PRINTER", 1051}, kRelatorio{"RELATÓRIO DE\r\nVENDAS", "REPORT", 1058};

// The template is 610 high; a row of cells is 96, the full-width exit's band 52.
TEST_F(MenuAdministrativoQt, CelulasSaidaETeclas) {
    const std::vector<EntradaMenuPagamento> todas = entradasMenuAdministrativo();
    ASSERT_EQ(todas.size(), 7u);
    // Each case gives the entries, the control id that holds the exit, the pixels cut from the
    // height, an action that must end the dialog, and the code returned, 0 when no entry was
    // chosen.
    const struct {
        const char* nome;
        std::vector<EntradaMenuPagamento> entradas;
        int saida, corte;
        std::function<void(QWidget*)> faz;
        int codigo;
    } casos[] = {
        {"TEF off: three, the exit in the fourth cell", {kEstorno, kReimpressao, kRelatorio}, 6004, 2 * 96 + 52,
         [](QWidget* w) { teclaNaJanela(w, '3'); }, 1058},
        {"all seven: 8 does nothing, F11 leaves", todas, 6008, 52,
         [](QWidget* w) {
             // The exit sits in the eighth cell but has no digit, so the menu must still be open
             // after this key.
             teclaNaJanela(w, '8');
             ASSERT_TRUE(w->isVisible());
             teclaNaJanela(w, VK_F11);
         },
         0},
        {"all seven: keypad 3 is the top-up", todas, 6008, 52, [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 3); },
         1054},
        {"all seven: the fifth cell is the simulation", todas, 6008, 52, [](QWidget* w) { clica(w, 6005); }, 1062},
        {"time-out", todas, 6008, 52, [](QWidget*) { disparaTempo(); }, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int n = static_cast<int>(c.entradas.size());
        // The script is set up before the call at the end, because menuAdministrativo returns only
        // once the dialog has closed.
        gui::Roteiro r;
        r.espera(dialogo("Zurivudovud EDO -- ADMINISTRATIVO", [&](QWidget* w) {
            EXPECT_EQ(w->objectName().toStdString(), "SELECIONAADMINISTRATIVO");
            for (int i = 1; i <= n; ++i) {
                const auto& e = c.entradas[static_cast<std::size_t>(i - 1)];
                EXPECT_EQ(texto(w, 6000 + i), "\r\n\r\n" + e.cRotulo + " -- [" + std::to_string(i) + "]");
                EXPECT_TRUE(visivel(w, 6000 + i));
            }
            EXPECT_TRUE(visivel(w, c.saida));
            EXPECT_EQ(texto(w, c.saida), "\r\n\r\nENCERRAR -- [F11]");
            EXPECT_FALSE(visivel(w, 6000));
            // The cells after the last entry are hidden, except the one that took the exit.
            for (int id = 6000 + n + 1; id <= 6008; ++id) {
                if (id != c.saida) {
                    EXPECT_FALSE(visivel(w, id)) << id;
                }
            }
            // With three entries the cut is 2 * 96 + 52 = 244, leaving a height of 366 and the
            // hint at 302. With seven only the band of 52 goes, leaving 558 and 494.
            EXPECT_EQ(w->height(), 610 - c.corte);
            EXPECT_EQ(controle(w, 5001)->y(), 546 - c.corte);
            EXPECT_EQ(texto(w, 5001), "\r\nEscolha a opção desejada.");
            c.faz(w);
        }));
        EXPECT_EQ(dialogosPagamento().menuAdministrativo(c.entradas), c.codigo);
        confere(r);
    }
}

}  // namespace
}  // namespace kel::teste
