// The Itau payment screen in Qt ("TELAFLUXOITAU"), through its plain interface and by its
// controls' ids: the charge's id in place of the wallet, Encerrar as the only button, F11; and
// one whole Itau sale in process against the loopback stand-in with the real GUI waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>

#include "dialogs/Ambiente.h"
#include "fakes/ItauFalso.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/dialogs/TelaCarteira.h"
#include "src/wallet/ClienteItau.h"
#include "src/wallet/TransacaoItau.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

// Finds the payment window among the application's top-level widgets by its object name. Hidden
// windows are skipped, so null means that none is on the screen at this moment. The caller does
// not own the result.
QWidget* telaItau() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "TELAFLUXOITAU") return w;
    return nullptr;
}

class TelaItauQt : public TesteDialogos {};

TEST_F(TelaItauQt, IdDaTransacaoEEncerrarSozinho) {
    AberturaTelaCarteira a;
    a.cModelo = "TELAFLUXOITAU";
    a.cLegenda = "Zurivudovud EDO - Transação Itaú Digital Cash";
    a.cCarteira = "00000001234";
    a.cValor = "12,50";
    auto tela = abreTelaCarteira(a);
    QWidget* janela = telaItau();
    ASSERT_TRUE(janela) << "shown at once";
    // The key presses below are sent to this window, so it is given up to two seconds to become
    // active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(janela, 2000));
    // The window must not be modal: the sale keeps running its own loop while it is open.
    EXPECT_FALSE(qobject_cast<QDialog*>(janela)->isModal());
    EXPECT_EQ(gui::deQt(janela->windowTitle()), "Zurivudovud EDO - Transação Itaú Digital Cash");
    EXPECT_EQ(texto(janela, 4001), "ID Transação:");
    EXPECT_EQ(texto(janela, 4002), "00000001234");
    EXPECT_EQ(texto(janela, 4003), "Valor:");
    EXPECT_EQ(texto(janela, 4004), "12,50");
    EXPECT_EQ(texto(janela, 6000), "ENCERRAR -- [F11]");
    // The numbers following Encerrar's have no widget at all; they are absent, not merely hidden.
    for (int id : {6001, 6002, 6003}) EXPECT_EQ(janela->findChild<QWidget*>(QString::number(id)), nullptr) << id;

    tela->mostraOpcoesOffline(true);  // nothing to show: Encerrar stays
    EXPECT_TRUE(controle(janela, 6000)->isVisible());
    // These keys have no button here, so they must leave the pressed button at Nenhum. They are
    // tried before F11, while no button has been pressed yet.
    for (int vk : {VK_F5, VK_F12, VK_ESCAPE}) {
        teclaNaJanela(janela, vk);
        EXPECT_EQ(tela->botaoPressionado(), BotaoCarteira::Nenhum) << vk;
    }
    teclaNaJanela(janela, VK_F11);
    EXPECT_EQ(tela->botaoPressionado(), BotaoCarteira::Encerrar);
    clica(janela, 6000);
    EXPECT_EQ(tela->botaoPressionado(), BotaoCarteira::Encerrar);
    EXPECT_TRUE(tela->aberta()) << "Esc does not close it";
}

