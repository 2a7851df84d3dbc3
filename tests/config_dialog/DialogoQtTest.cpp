// The five-tab configuration dialog, offscreen, driven through its controls by id: every
// control present (with pictures of the tabs under build/capturas/), the refusal without a
// client, and a save after the opening lookup against the management service's stand-in.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <optional>

#include "../dialogs/Ambiente.h"
#include "fakes/Gerenciador.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/config/DialogoConfiguracaoQt.h"
#include "src/dialogs/Pasta.h"
#include "src/dialogs/Teclas.h"
#include "platform/gui/PonteQt.h"
#include "src/common/Util.h"
#include "src/dialogs/Bandeiras.h"
#include "src/dialogs/Fontes.h"
#include "platform/win/Ini.h"
#include <QAbstractButton>
#include "support/AlertasGravados.h"
#include "support/PortasSeriaisGravadas.h"
#include "support/SelecaoDadosGravada.h"
#include "src/common/UtilSistema.h"
#include "platform/win/PortasSeriais.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

// Drives the dialog window through its numbered controls and then checks what reached the store. A
// test first seeds the store and the fake management service, then calls abre, which loads a fresh
// state and hands the open dialog to a callback or to a script of expected windows. Saved values
// are read back after abre returns. The program folder, current folder, clock and installation
// settings are shared by the whole process, so the fixture sets them before a test and puts them
// back after it. Button 6001 confirms and 6002 leaves, and each callback ends with one of them so
// that the dialog closes.
constexpr const char* kCnpj = "12.345.678/0001-95";

// Uses the current folder when KEL_BINARY_DIR is unset, and inside these tests that is the
// temporary folder entered by SetUp. mkpath also succeeds when the folder already exists, so
// repeated calls are harmless.
QString pastaCapturas() {
    const char* b = std::getenv("KEL_BINARY_DIR");
    QDir d(QString::fromLocal8Bit(b ? b : "."));
    d.mkpath(QStringLiteral("capturas"));
    return d.filePath(QStringLiteral("capturas"));
}

// Members are destroyed in reverse order of declaration, so voltas goes first, while the fake
// service and the temporary folder still exist. An undo step added to it may therefore still rely
// on them.
class DialogoConfiguracao : public TesteDialogos {
protected:
    void SetUp() override {
        TesteDialogos::SetUp();
        caixas.emplace();  // after the Qt boxes the base installs
        instalacao::limpa();
        paths::setPrograma(dir.path());
        // The old folder has to be read before the next line changes it, because TearDown goes
        // back to it.
        anterior = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        config::reinicia();
        RESETCAMINHOSDASPASTAS();
        // The clock and the fake service are given the same day, 4 February 2024. The day also
        // fixes the name of the configuration log, tef_conf04-02-2024.log, and the time stamp on
        // its first line, which the save test compares in full.
        relogio::setAgora([] { return DataHora{Data{2024, 2, 4}, 10, 30, 0, 0}; });
        servico.data("2024/02/04");
        // Both addresses lead to the same fake, so a lookup gets the same answer whichever of the
        // two it uses.
        instalacao::define("GerenciadorUrl", servico.url());
        instalacao::define("GerenciadorUrlAlternativa", servico.url());
        // Login, password and key are copied from the fake's own options, so the two sides agree
        // without repeating the values here.
        instalacao::define("GerenciadorLogin", servico.opcoes().login);
        instalacao::define("GerenciadorSenha", servico.opcoes().senha);
        instalacao::define("GerenciadorChave", servico.opcoes().chave);
        // Registered with status 0, the shop most tests use. A test that needs another back-end
        // registers the same CNPJ again with another status before it calls abre.
        servico.cliente(kCnpj, fakes::objetoJson({{"codigo", "77"},
                                                  {"fantasia", "Padaria"},
                                                  {"razao_social", "Padaria Ltda"},
                                                  {"empresa_scope", "1234"},
                                                  {"filial_scope", "0001"},
                                                  {"servidor_scope", "10.0.0.5"},
                                                  {"porta_scope", "2046"},
                                                  fakes::cru("status", "0")}));
        // The PDV list hangs on the shop's codigo, 77, and not on its CNPJ. A test that replaces
        // the shop must keep that codigo to keep these two PDVs.
        servico.pdvs("77", R"([{"pdv":1},{"pdv":12}])");
    }
    void TearDown() override {
        relogio::setAgora({});
        instalacao::limpa();
        config::reinicia();
        // Leaves the temporary folder while it still exists: dir is a member, so it is destroyed
        // only after TearDown has finished.
        std::filesystem::current_path(anterior);
        // The boxes were installed after those of the base class, so they are taken away before
        // the base class cleans up its own.
        caixas.reset();
        TesteDialogos::TearDown();
    }
    // Pages count from 1. Controls are looked up inside a page rather than in the whole dialog
    // because ids repeat between tabs: 4001, for instance, is on tabs 1, 2, 4 and 5.
    static dialogos::Pagina* pagina(QDialog* d, int n) {
        return d->findChild<dialogos::Pasta*>(QStringLiteral("600"))->pagina(n);
    }
    // A click on a check box's square.
    static void marca(QWidget* pagina, int id) {
        QWidget* c = controle(pagina, id);
        // A mouse click is sent instead of calling setChecked because setChecked emits toggled but
        // not clicked, so a handler tied to clicked would not run. The click flips the box, so its
        // result depends on the state before it.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
    }
    // The technician opens tab `n`, selects the whole field and types over it.
    static QLineEdit* troca(QDialog* d, int n, int id, const std::string& t) {
        // The tab has to come to the front first, since a field on a hidden page cannot take the
        // keyboard focus at that moment.
        d->findChild<dialogos::Pasta*>(QStringLiteral("600"))->setPaginaAtual(n);
        auto* en = controle<QLineEdit>(pagina(d, n), id);
        en->setFocus();
        en->selectAll();
        // keyClicks sends nothing for an empty text, which would leave the selected old value in
        // place. Backspace deletes the selection instead.
        if (t.empty()) QTest::keyClick(en, Qt::Key_Backspace);
        // Keys are sent one by one rather than set as a text, so the field's picture and key
        // handling take part: typing 12345678000195 shows 12.345.678/0001-95.
        QTest::keyClicks(en, gui::paraQt(t));
        return en;
    }
    // Runs the dialog over the store's state; `faz` drives it once shown.
    void abre(const std::function<void(QDialog*)>& faz) {
        // The store is read here, at the moment of the call, so settings written by a test after
        // abre has started do not reach the dialog's state.
        EstadoConfiguracao e = carregaEstadoConfiguracao();
        // The second argument is the callback that runs on a successful save. Counting its calls
        // lets a test tell a save, which gives 1, from leaving the dialog, which gives 0.
        mostraDialogoConfiguracao(e, [this] { ++supervisor; }, faz);
    }

