// The SiTef screen and its boxes in Qt, through their plain interfaces: what the screen shows,
// the text and money entries with their pictures and the confirmation, the operator's ways to
// stop, the time-out held weakly, the keypad; the menu box's keys and buttons; the notice of
// many lines; and the real loop on the simulated library driving the Qt screen.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialogs/Ambiente.h"
#include "sitef_start/InicioSitef.h"
#include "src/common/Util.h"
#include "src/dialogs/DialogosSitef.h"
#include "src/dialogs/TelaSitef.h"
#include "src/sitef/ContinuaSitef.h"

namespace kel::teste {
namespace {

using gui::dialogo;

// Drives the SiTef screen, the menu box and the notice as an operator would, with keys and clicks
// on controls found by their number. The screen stays open while the test goes on, so its window
// is looked up by object name, with null when none is visible, and its answers arrive through
// callbacks that the fixture records. The menu and the notice hold the caller until they close, so
// a script set up beforehand acts on them. The last test puts the real loop behind the screen,
// with a timer as the operator.
QWidget* janelaVisivel(const QString& nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == nome) return w;
    return nullptr;
}

class TelaSitefTeste : public TesteDialogos {
protected:
    // Opens the screen with its two ways to stop tied to separate counters, so a test can tell
    // them apart. Waiting for the window to become active matters because the tests check focus
    // and send keys. When no window is found janela is null.
    std::unique_ptr<TelaSitef> abre() {
        AberturaTelaSitef a;
        a.cTitulo = "SITEF - CREDITO (VALOR: 12,50)";
        a.aoEncerrar = [this] { ++encerrar; };
        a.aoFechar = [this] { ++fechar; };
        auto t = abreTelaSitef(a);
        janela = janelaVisivel("TELAFLUXOSCOPE2");
        if (janela) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(janela, 2000));
        }
        return t;
    }
    // Builds a request for one datum. Its confirmation records what the screen handed over and
    // answers with aceita, read at that moment, so a test can refuse an entry first and accept the
    // same one later.
    CampoTelaSitef campo(bool lMonetario, const std::string& cPicture, const std::string& cTexto = "", double nValor = 0) {
        CampoTelaSitef c;
        c.lMonetario = lMonetario;
        c.cPicture = cPicture;
        c.cTexto = cTexto;
        c.nValor = nValor;
        c.confirma = [this](const std::string& t, double v) {
            confirmados.emplace_back(t, v);
            return aceita;
        };
        return c;
    }

    // Not owned: the window belongs to the screen and must not be used once that is closed.
    QWidget* janela = nullptr;
    int encerrar = 0, fechar = 0;
    std::vector<std::pair<std::string, double>> confirmados;
    bool aceita = true;
};

TEST_F(TelaSitefTeste, AbreComOTituloEAEntradaDesabilitada) {
    auto tela = abre();
    ASSERT_TRUE(janela) << "shown at once";
    EXPECT_FALSE(qobject_cast<QDialog*>(janela)->isModal());
    EXPECT_EQ(gui::deQt(janela->windowTitle()), "SITEF - CREDITO (VALOR: 12,50)");
    EXPECT_EQ(texto(janela, 4009), "SITEF - CREDITO (VALOR: 12,50)");
    EXPECT_EQ(texto(janela, 4002), "");
    EXPECT_EQ(controle<dialogos::Imagem>(janela, 4014)->origem(), "IMAGEMPADRAO");
    // The two message lines share one look.
    for (int id : {5001, 5002}) {
        QWidget* l = controle(janela, id);
        EXPECT_EQ(l->font().pixelSize(), 22);
        EXPECT_EQ(l->font().weight(), QFont::Black);
        EXPECT_NE(l->styleSheet().indexOf("rgb(255, 0, 0)"), -1) << "red";
        EXPECT_NE(l->styleSheet().indexOf("background-color: rgb(255, 255, 255)"), -1) << "on white";
    }
    EXPECT_TRUE(controle(janela, 4004)->isVisible());
    EXPECT_FALSE(controle(janela, 4004)->isEnabled()) << "no datum is read yet";
    EXPECT_FALSE(controle(janela, 4005)->isVisible());
    EXPECT_EQ(texto(janela, 6002), "ENCERRAR -- [F11]");
    tela->mostraLinha1("INSIRA OU PASSE O CARTAO NA LEITORA");
    tela->mostraLinha2("AGUARDE");
    EXPECT_EQ(texto(janela, 5001), "INSIRA OU PASSE O CARTAO NA LEITORA");
    EXPECT_EQ(texto(janela, 5002), "AGUARDE");
    // Becomes null if the window is deleted, so the check below holds whether closing deletes it
    // or only hides it.
    QPointer<QWidget> p(janela);
    tela.reset();
    EXPECT_TRUE(!p || !p->isVisible());
    EXPECT_EQ(encerrar + fechar, 0) << "the back-end's own closing is no stop";
}

