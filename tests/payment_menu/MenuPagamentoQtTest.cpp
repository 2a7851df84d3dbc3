// The payment dialogs in Qt, driven through their controls: the menu's cells, captions and
// keys and how it shrinks to its entries, the cash-or-instalments and debit-or-credit
// choices, and whole menu roads through the plain functions, the time-out included.
#include <QGroupBox>
#include <functional>

#include "dialogs/Ambiente.h"
#include "src/dialogs/DialogosPagamento.h"
#include "src/dialogs/LayoutMenu.h"
#include "src/pdv/MenuPagamento.h"
#include "support/PastaPrograma.h"

namespace kel::teste {
namespace {

using gui::caixa;
using gui::dialogo;

// The last field is the code the menu returns, which differs from the button's position: PIX ITAÚ
// has 6 and Shipay 5, though PIX ITAÚ stands before Shipay.
const EntradaMenuPagamento kDebito{"CARTÃO DE &DÉBITO", "CARTAO", 1}, kCredito{"CARTÃO DE &CRÉDITO", "CARTAO", 2},
    kEspeciais{"CARTÕES ESPECIAIS", "CARTAO", 3}, kCarteiras{"CARTEIRAS DIGITAIS", "CARTDIG", 4},
    kItau{"PIX ITAÚ", "ITAU", 6}, kShipay{"CARTEIRAS DIGITAIS SHIPAY", "SHIPAY", 5};

// Entries -> which cell the exit takes, what is hidden, what is cut out.
TEST(LayoutDoMenu, CelulasESaida) {
    // Cells come two to a row, from 6001 on. An even count fills its last row, so the exit stays
    // in the full-width band 6000. An odd count leaves a cell free, and the exit takes it while
    // the band is hidden and cut. With 3 entries in 3 rows the exit is 6004, rows 1 and 2 are in
    // use and one row is empty; with 2 entries the exit is 6000 and two rows are empty.
    const struct {
        int n, linhas;
        int saida;
        std::vector<int> escondidos;
        int vazias;
        bool faixa;
    } casos[] = {
        {1, 3, 6002, {6000, 6003, 6004, 6005, 6006}, 2, true},
        {2, 3, 6000, {6003, 6004, 6005, 6006}, 2, false},
        {3, 3, 6004, {6000, 6005, 6006}, 1, true},
        {4, 3, 6000, {6005, 6006}, 1, false},
        {5, 3, 6006, {6000}, 0, true},
        {6, 3, 6000, {}, 0, false},
        // the administrative menu: four rows
        {3, 4, 6004, {6000, 6005, 6006, 6007, 6008}, 2, true},
        {4, 4, 6000, {6005, 6006, 6007, 6008}, 2, false},
        {7, 4, 6008, {6000}, 0, true},
        {8, 4, 6000, {}, 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.n) + " in " + std::to_string(c.linhas) + " rows");
        const dialogos::LayoutMenu l = dialogos::layoutMenu(c.n, c.linhas);
        EXPECT_EQ(l.nSaida, c.saida);
        EXPECT_EQ(l.aEscondidos, c.escondidos);
        EXPECT_EQ(l.nLinhasVazias, c.vazias);
        EXPECT_EQ(l.lCortaFaixaSaida, c.faixa);
    }
}

// Each test gets its own program folder, configuration and sale hooks, so that switches and
// presets from one do not reach the next.
class MenuQt : public TesteDialogos {
protected:
    void SetUp() override {
        TesteDialogos::SetUp();
        instalacao::limpa();
        // The folder is set before the configuration restarts and the parameters are read again,
        // so that both start from this test's folder.
        paths::setPrograma(pasta.path());
        config::reinicia();
        RECARREGARPARAMETROS();
        voltas += troca(ganchosVenda(), GanchosVenda{});
        // Records each SiTef payment-form preset in order. The lambda holds this fixture's
        // address, which is why TearDown must put the old hooks back before the fixture goes.
        ganchosVenda().setFormaPagamentoSitef = [this](int n) { formas.push_back(n); };
    }
    void TearDown() override {
        voltas.desfaz();
        config::reinicia();
        TesteDialogos::TearDown();
    }
    // Asks whether the control would show within w, and takes a missing control as not visible.
    static bool visivel(QWidget* w, int id) {
        QWidget* c = controle(w, id);
        return c && c->isVisibleTo(w);
    }
    TempDir pasta;
    Voltas voltas;
    std::vector<int> formas;
};

// The template is 514 high; a row of cells is 96, the full-width exit's band 52.
TEST_F(MenuQt, MenuEncolheAsEntradas) {
    // The cut is 96 for each empty row, plus 52 when the exit moves into a cell. One entry leaves
    // two empty rows and an odd cell, so 2 * 96 + 52 = 244; six entries cut nothing.
    const struct {
        const char* nome;
        std::vector<EntradaMenuPagamento> entradas;
        int saida;
        int corte;
        std::function<void(QWidget*)> faz;
        int codigo;
    } casos[] = {
        {"só Shipay", {kShipay}, 6002, 2 * 96 + 52, [](QWidget* w) { teclaNaJanela(w, '1'); }, 5},
        {"débito e crédito", {kDebito, kCredito}, 6000, 2 * 96, [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 2); },
         2},
        {"três", {kDebito, kCredito, kEspeciais}, 6004, 96 + 52, [](QWidget* w) { clica(w, 6004); }, 0},
        {"cinco: 7 nada faz, F11 sai", {kDebito, kCredito, kCarteiras, kItau, kShipay}, 6006, 52,
         [](QWidget* w) {
             // With five entries there is no button 7, and cell 6006 is the exit, yet the key 6
             // does not press it. The dialog must stay open after both keys and close only on F11.
             teclaNaJanela(w, '7');
             teclaNaJanela(w, '6');
             ASSERT_TRUE(w->isVisible());
             teclaNaJanela(w, VK_F11);
         },
         0},
        {"cinco: o quarto é o PIX ITAÚ", {kDebito, kCredito, kCarteiras, kItau, kShipay}, 6006, 52,
         [](QWidget* w) { teclaNaJanela(w, '4'); }, 6},
        {"seis", {kDebito, kCredito, kEspeciais, kCarteiras, kItau, kShipay}, 6000, 0,
         [](QWidget* w) { clica(w, 6006); }, 5},
        {"tempo esgotado", {kDebito, kCredito}, 6000, 2 * 96, [](QWidget*) { disparaTempo(); }, 0},
        {"janela fechada", {kDebito, kCredito}, 6000, 2 * 96, [](QWidget* w) { w->close(); }, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int n = static_cast<int>(c.entradas.size());
        gui::Roteiro r;
        // The script is laid down before the call, because menuPagamento returns only once the
        // dialog is closed. The checks and the operator's action therefore run inside the call,
        // and the code it returns is compared afterwards.
        r.espera(dialogo("Zurivudovud EDO -- PAGAMENTO", [&](QWidget* w) {
            EXPECT_EQ(w->objectName().toStdString(), "SELECIONAFORMAPAGTO");
            for (int i = 1; i <= n; ++i) {
                const auto& e = c.entradas[static_cast<std::size_t>(i - 1)];
                // The number in the caption is the position, which is also the key to press, and
                // not the entry's code.
                EXPECT_EQ(texto(w, 6000 + i), "\r\n\r\n" + e.cRotulo + " -- [" + std::to_string(i) + "]");
                EXPECT_TRUE(visivel(w, 6000 + i));
            }
            EXPECT_TRUE(visivel(w, c.saida));
            // In a cell the exit's caption starts with blank lines like its neighbours; in the low
            // full-width band it has none.
            EXPECT_EQ(texto(w, c.saida), c.saida == 6000 ? "ENCERRAR -- [F11]" : "\r\n\r\nENCERRAR -- [F11]");
            // Cells past the last entry must be hidden, except the one the exit may have taken.
            for (int id = 6000 + n + 1; id <= 6006; ++id) {
                if (id != c.saida) {
                    EXPECT_FALSE(visivel(w, id)) << id;
                }
            }
            if (c.saida != 6000) {
                EXPECT_FALSE(visivel(w, 6000));
            }
            EXPECT_EQ(w->height(), 514 - c.corte);
            EXPECT_EQ(controle(w, 4002)->height(), 356 - c.corte);
            EXPECT_EQ(controle(w, 5001)->y(), 450 - c.corte);
            // The band moves only when it holds the exit: with two entries it goes from 392 up to
            // 392 - 192 = 200.
            if (c.saida == 6000) {
                EXPECT_EQ(controle(w, 6000)->y(), 392 - c.corte);
            }
            EXPECT_EQ(texto(w, 5001), "\r\nEscolha a opção desejada.");
            EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
            c.faz(w);
        }));
        EXPECT_EQ(dialogosPagamento().menuPagamento(c.entradas), c.codigo);
        confere(r);
    }
}

// Going back and ending are separate results, since the caller reopens the menu on the first and
// gives up the sale on the second. A time-out or a closed window counts as Encerra, never as
// Retorna.
TEST_F(MenuQt, AVistaOuPrazo) {
    const struct {
        const char* nome;
        bool credito;
        std::function<void(QWidget*)> faz;
        EscolhaPrazo escolha;
    } casos[] = {
        {"1", true, [](QWidget* w) { teclaNaJanela(w, '1'); }, EscolhaPrazo::AVista},
        {"numérico 2", true, [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 2); }, EscolhaPrazo::Prazo},
        {"pré-datado", false, [](QWidget* w) { clica(w, 6002); }, EscolhaPrazo::Prazo},
        {"F12", false, [](QWidget* w) { teclaNaJanela(w, VK_F12); }, EscolhaPrazo::Retorna},
        {"RETORNA", true, [](QWidget* w) { clica(w, 6004); }, EscolhaPrazo::Retorna},
        {"F11", true, [](QWidget* w) { teclaNaJanela(w, VK_F11); }, EscolhaPrazo::Encerra},
        {"ENCERRAR", false, [](QWidget* w) { clica(w, 6003); }, EscolhaPrazo::Encerra},
        {"3 nada faz", false,
         [](QWidget* w) {
             // A key without a button must leave the dialog open; the click that follows then
             // proves it still works.
             teclaNaJanela(w, '3');
             ASSERT_TRUE(w->isVisible());
             clica(w, 6001);
         },
         EscolhaPrazo::AVista},
        {"tempo esgotado", true, [](QWidget*) { disparaTempo(); }, EscolhaPrazo::Encerra},
        {"janela fechada", false, [](QWidget* w) { w->close(); }, EscolhaPrazo::Encerra},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gui::Roteiro r;
        r.espera(dialogo("Zurivudovud EDO -- PAGAMENTO", [&](QWidget* w) {
            EXPECT_EQ(w->objectName().toStdString(), "SELECIONAVISTAPRAZO");
            EXPECT_EQ(texto(w, 6001), "\r\n\r\nA VISTA -- [1]");
            // Only the second caption depends on the card: instalments for credit, post-dated for
            // debit. Both return Prazo, and the caller tells them apart by the kind it asked for.
            EXPECT_EQ(texto(w, 6002), c.credito ? "\r\n\r\nPARCELADO -- [2]" : "\r\n\r\nDEBITO \r\nPRE-DATADO -- [2]");
            EXPECT_EQ(texto(w, 6004), "\r\n\r\nRETORNA -- [F12]");
            EXPECT_EQ(texto(w, 6003), "\r\n\r\n&ENCERRAR -- [F11]");
            EXPECT_EQ(texto(w, 5001), "\r\nEscolha a opção desejada.");
            c.faz(w);
        }));
        EXPECT_EQ(dialogosPagamento().aVistaOuPrazo(c.credito), c.escolha);
        confere(r);
    }
}