    TempDir dir;
    std::filesystem::path anterior;
    fakes::Gerenciador servico;
    // Optional so that SetUp can choose when the boxes are installed; a plain member would be
    // built before the base class SetUp runs. This is also why the tests read it as
    // (*caixas)->caixas.
    std::optional<ComAlertas> caixas;
    int supervisor = 0;
    Voltas voltas;
};

TEST_F(DialogoConfiguracao, CincoAbasComTodosOsControles) {
    // Pairs a tab number, from 1, with the ids expected on it. A new control belongs in the row of
    // its own tab, because the lookup does not search the others.
    const std::vector<std::pair<int, std::vector<int>>> esperados = {
        {1, {4001, 5000, 4002, 4003, 4004, 4005, 4006, 4007, 4012, 4014, 4008, 4009, 4010, 4011}},
        {2, {4008, 3002, 3003, 3005, 3008, 3009, 3010, 3011, 4013, 4012, 4001, 4002, 4003, 4004, 4014, 4005, 4006, 4009,
             4010}},
        {3, {4030, 4028, 4022, 4023, 4003, 4002, 4006, 4004, 4005, 4008, 4011, 4012, 4016, 4014, 4031, 4042, 4032, 4033,
             4036, 4009, 4020, 4025, 4038, 4040, 4015, 4017}},
        {4, {3001, 3002, 3003, 3004, 4001, 4025, 4009, 4003, 4017}},
        {5, {4001, 4002, 4010, 4003, 4025}},
    };
    abre([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Zurivudovud EDO -- CONFIGURADOR ");
        auto* pasta = d->findChild<dialogos::Pasta*>(QStringLiteral("600"));
        ASSERT_NE(pasta, nullptr);
        // toStdString gives UTF-8, so these names are UTF-8 too, unlike the single-byte texts used
        // for message boxes. The e of the third name is written \x65 because a plain e right after
        // \xB5 would be read as another hex digit of that escape.
        const char* nomes[] = {"Conex\xC3\xA3o", "Aplicativo", "Transa\xC3\xA7\xC3\xB5\x65s", "Hardware", "Log"};
        for (const auto& [n, ids] : esperados) {
            // tabText counts from 0 while the pages count from 1, hence the n - 1 in both places.
            EXPECT_EQ(pasta->tabText(n - 1).toStdString(), nomes[n - 1]);
            for (int id : ids) EXPECT_NE(controle(pagina(d, n), id), nullptr) << "tab " << n << " id " << id;
        }
        // The store's defaults are shown.
        EXPECT_TRUE(controle<QCheckBox>(pagina(d, 5), 4001)->isChecked());
        // The number is shown padded to the width of its field, so the blanks are trimmed before
        // comparing.
        EXPECT_EQ(Trim(texto(pagina(d, 2), 4003)), "120");
        EXPECT_EQ(texto(pagina(d, 3), 4030), "HABILITADO");
        EXPECT_FALSE(controle(pagina(d, 3), 4014)->isVisible());  // TicketCar hidden
        clica(d, 6002);
    });
    EXPECT_EQ(supervisor, 0);
    EXPECT_TRUE((*caixas)->caixas.empty());  // a blank CNPJ is no lookup
}