TEST_F(TelaSitefTeste, EntradaDeTextoSoComDigitosAteOMaximo) {
    auto tela = abre();
    tela->pedeCampo(campo(false, "9999"));
    QWidget* e = controle(janela, 4004);
    EXPECT_TRUE(e->isEnabled());
    EXPECT_TRUE(e->hasFocus());
    EXPECT_FALSE(controle(janela, 4005)->isVisible());
    // The picture "9999" takes four digits: the "a" is refused and the 5 no longer fits, leaving
    // 1234.
    digita(janela, 4004, "12a345");
    EXPECT_EQ(texto(janela, 4004), "1234");
    aceita = false;
    tecla(e, VK_RETURN);
    ASSERT_EQ(confirmados.size(), 1u);
    EXPECT_EQ(confirmados[0].first, PadR("1234", 100)) << "the entry's 100 characters";
    EXPECT_TRUE(e->hasFocus()) << "refused: the operator stays in the entry";
    aceita = true;
    tecla(e, VK_RETURN);
    ASSERT_EQ(confirmados.size(), 2u);
    // Ending the datum clears and disables the entry, so the next Enter must not reach confirma.
    tela->encerraCampo();
    EXPECT_FALSE(e->isEnabled());
    EXPECT_EQ(texto(janela, 4004), "");
    tecla(e, VK_RETURN);
    EXPECT_EQ(confirmados.size(), 2u) << "an entry no datum is read in confirms nothing";
}

TEST_F(TelaSitefTeste, ValidadeMostraABarraESaiSemEla) {
    auto tela = abre();
    // The value goes in as "0125" and is shown as "01/25". The slash belongs to the display only:
    // typing 1228 shows "12/28" but confirms "1228".
    tela->pedeCampo(campo(false, "@r ##/##", "0125"));
    EXPECT_EQ(texto(janela, 4004), "01/25") << "the first value with the slash";
    tela->encerraCampo();
    tela->pedeCampo(campo(false, "@r ##/##"));
    digita(janela, 4004, "1228");
    EXPECT_EQ(texto(janela, 4004), "12/28");
    tecla(controle(janela, 4004), VK_RETURN);
    ASSERT_EQ(confirmados.size(), 1u);
    EXPECT_EQ(confirmados[0].first, PadR("1228", 100));
}

TEST_F(TelaSitefTeste, EntradaDeValor) {
    auto tela = abre();
    // A money datum swaps the text entry 4004 for the money entry 4005, and encerraCampo swaps
    // them back.
    tela->pedeCampo(campo(true, "@e 9999999999999.99", "", 12.5));
    auto* e = controle<QLineEdit>(janela, 4005);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->hasFocus());
    EXPECT_FALSE(controle(janela, 4004)->isVisible());
    EXPECT_EQ(Trim(texto(janela, 4005)), "12,50");
    // Selects the 12,50 so that typing replaces it.
    e->selectAll();
    digita(janela, 4005, "20,5");
    tecla(e, VK_RETURN);
    ASSERT_EQ(confirmados.size(), 1u);
    // A money entry is confirmed through the number and leaves the text empty. The comma is the
    // decimal mark, so "20,5" is 20.5.
    EXPECT_EQ(confirmados[0].first, "");
    EXPECT_DOUBLE_EQ(confirmados[0].second, 20.5);
    tela->encerraCampo();
    EXPECT_FALSE(e->isVisible());
    EXPECT_TRUE(controle(janela, 4004)->isVisible());
}