// There is no way back here: F11, the button and the time-out all give 0, the same as choosing
// nothing.
TEST_F(MenuQt, DebitoOuCredito) {
    const struct {
        const char* nome;
        std::function<void(QWidget*)> faz;
        int escolha;
    } casos[] = {
        {"1", [](QWidget* w) { teclaNaJanela(w, '1'); }, 1},
        {"numérico 2", [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 2); }, 2},
        {"botão crédito", [](QWidget* w) { clica(w, 6002); }, 2},
        {"F11", [](QWidget* w) { teclaNaJanela(w, VK_F11); }, 0},
        {"ENCERRAR", [](QWidget* w) { clica(w, 6003); }, 0},
        {"tempo esgotado", [](QWidget*) { disparaTempo(); }, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gui::Roteiro r;
        r.espera(dialogo("Zurivudovud EDO -- PAGAMENTO", [&](QWidget* w) {
            EXPECT_EQ(w->objectName().toStdString(), "SELECIONADEBITOCREDITO");
            EXPECT_EQ(texto(w, 6001), "\r\n\r\nDEBITO -- 1");
            EXPECT_EQ(texto(w, 6002), "\r\n\r\nCREDITO -- 2");
            EXPECT_EQ(texto(w, 6003), "&ENCERRAR -- [F11]");
            c.faz(w);
        }));
        EXPECT_EQ(dialogosPagamento().debitoOuCredito(), c.escolha);
        confere(r);
    }
}