TEST_F(DialogoConfiguracao, SemClienteOkRecusaESairNaoGrava) {
    abre([&](QDialog* d) {
        // Changes a value that starts out checked, so that a save slipping through would leave a
        // visible N in the store.
        controle<QCheckBox>(pagina(d, 5), 4001)->setChecked(false);
        clica(d, 6001);
        // The blank CNPJ caused no box on opening, so the single box counted here comes from the
        // click on Ok.
        ASSERT_EQ((*caixas)->caixas.size(), 1u);
        EXPECT_EQ((*caixas)->caixas[0].texto, "CNPJ n\xE3o configurado! Verifique!");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->findChild<dialogos::Pasta*>(QStringLiteral("600"))->paginaAtual(), 1);
        clica(d, 6002);
    });
    EXPECT_EQ(supervisor, 0);
    // The third argument comes back when the key is absent. Getting "nada" shows that the key was
    // not written at all, which a comparison with the default S could not show.
    EXPECT_EQ(config::ler("PRN", "GerarLog", "nada"), "nada");
}

TEST_F(DialogoConfiguracao, DesligarOpenVpnPedeASenhaDeServico) {
    instalacao::define("SenhaDesativarOpenVPN", "SERVICO9");
    gui::Roteiro r;
    // The two windows are nested: setChecked opens the password prompt and waits for it, so the
    // next entry of the script runs while this one is still in progress. The entries have to stand
    // in the order in which the windows open.
    r.espera(gui::dialogo("Zurivudovud EDO -- CONFIGURADOR ", [](QWidget* d) {
        auto* vpn = controle<QCheckBox>(pagina(static_cast<QDialog*>(d), 1), 4012);
        ASSERT_TRUE(vpn->isChecked());
        vpn->setChecked(false);  // returns once the prompt has closed
        // Cancelling the prompt puts the check back, so OpenVPN stays on without a password.
        EXPECT_TRUE(vpn->isChecked());
        clica(d, 6002);
    }));
    r.espera(gui::dialogo("Desativar valida\xE7\xE3o OpenVPN", [](QWidget* w) { clica(w, 6002); }));  // cancelled
    // No callback is passed because the script drives the window. confere then checks that the
    // expected windows came up.
    abre({});
    confere(r);
}

TEST_F(DialogoConfiguracao, LojaSitefNaAberturaEscondeOpenVpnSemPedirSenha) {
    instalacao::define("SenhaDesativarOpenVPN", "SERVICO9");
    // Replaces the fixture's shop before the dialog opens. The stored CNPJ makes the opening run a
    // lookup, and status 1 in its answer turns the dialog into that of a SITEF shop.
    servico.cliente(kCnpj, fakes::objetoJson({{"codigo", "77"}, {"fantasia", "Padaria"}, fakes::cru("status", "1")}));
    // 18 is the full length of a CNPJ with its marks: 14 digits, two dots, a slash and a dash.
    config::grava("CNXSRV", "CNPJ", config::formaTexto(kCnpj, 18));
    gui::Roteiro r;
    r.espera(gui::dialogo("Zurivudovud EDO -- CONFIGURADOR ", [](QWidget* d) {
        auto* vpn = controle<QCheckBox>(pagina(static_cast<QDialog*>(d), 1), 4012);
        // The program itself clears the box here. Clearing it by hand asks for the password set
        // above, so this path has to be told apart from a click.
        EXPECT_FALSE(vpn->isChecked());
        EXPECT_FALSE(vpn->isVisible());
        EXPECT_EQ(texto(pagina(static_cast<QDialog*>(d), 5), 4002), "Ativar log da comunica\xE7\xE3o com o SITEF");
        // hidden with their labels: branch, server port, web-report code
        for (const auto& [aba, id] : {std::pair{1, 4005}, {1, 5005}, {1, 4011}, {1, 5010}, {5, 4010}, {5, 4011}})
            EXPECT_TRUE(controle(pagina(static_cast<QDialog*>(d), aba), id)->isHidden()) << aba << " " << id;
        // isHidden is used for controls on other tabs because isVisible is false for anything on a
        // page that is not in front, hidden or not.
        EXPECT_TRUE(controle(pagina(static_cast<QDialog*>(d), 4), 3002)->isHidden());  // exclusive PIN pad
        clica(d, 6002);
    }));
    abre({});
    confere(r);  // no password prompt on the way
}