TEST_F(TelaSitefTeste, OperadorParaOuFechaAJanela) {
    // F11 and the button ask to end the operation and call aoEncerrar. Closing the window and
    // running out of time both call aoFechar. Each way must call its own callback once and leave
    // the other alone.
    const struct {
        const char* nome;
        std::function<void(QWidget*)> faz;
        int encerrar, fechar;
    } casos[] = {
        {"F11", [](QWidget* w) { teclaNaJanela(w, VK_F11); }, 1, 0},
        {"ENCERRAR", [](QWidget* w) { clica(w, 6002); }, 1, 0},
        {"janela fechada", [](QWidget* w) { w->close(); }, 0, 1},
        {"tempo esgotado", [](QWidget*) { disparaTempo(); }, 0, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        encerrar = fechar = 0;
        auto tela = abre();
        // A datum is open on purpose; without one, an empty confirmados would prove nothing.
        tela->pedeCampo(campo(false, "9999"));
        c.faz(janela);
        EXPECT_EQ(encerrar, c.encerrar);
        EXPECT_EQ(fechar, c.fechar);
        EXPECT_TRUE(confirmados.empty()) << "stopping confirms nothing";
    }
}

TEST_F(TelaSitefTeste, TempoDepoisDeFechadaNadaFaz) {
    auto tela = abre();
    // The time-out action registered by the screen can still fire after this, so it must notice
    // that the screen is gone.
    tela.reset();
    disparaTempo();  // ASan would see a call into the closed screen
    EXPECT_EQ(fechar, 0);
}

TEST_F(TelaSitefTeste, TecladoConfirmaEDevolveOTempo) {
    auto tela = abre();
    tela->pedeCampo(campo(false, "9999"));
    bool viu = false;
    // The click on 6001 does not return until the keypad closes, so the presses are queued before
    // it and run while the keypad is open. If it never opens, viu stays false.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = janelaVisivel("TECLADONUMERICO")) {
            viu = true;
            for (int id : {4007, 4008, 4009, 4004, 4005}) clica(w, id);  // 1 2 3 4 5: only four fit
            clica(w, 4011);
        }
    });
    clica(janela, 6001);
    EXPECT_TRUE(viu);
    ASSERT_EQ(confirmados.size(), 1u) << "OK on the keypad confirms the entry";
    EXPECT_EQ(confirmados[0].first, PadR("1234", 100)) << "at the entry's size, whatever the keypad left";
    // The time-out fires only after the keypad has closed and must reach the screen exactly once.
    disparaTempo();
    EXPECT_EQ(fechar, 1) << "the time-out is the screen's again";
}

class MenuSitefTeste : public TesteDialogos {};