// Debit, RETORNA, the menu again in a fresh dialog, then PIX ITAÚ: 52 and no form left.
TEST_F(MenuQt, RetornaAbreOMenuDeNovo) {
    // With only this switch added to the defaults, PIX ITAÚ comes third, after debit and credit,
    // hence the key 3 below.
    config::grava("ITAUCASH", "Habilitado", "S");
    gui::Roteiro r;
    r.espera(dialogo("Zurivudovud EDO -- PAGAMENTO", [&](QWidget* w) {
        EXPECT_EQ(texto(w, 6003), "\r\n\r\nPIX ITAÚ -- [3]");
        teclaNaJanela(w, '1');
    }));
    // F12 in the debit dialog is RETORNA. The third expected dialog must be the menu once more,
    // which its object name confirms, as the payment dialogs share one title.
    r.espera(dialogo("Zurivudovud EDO -- PAGAMENTO", [](QWidget* w) { teclaNaJanela(w, VK_F12); }));
    r.espera(dialogo("Zurivudovud EDO -- PAGAMENTO", [&](QWidget* w) {
        EXPECT_EQ(w->objectName().toStdString(), "SELECIONAFORMAPAGTO");
        teclaNaJanela(w, '3');
    }));
    EXPECT_EQ(SELECIONAFORMADEPAGAMENTO(), 52);
    confere(r);
    // The single 0 comes from going back; the PIX choice sets no preset of its own.
    EXPECT_EQ(formas, std::vector<int>{0});
}