// One sale in process: the back-end, the Qt screen and the stand-in, with the GUI's own
// waits; the operator watches the screen and ends the final countdown with F11.
class VendaItauQt : public TesteDialogos {
protected:
    // Leftovers are cleared and the program folder is pointed at the temporary one before any
    // setting is written, so the test does not touch a real configuration. The Itau state is reset
    // last, when the addresses and credentials are already in place.
    void SetUp() override {
        TesteDialogos::SetUp();
        instalacao::limpa();
        paths::setPrograma(dir.path());
        config::reinicia();
        RECARREGARPARAMETROS();
        instalacao::define("ItauUrlAutenticacao", itau.urlAutenticacao());
        instalacao::define("ItauUrlApi", itau.urlApi());
        config::grava("ITAUCASH", "Habilitado", "S");
        config::grava("ITAUCASH", "ClientID", config::formaTexto("cli-itau-01"));
        config::grava("ITAUCASH", "ClientSecret", config::formaTexto("seg+redo&=/ %"));
        config::grava("ITAUCASH", "ChavePix", config::formaTexto("+5511987654321"));
        config::grava("CNXSRV", "CNPJ", config::formaTexto("11.222.333/0001-81"));
        config::grava("CNXSRV", "RazaoSocial", config::formaTexto("Padaria"));
        itau::detail::reinicia();
    }
    // This state is global to the process, so it is reset for the tests that run after this one.
    void TearDown() override {
        itau::detail::reinicia();
        config::reinicia();
        instalacao::limpa();
        TesteDialogos::TearDown();
    }
    TempDir dir;
    // Built before SetUp runs, so its addresses can already be read there.
    fakes::ItauFalso itau;
};

TEST_F(VendaItauQt, PagaNaTelaQt) {
    itau.consultas({fakes::ConsultaItau::de("ATIVA"), fakes::ConsultaItau::de("CONCLUIDA")});
    std::vector<std::string> situacoes;
    bool viu = false;
    // The sale blocks this test's code, but its waits run the Qt event loop, so a timer can still
    // watch the screen and press keys. It is declared after the variables its lambda refers to and
    // is therefore destroyed before them.
    QTimer olho;
    olho.setInterval(20);
    QObject::connect(&olho, &QTimer::timeout, [&] {
        QWidget* w = telaItau();
        // Ticks before the window opens, or after it closes, have nothing to look at.
        if (!w) return;
        // The fixed contents are checked only once, at the first sight of the window: 99 is shown
        // padded to eleven digits and 2500 cents as 25,00.
        if (!viu) {
            viu = true;
            EXPECT_EQ(texto(w, 4002), "00000000099");
            EXPECT_EQ(texto(w, 4004), "25,00");
            EXPECT_FALSE(controle<dialogos::Imagem>(w, 5003)->pixmap().isNull()) << "the charge's QR code";
        }
        const std::string s = texto(w, 4006);
        // The same text is seen on many ticks, so only changes are kept. A status shorter than one
        // tick of 20 ms may be missed, which is why only the first and the last are compared
        // below.
        if (situacoes.empty() || situacoes.back() != s) situacoes.push_back(s);
        // F11 is pressed only once the sale is paid and the button shows the countdown. Pressed
        // earlier, the same key would be Encerrar and cancel the sale.
        if (s == "PAGAMENTO EFETUADO." && texto(w, 6000).find("segundos") != std::string::npos) teclaNaJanela(w, VK_F11);
    });
    olho.start();
    RetornoTransacao r;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(itau::PROCESSATRANSACAOITAU("99", "2500", r));
    const auto passou = std::chrono::steady_clock::now() - t0;
    olho.stop();
    EXPECT_TRUE(viu);
    EXPECT_EQ(situacoes.front(), "AGUARDANDO PAGAMENTO...");
    EXPECT_EQ(situacoes.back(), "PAGAMENTO EFETUADO.");
    EXPECT_EQ(itau.requisicoes("GET", "cob").size(), 2u);
    // Two queries two seconds apart take about 4 seconds, and the full countdown of 3 would bring
    // that to about 7. Staying under 5.5 shows that it was cut short.
    EXPECT_LT(passou, std::chrono::milliseconds(5500)) << "F11 ended the countdown";
    EXPECT_EQ(retorno::texto(r, retorno::IdPix), "11222333000181Tolvane00000000099");
    EXPECT_EQ(retorno::linhas(r, retorno::CupomCliente)[1], "TRANSAÇÃO ITAU DIGITAL CASH CONCLUÍDA");
    EXPECT_TRUE(itau.recusas().empty());
}

}  // namespace
}  // namespace kel::teste