TEST_F(MenuSitefTeste, TeclasEBotoes) {
    // The option numbers skip 2, so from the second row on a row and its option differ: row 2 is
    // option 3 and row 3 is option 4. A mix-up of the two would show in the cases below.
    const std::vector<OpcaoMenuSitef> opcoes = {{1, "1 - A VISTA"}, {3, "3 - PARCELADO"}, {4, "4 - PRE-DATADO"}};
    const struct {
        const char* nome;
        std::function<void(QWidget*)> faz;
        SaidaMenuSitef saida;
        int opcao;
    } casos[] = {
        {"2 move, Enter escolhe",
         [](QWidget* w) {
             // A digit means a row and not an option number, so 2 goes to the second row, which is
             // option 3.
             teclaNaJanela(w, VK_0 + 2);
             EXPECT_EQ(controle<dialogos::Grade>(w, 102)->linhaAtual(), 2) << "the digit only moves";
             EXPECT_TRUE(w->isVisible());
             teclaNaJanela(w, VK_RETURN);
         },
         SaidaMenuSitef::Selecionar, 3},
        {"3 do teclado numérico",
         [](QWidget* w) {
             // The numeric keypad works like the top row: 3 is the third row, option 4.
             teclaNaJanela(w, VK_NUMPAD0 + 3, Qt::KeypadModifier);
             clica(w, 4012);
         },
         SaidaMenuSitef::Selecionar, 4},
        {"9 além das linhas não move",
         [](QWidget* w) {
             // There are three rows, so 9 leaves the selection on the first, option 1.
             teclaNaJanela(w, VK_0 + 9);
             clica(w, 4012);
         },
         SaidaMenuSitef::Selecionar, 1},
        {"Abaixo, Abaixo, Acima",
         [](QWidget* w) {
             // From row 1, down twice and up once ends on row 2, option 3. The buttons must hand
             // the focus back to the grid.
             clica(w, 4010);
             clica(w, 4010);
             clica(w, 4001);
             EXPECT_TRUE(controle(w, 102)->hasFocus());
             clica(w, 4012);
         },
         SaidaMenuSitef::Selecionar, 3},
        {"Encerrar", [](QWidget* w) { clica(w, 4013); }, SaidaMenuSitef::Encerrar, 0},
        {"janela fechada", [](QWidget* w) { w->close(); }, SaidaMenuSitef::Fechado, 0},
        {"o tempo não fecha o menu",
         [](QWidget* w) {
             // Running out of time with the menu open does not choose or close anything; the
             // operator can still select the first row.
             disparaTempo();
             EXPECT_TRUE(w->isVisible());
             clica(w, 4012);
         },
         SaidaMenuSitef::Selecionar, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        bool tempo = false;
        // The action refers to a local of this turn, so it is unregistered at the end of the turn,
        // before that local goes away.
        SETACAOTEMPOTERMINARTRANSACAO([&tempo] { tempo = true; });
        std::vector<std::string> linhas;
        std::string grupo;
        gui::Roteiro r;
        // The script must be ready before menu is called, since that call returns only when the
        // box closes.
        r.espera(dialogo("SELECIONE A FORMA DE PAGAMENTO", [&](QWidget* w) {
            // Rows and captions are read before the case acts, because the action may close the
            // window.
            auto* g = controle<dialogos::Grade>(w, 102);
            for (int i = 1; i <= g->nLinhas(); ++i) linhas.push_back(g->textoCelula(i, 1));
            grupo = texto(w, 4009);
            EXPECT_EQ(texto(w, 4012), "&Selecionar");
            EXPECT_EQ(texto(w, 4013), "&Encerrar");
            c.faz(w);
        }));
        const EscolhaMenuSitef e = dialogosSitef().menu("SELECIONE A FORMA DE PAGAMENTO", opcoes);
        confere(r);
        EXPECT_EQ(e.saida, c.saida);
        EXPECT_EQ(e.nOpcao, c.opcao);
        EXPECT_EQ(linhas, (std::vector<std::string>{"1 - A VISTA", "3 - PARCELADO", "4 - PRE-DATADO"}));
        EXPECT_EQ(grupo, "SELECIONE A FORMA DE PAGAMENTO");
        // the menu leaves the time-out to what was registered before it
        SETACAOTEMPOTERMINARTRANSACAO();
    }
}

TEST_F(MenuSitefTeste, AvisoDeVariasLinhas) {
    std::vector<std::string> vistas;
    std::string cor;
    gui::Roteiro r;
    r.espera(dialogo("SITEF: 5", [&](QWidget* w) {
        for (int id : {1001, 1002, 1003}) vistas.push_back(texto(w, id));
        cor = controle(w, 1001)->styleSheet().toStdString();
        EXPECT_EQ(texto(w, 1), "&Ok");
        EXPECT_GT(controle(w, 1)->y(), controle(w, 1003)->y()) << "the button under the lines";
        clica(w, 1);
    }));
    // The empty third text still gets a line of its own, 50 blanks wide. The color 255 comes out
    // as pure red, so red is the low byte of the number.
    dialogosSitef().avisoMultilinha({"SALDO DISPONIVEL", "R$ 1.234,56", ""}, "SITEF: 5", 255);
    confere(r);
    EXPECT_EQ(vistas, (std::vector<std::string>{PadC("SALDO DISPONIVEL", 50), PadC("R$ 1.234,56", 50), PadC("", 50)}));
    EXPECT_NE(cor.find("rgb(255, 0, 0)"), std::string::npos) << cor;
}

// The loop on the simulated library, with the Qt screen the program installs.
class LoopQt : public InicioSitef {
protected:
    // These checks run before the base class tears its part down, while the simulated library's
    // log can still be read.
    void TearDown() override {
        EXPECT_FALSE(vigia.disparou());
        EXPECT_EQ(janelaVisivel("TELAFLUXOSCOPE2"), nullptr) << "the screen is closed at the end";
        EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
        INICIALIZAVARIAVEISSTATICAS();
        InicioSitef::TearDown();
    }
    // TearDown fails the test if this has fired, so a loop that waits too long for its operator
    // does not go unnoticed.
    dialogos::teste::Vigia vigia{10000};
};

TEST_F(LoopQt, OperadorDigitaNaTelaDoPrograma) {
    cenario("[funcao]\ninicio = inicia\nfuncao = 3\npasso = 3 texto=\"AGUARDE\"\n"
            "passo = 30 campo=600 min=1 max=4 texto=\"CODIGO\" espera=1234\n");
    ASSERT_TRUE(GP_INICIACONEXAOSITEF());
    // Drops what the connection logged, so the search at the end sees only this operation.
    sim.limpaDiario();
    std::string linha1, titulo;
    bool digitou = false;
    // The loop keeps this thread busy until the function ends, so the operator has to be a timer
    // that fires while the loop lets Qt handle events.
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        QWidget* w = janelaVisivel("TELAFLUXOSCOPE2");
        // The first step only shows a message. Typing has to wait until step 30 enables the entry
        // and gives it the focus, and digitou makes sure it happens once.
        if (!w || digitou || !controle(w, 4004)->isEnabled() || !controle(w, 4004)->hasFocus()) return;
        digitou = true;
        linha1 = texto(w, 5001);
        titulo = gui::deQt(w->windowTitle());
        digita(w, 4004, "1234");
        tecla(controle(w, 4004), VK_RETURN);
    });
    operador.start(20);
    INICIALIZAVARIAVEISSTATICAS();
    // The loop may only run after a start that returned 10000, hence the assert.
    ASSERT_EQ(SITEF_INICIAFUNCAOSITEFINTERATIVO(3, "12.50", "41", "20250115", "143000", "001", ""), RetornoSitef(10000));
    CamposSitef m;
    EXPECT_TRUE(CONTINUATRANSACAOSITEF(3, 41, Data{2025, 1, 15}, "143000", m, 12.5));
    // Stopped before the checks, since its handler refers to locals of this test.
    operador.stop();
    EXPECT_TRUE(digitou);
    EXPECT_EQ(linha1, "CODIGO");
    EXPECT_EQ(titulo, "SITEF - CREDITO (VALOR: 12,50)");
    // The closing quote right after 1234 shows that the blanks the screen pads its entry with do
    // not reach the library.
    EXPECT_TRUE(sim.noDiario("resposta=\"1234\"")) << sim.diario();
}

}  // namespace
}  // namespace kel::teste