// The time-out closes the special-card list; nothing would close a menu opened after it.
TEST_F(MenuQt, TempoNaListaEspecialNaoReabreOMenu) {
    // Two special cards switched on are enough to bring up CARTÕES ESPECIAIS as the third entry,
    // and they are the only rows of its list.
    config::grava("PRN", "UtilizaMaxiFrota", "S");
    config::grava("PRN", "UtilizaTicketCar", "S");
    std::vector<std::string> linhas;
    gui::Roteiro r;
    r.espera(dialogo("Zurivudovud EDO -- PAGAMENTO", [](QWidget* w) { teclaNaJanela(w, '3'); }));
    r.espera(dialogo("Selecione o cartão", [&](QWidget* w) {
        auto* g = controle<dialogos::Grade>(w, 101);
        // Rows count from 1 and the card's name is in column 2. The test on g ends the loop at
        // once if the grid is not found, leaving the comparison below to fail instead of crashing.
        for (int i = 1; g && i <= g->nLinhas(); ++i) linhas.push_back(g->textoCelula(i, 2));
        disparaTempo();
    }));
    // The script holds just the menu and the list. After the time-out the sale type is 0 and the
    // preset is cleared once.
    EXPECT_EQ(SELECIONAFORMADEPAGAMENTO(), 0);
    confere(r);
    EXPECT_EQ(linhas, (std::vector<std::string>{"Nutricash - MaxiFrota", "TicketCar"}));
    EXPECT_EQ(formas, std::vector<int>{0});
}

TEST_F(MenuQt, CartaoDoPedidoSoOParcelamento) {
    gui::Roteiro r;
    r.espera(dialogo("Zurivudovud EDO -- PAGAMENTO", [](QWidget* w) {
        EXPECT_EQ(w->objectName().toStdString(), "SELECIONAVISTAPRAZO");
        teclaNaJanela(w, '2');
    }));
    // Card kind 1 skips the menu and asks only about instalments: key 2 gives sale type 11 and
    // leaves preset 2.
    EXPECT_EQ(SELECIONAFORMADEPAGAMENTO(1), 11);
    confere(r);
    EXPECT_EQ(formas, std::vector<int>{2});
}

TEST_F(MenuQt, NenhumaFormaHabilitada) {
    // TEF is on by default and the other methods are off, so this one switch leaves the menu
    // without entries. A message box then takes the menu's place.
    config::grava("PRN", "HabilitarTEF", "N");
    gui::Roteiro r;
    r.espera(caixa("Impossível efetuar Transação de Venda", "Nenhuma forma de pagamento habilitada"));
    EXPECT_EQ(SELECIONAFORMADEPAGAMENTO(), 0);
    confere(r);
}

}  // namespace
}  // namespace kel::teste