TEST_F(DialogoConfiguracao, CampoInvalidoSegueEmFocoENadaGrava) {
    // With a stored CNPJ the shop is found on opening, so Ok gets past the missing-client refusal
    // and reaches the field checks.
    config::grava("CNXSRV", "CNPJ", config::formaTexto(kCnpj, 18));
    config::grava("PRN", "TimeWaitTimeOutAdm", "       200");  // out of range, as an import may leave it
    abre([&](QDialog* d) {
        auto* timeout = controle<QLineEdit>(pagina(d, 2), 4003);
        // Ok checks fields the technician has not visited. The stored 200 lies above the limit of
        // 180, so the dialog stays open, brings tab 2 forward and puts the focus on the faulty
        // field.
        clica(d, 6001);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->findChild<dialogos::Pasta*>(QStringLiteral("600"))->paginaAtual(), 2);
        EXPECT_EQ(d->focusWidget(), timeout);
        clica(d, 6002);
    });
    EXPECT_EQ(supervisor, 0);
    EXPECT_EQ(config::ler("PRN", "GerarLog", "nada"), "nada");
}

// Each field with a check keeps the focus while its value fails, left by Tab or by a click
// into another field; a value that passes lets it go.
TEST_F(DialogoConfiguracao, CampoQueFalhaNaoPodeSerDeixado) {
    config::grava("CNXSRV", "CNPJ", config::formaTexto(kCnpj, 18));
    // Both switches have to be on before the dialog opens: the debit rate, 4032 on tab 3, and the
    // message interval, 4001 on tab 4, are disabled without them and could not be typed into.
    config::grava("PRN", "TaxasMenorCusto", "S");
    config::grava("PRN", "EnviarMensagemPP", "S");
    // The rows sit on the limits: for the time-out 14 fails, 15 and 180 pass and 200 fails. outro
    // is 0 in rows that pass, since no click follows there, and bom is a valid value typed
    // afterwards so that the next row can start from another field.
    const struct {
        int aba, id;
        const char* valor;
        bool sai;
        int outro;  // a field of the same tab clicked into
        const char* bom;
    } casos[] = {
        {2, 4003, "200", false, 4002, "20"}, {2, 4003, "14", false, 4002, "20"}, {2, 4003, "15", true, 0, "20"},
        {2, 4003, "180", true, 0, "20"},     {2, 4010, "", false, 4001, "TECLE"}, {2, 4010, "TECLE", true, 0, "TECLE"},
        {3, 4025, "20", false, 4038, "30"},  {3, 4025, "91", false, 4038, "30"},  {3, 4025, "90", true, 0, "30"},
        {3, 4032, "0", false, 4038, "1"},    {3, 4032, "1.5", true, 0, "1"},
        {4, 4001, "0", false, 4025, "20"},   {4, 4001, "5", true, 0, "20"},
        {5, 4025, "-1", false, 4003, "20"},  {5, 4025, "7", true, 0, "20"},
    };
    abre([&](QDialog* d) {
        d->activateWindow();
        // Focus events reach only the active window, so without this wait leaving a field would
        // trigger no check.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        for (const auto& c : casos) {
            QLineEdit* en = troca(d, c.aba, c.id, c.valor);
            ASSERT_EQ(d->focusWidget(), en);
            tecla(en, VK_TAB);
            EXPECT_EQ(d->focusWidget() != en, c.sai) << "tab " << c.aba << " id " << c.id << " = " << c.valor;
            if (!c.sai) {
                // a click into another field of the tab does not leave it either
                QTest::mouseClick(controle(pagina(d, c.aba), c.outro), Qt::LeftButton);
                // Lets queued events run first, so that a focus handed back slightly later is
                // already in place when it is checked.
                QApplication::processEvents();
                EXPECT_EQ(d->focusWidget(), en) << "clicked away from tab " << c.aba << " id " << c.id;
            }
            // Goes back to the same field even after a row that passed, and leaves it with a good
            // value. A failing value left here would hold the focus and spoil the next row.
            troca(d, c.aba, c.id, c.bom);
            tecla(en, VK_TAB);
        }
        clica(d, 6002);
    });
    // A failing field keeps the focus silently: none of the rows above brings up a message box.
    EXPECT_TRUE((*caixas)->caixas.empty());
}

// The CNPJ field is left only once a lookup found the shop: leaving it runs one.
TEST_F(DialogoConfiguracao, CnpjSoSaiComOClienteLocalizado) {
    abre([&](QDialog* d) {
        // An unknown CNPJ, typed as bare digits. The Tab that follows starts the lookup, which
        // fails with one message box and leaves the shop's name empty.
        QLineEdit* cnpj = troca(d, 1, 4001, "99888777000166");
        tecla(cnpj, VK_TAB);
        ASSERT_EQ((*caixas)->caixas.size(), 1u);
        EXPECT_EQ((*caixas)->caixas[0].titulo, "Aten\xE7\xE3o");
        EXPECT_NE((*caixas)->caixas[0].texto.find("Cliente n\xE3o Encontrado na API."), std::string::npos);
        EXPECT_EQ(d->focusWidget(), cnpj);
        EXPECT_EQ(texto(pagina(d, 1), 4002), "");
        troca(d, 1, 4001, "12345678000195");
        EXPECT_EQ(texto(pagina(d, 1), 4001), kCnpj);  // the picture puts the marks in
        tecla(cnpj, VK_TAB);
        EXPECT_NE(d->focusWidget(), cnpj);
        EXPECT_EQ(texto(pagina(d, 1), 4002), "Padaria");
        EXPECT_EQ(texto(pagina(d, 1), 4009), kCnpj);
        // Still the one box from the failed lookup; the successful one shows nothing.
        EXPECT_EQ((*caixas)->caixas.size(), 1u);
        clica(d, 6001);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(supervisor, 1);
    EXPECT_EQ(config::ler("CNXSRV", "CNPJ"), kCnpj);
}

TEST_F(DialogoConfiguracao, LocalizaNaAberturaEGravaOQueFoiMudado) {
    config::grava("CNXSRV", "CNPJ", config::formaTexto(kCnpj, 18));
    // Texts are stored between quotes and read back without them, so this value returns as 012
    // after the save.
    config::grava("CNXSRV", "PDV", "\"012\"");
    abre([&](QDialog* d) {
        EXPECT_EQ(texto(pagina(d, 1), 4002), "Padaria");
        EXPECT_EQ(controle<QComboBox>(pagina(d, 1), 4006)->currentText().toStdString(), "012");
        // Changed before the time-out on purpose to the test below: the log lists changes in tab
        // order, so tab 2 comes ahead of tab 5 whatever the order of the edits.
        controle<QCheckBox>(pagina(d, 5), 4001)->setChecked(false);
        troca(d, 2, 4003, "60");
        clica(d, 6001);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(supervisor, 1);
    EXPECT_TRUE((*caixas)->caixas.empty());
    EXPECT_EQ(config::ler("PRN", "GerarLog"), "N");
    // Numbers are stored right-aligned in ten characters, so 60 is preceded by eight blanks.
    EXPECT_EQ(config::ler("PRN", "TimeWaitTimeOutAdm"), "        60");
    EXPECT_EQ(config::ler("CNXSRV", "Fantasia"), "Padaria");
    EXPECT_EQ(config::ler("CNXSRV", "PDV"), "012");
    // Compares the whole file, including its CRLF line ends and the closing rule of 80 signs. The
    // old values, 120 and SIM, are the defaults shown for an empty store. The shop data filled in
    // by the lookup is saved as well but gets no line here.
    EXPECT_EQ(le(dir / "tef_conf04-02-2024.log"),
              "04/02/2024 10:30:00: CONFIGURACOES DO GP ALTERADAS\r\n"
              "* Tempo de time-out da administradora em cada transacao --> de 120 para 60\r\n"
              "* Gerar LOG do sistema --> de SIM para NAO\r\n\r\n" +
                  std::string(80, '=') + "\t\r\n");
}

// "Bandeiras..." and the products button open the selection over the dialog's lists; what
// Ok confirms is saved, leaving keeps the list.
TEST_F(DialogoConfiguracao, BotoesDeSelecaoDeBandeirasEProdutos) {
    config::grava("CNXSRV", "CNPJ", config::formaTexto(kCnpj, 18));
    // Enables the products button, 4016, which is disabled while ValeCard is off.
    config::grava("PRN", "UtilizaValeCard", "S");
    auto sel = SelecaoDadosGravada::instala(voltas);
    // One answer per click below, as the chosen codes and whether they were confirmed. The first
    // gives brands 001002, the second is dropped because it was left without Ok, and the third
    // gives products 0312: brand codes take three digits and product codes two.
    sel->respostas = {{{1, 2}, true}, {{5}, false}, {{3, 12}, true}};
    abre([&](QDialog* d) {
        clica(pagina(d, 3), 4005);
        clica(pagina(d, 3), 4005);
        clica(pagina(d, 3), 4016);
        clica(d, 6001);
        EXPECT_FALSE(d->isVisible());
    });
    // Stops the test here if a selection did not open, since the lines below index the three
    // calls.
    ASSERT_EQ(sel->chamadas.size(), 3u);
    EXPECT_EQ(sel->chamadas[0].tipo, "Bandeiras");
    EXPECT_EQ(sel->chamadas[0].lista.size(), LISTABANDEIRAS().size());
    EXPECT_EQ(sel->chamadas[1].lista, marcaCodigos(LISTABANDEIRAS(), "001002", 3));  // as the first Ok left it
    EXPECT_EQ(sel->chamadas[2].tipo, "ValeCard");
    EXPECT_EQ(sel->chamadas[2].lista, LISTAPRODUTOSVALECARD());
    EXPECT_EQ(supervisor, 1);
    EXPECT_EQ(config::ler("PRN", "Bandeiras"), "001002");
    EXPECT_EQ(config::ler("PRODLIST", "ValeCard"), "0312");
}

// A ConnectyPay shop with every optional control on: all of them shown (TicketCar excepted),
// pictures of the five tabs under build/capturas/ for a person to look at.
TEST_F(DialogoConfiguracao, CapturasDasCincoAbas) {
    servico.cliente(kCnpj, fakes::objetoJson({{"codigo", "77"},
                                              {"fantasia", "Padaria Sao Jorge"},
                                              {"razao_social", "Padaria Sao Jorge Comercio de Alimentos Ltda"},
                                              {"empresa_scope", "1234"},
                                              {"filial_scope", "0001"},
                                              {"servidor_scope", "10.0.0.5"},
                                              {"porta_scope", "2046"},
                                              fakes::cru("status", "3")}));
    config::grava("CNXSRV", "CNPJ", config::formaTexto(kCnpj, 18));
    config::grava("CNXSRV", "PDV", "\"012\"");
    // Switches on the options that other controls depend on, so that those are enabled or shown
    // when the pictures are taken.
    for (const char* k : {"PortaPPAutomatico", "TaxasMenorCusto", "CarteirasDigitais", "EnviarMensagemPP",
                          "UtilizaValeCard", "AtivarLogTrace"})
        config::grava("PRN", k, "S");
    config::grava("PRN", "TipoPix", "\"Percentual\"");
    config::grava("PRN", "TaxaDebito", "  1.99");
    // The PIX kind stored above decides how this rate is shown: with Percentual, 0.99 appears as "
    // 0.99%".
    config::grava("PRN", "TaxaPix", "        0.99");
    config::grava("PRN", "ScopeConnectorIP", "\"127.0.0.1      \"");
    config::grava("PRN", "ScopeConnectorPorta", "\"9999 \"");
    config::grava("PRN", "IntervaloEnvioMsgPP", "         5");
    config::grava("PRN", "MensagemPadraoPinPad1", "\"  PADARIA       \"");
    config::grava("PRN", "MensagemPadraoPinPad2", "\"  SAO JORGE     \"");
    instalacao::define("CodigoRelatorioWeb", "ABC123");
    // the machine's ports: a PIN pad on a USB modem line, stored as its port
    auto portas = std::make_shared<PortasSeriaisGravadas>();
    portas->registradas = {"COM1:"};
    portas->mapa = {{"/dev/ttyACM0", "COM11"}};
    // The port source is shared by the process, so it is swapped first and sistema::reinicia
    // called after it, here and in the undo step, to make the port list start again from the
    // source then in place.
    win::instalaFontePortasSeriais(portas);
    sistema::reinicia();
    voltas += Restaura([] {
        win::instalaFontePortasSeriais(nullptr);
        sistema::reinicia();
    });
    config::grava("CNXSRV", "PinPad", "\"COM11\"");
    abre([&](QDialog* d) {
        auto* combo = controle<QComboBox>(pagina(d, 1), 4007);
        // COM1 to COM9 plus the mapped COM11 make ten; the registered COM1 is not counted twice.
        // The list is in text order, which puts COM11 second, between COM1 and COM2.
        ASSERT_EQ(combo->count(), 10);
        EXPECT_EQ(combo->itemText(1).toStdString(), "COM11");
        EXPECT_EQ(combo->currentText().toStdString(), "COM11");
        auto* pasta = d->findChild<dialogos::Pasta*>(QStringLiteral("600"));
        EXPECT_FALSE(controle(pagina(d, 1), 4014)->isHidden());  // serial number, with its label
        EXPECT_FALSE(controle(pagina(d, 1), 4015)->isHidden());
        auto* info = controle<dialogos::Imagem>(pagina(d, 1), 6000);
        EXPECT_FALSE(info->isHidden());
        EXPECT_EQ(info->origem(), "INFO");
        EXPECT_NE(gui::deQt(info->toolTip()).find("desabilite a op\xE7\xE3o"), std::string::npos);
        // The stored port is still displayed although the combo cannot be changed.
        EXPECT_FALSE(controle(pagina(d, 1), 4007)->isEnabled());  // the port is found automatically
        EXPECT_EQ(texto(pagina(d, 3), 4033), " 0.99%");
        EXPECT_NE(controle(pagina(d, 3), 4030)->styleSheet().indexOf(QStringLiteral("rgb(0, 128, 0)")), -1);  // green
        EXPECT_FALSE(controle<QAbstractButton>(d, 6001)->icon().isNull());  // M_SAVE
        for (const auto& [aba, id] : {std::pair{2, 6001}, {2, 6002}, {5, 6001}, {3, 4016}})
            EXPECT_FALSE(controle<QAbstractButton>(pagina(d, aba), id)->icon().isNull()) << aba << " " << id;
        EXPECT_EQ(gui::deQt(controle(pagina(d, 3), 4016)->toolTip()), "Seleciona Produtos");
        EXPECT_EQ(controle(pagina(d, 4), 4009)->font().family(), dialogos::fonte("Lucida Console", 14).family());
        for (int n = 1; n <= 5; ++n) {
            pasta->setPaginaAtual(n);
            const QString arq = pastaCapturas() + QString("/configuracao_aba%1.png").arg(n);
            // Reading the picture back catches a file that was written but cannot be opened as an
            // image.
            EXPECT_TRUE(d->grab().save(arq, "PNG") && !QImage(arq).isNull());
        }
        clica(d, 6002);
    });
    EXPECT_TRUE((*caixas)->caixas.empty());
}

// What each switch enables, shows, resets and focuses, as the technician clicks it.
TEST_F(DialogoConfiguracao, DependenciasEntreControles) {
    abre([&](QDialog* d) {
        auto* pasta = d->findChild<dialogos::Pasta*>(QStringLiteral("600"));
        dialogos::Pagina* tr = pagina(d, 3);
        pasta->setPaginaAtual(3);
        // lowest cost: the rates and the PIX kind
        EXPECT_FALSE(controle(tr, 4032)->isEnabled());
        EXPECT_EQ(texto(tr, 4033), "    ");  // no kind: "@Z"
        marca(tr, 4031);
        EXPECT_TRUE(controle(tr, 4032)->isEnabled());
        EXPECT_EQ(d->focusWidget(), controle(tr, 4032));
        auto* tipo = controle<QComboBox>(tr, 4036);
        ASSERT_TRUE(tipo->isEnabled());
        tipo->setCurrentIndex(1);
        // setCurrentIndex from code does not emit activated, the signal Qt keeps for a choice made
        // by the user, so it is sent by hand.
        emit tipo->activated(1);
        EXPECT_EQ(texto(tr, 4033), "  0,00");  // "@E 999.99"
        EXPECT_EQ(d->focusWidget(), controle(tr, 4033));
        // Types a rate other than zero; without it the reset checked after the change of kind
        // could not be seen.
        QTest::keyClicks(controle(tr, 4033), QStringLiteral("2,5"));
        tipo->setCurrentIndex(0);
        emit tipo->activated(0);
        EXPECT_EQ(texto(tr, 4033), " 0.00%");  // the rate starts again under the new kind
        // A second click on the same box turns lowest cost off again, which disables the rates and
        // clears the kind.
        marca(tr, 4031);
        EXPECT_FALSE(controle(tr, 4033)->isEnabled());
        EXPECT_EQ(tipo->currentText(), "");
        // wallets: the connector
        EXPECT_FALSE(controle(tr, 4009)->isEnabled());
        marca(tr, 4008);
        EXPECT_TRUE(controle(tr, 4020)->isEnabled());
        EXPECT_EQ(d->focusWidget(), controle(tr, 4009));
        // bill payment off: no brands to choose
        marca(tr, 4004);
        EXPECT_FALSE(controle(tr, 4005)->isEnabled());
        EXPECT_FALSE(controle(tr, 4016)->isEnabled());  // ValeCard is off
        // the PIN pad's options
        dialogos::Pagina* hw = pagina(d, 4);
        pasta->setPaginaAtual(4);
        // Use of the PIN pad starts on, so the click turns it off. The options of the device go
        // grey, while 4009 and 4003 stay open for editing.
        marca(hw, 3001);
        for (int id : {3002, 3003, 3004, 4001, 4025}) EXPECT_FALSE(controle(hw, id)->isEnabled()) << id;
        for (int id : {4009, 4003}) EXPECT_TRUE(controle(hw, id)->isEnabled()) << id;
        marca(hw, 3001);
        EXPECT_FALSE(controle(hw, 4001)->isEnabled());  // messages are still off
        marca(hw, 3004);
        EXPECT_TRUE(controle(hw, 4001)->isEnabled());
        EXPECT_EQ(d->focusWidget(), controle(hw, 4001));
        // automatic port: the hint shows and the port combo rests
        EXPECT_TRUE(controle(pagina(d, 1), 6000)->isHidden());
        marca(hw, 3003);
        EXPECT_FALSE(controle(pagina(d, 1), 6000)->isHidden());
        EXPECT_FALSE(controle(pagina(d, 1), 4007)->isEnabled());
        clica(d, 6002);
    });
}

// The folder buttons: the chosen folder fills the field and is what the save stores.
TEST_F(DialogoConfiguracao, SeletoresDePasta) {
    config::grava("CNXSRV", "CNPJ", config::formaTexto(kCnpj, 18));
    std::vector<std::string> pedidos;
    // Stands in for the folder window: it records the description and starting folder it was
    // given, and an empty result means the technician cancelled.
    ganchosDialogos().escolhePasta = [&](const std::string&, const std::string& descricao, const std::string& inicio)
        -> std::optional<std::string> {
        pedidos.push_back(descricao + "|" + inicio);
        if (descricao == "Selecione pasta de resposta") return std::nullopt;  // cancelled
        return descricao == "Pasta para arquivos de controle" ? "/srv/kelvoran/controle" : "/srv/pdv/req";
    };
    abre([&](QDialog* d) {
        clica(pagina(d, 2), 6001);
        clica(pagina(d, 2), 6002);
        clica(pagina(d, 5), 6001);
        EXPECT_EQ(texto(pagina(d, 2), 4005), "/srv/pdv/req");
        // The cancelled choice leaves the field with the folder it had.
        EXPECT_EQ(texto(pagina(d, 2), 4006), "C:\\Kelvoran\\RESP");
        EXPECT_EQ(texto(pagina(d, 5), 4003), "/srv/kelvoran/controle");
        clica(d, 6001);
    });
    // Each request starts from the folder its own field held when the button was clicked, here the
    // defaults.
    EXPECT_EQ(pedidos, (std::vector<std::string>{"Selecione pasta de requisi\xE7\xE3o|C:\\Kelvoran\\REQ",
                                                 "Selecione pasta de resposta|C:\\Kelvoran\\RESP",
                                                 "Pasta para arquivos de controle|C:\\Kelvoran\\"}));
    EXPECT_EQ(supervisor, 1);
    EXPECT_EQ(Trim(config::ler("PRN", "PathREQ")), "/srv/pdv/req");
    EXPECT_EQ(Trim(config::ler("PRN", "PathRESP")), "C:\\Kelvoran\\RESP");
    // The control folder is saved in the back-end's scope.ini and not in the store, so it is read
    // from there.
    EXPECT_EQ(win::ini::ler(dir.path() + "/scope.ini", "SCOPEAPI", "ArqControlPath").value_or(""),
              "/srv/kelvoran/controle");
}

}  // namespace
}  // namespace kel::teste
