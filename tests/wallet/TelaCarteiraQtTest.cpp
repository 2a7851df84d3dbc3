// The wallet payment screen in Qt, through its plain interface and by its controls' ids:
// what it shows, the status colours, the buttons and their keys in both modes, and one whole
// Shipay sale in process against the loopback stand-in with the real GUI waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "dialogs/Ambiente.h"
#include "fakes/ShipayFalso.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/dialogs/TelaCarteira.h"
#include "src/wallet/ClienteShipay.h"
#include "src/wallet/TransacaoShipay.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

// Drives the screen through TelaCarteira and checks the result on the Qt widgets, found by control
// id. The two views are tied by lifetime: `janela` belongs to the screen that abre() returns, so a
// test keeps that pointer in a local for as long as it touches the window.
class TelaCarteiraQt : public TesteDialogos {
protected:
    // Clears `janela` before the search, so a screen that did not come up leaves it null rather
    // than pointing at the window of an earlier opening. Hidden windows are skipped too: a closed
    // one that Qt has not yet deleted is not mistaken for the new one.
    std::unique_ptr<TelaCarteira> abre(const std::string& arquivo = "") {
        AberturaTelaCarteira a;
        a.cLegenda = "Zurivudovud EDO - Transação Shipay";
        a.cCarteira = "MERCADOPAGO";
        a.cValor = "1.234,56";
        a.cArquivoQrCode = arquivo;
        auto t = abreTelaCarteira(a);
        janela = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == "TELAFLUXOSHIPAY") janela = w;
        if (janela) {
            // The tests send keys to this window, so it is given up to two seconds to become the
            // active one. A timeout is recorded as a failure but does not stop the test.
            EXPECT_TRUE(QTest::qWaitForWindowActive(janela, 2000));
        }
        return t;
    }
    // Qt reports a control as visible only while its parents are visible too, so the answer means
    // something only with the screen up.
    bool visivel(int id) const { return controle(janela, id)->isVisible(); }

    // Not owned; valid until the TelaCarteira returned by abre() is destroyed.
    QWidget* janela = nullptr;
};

TEST_F(TelaCarteiraQt, MostraOPedidoEOQrCode) {
    TempDir d;
    const std::string png = d / "QRCode.png";
    // The picture's content is not compared later; it only has to be a PNG that loads into a
    // non-null pixmap.
    QImage figura(40, 40, QImage::Format_RGB32);
    figura.fill(Qt::black);
    ASSERT_TRUE(figura.save(QString::fromStdString(png), "PNG"));
    // The order matters: the opening with a picture comes first, so the second one, with an empty
    // path, would show a picture carried over from it.
    for (const std::string& arquivo : {png, std::string()}) {
        SCOPED_TRACE(arquivo);
        auto tela = abre(arquivo);
        // abre() looks for the window straight after the call, before any event loop runs, so the
        // screen must already be visible when abreTelaCarteira returns. The test stops here if
        // not, since the checks below dereference the window.
        ASSERT_TRUE(janela) << "shown at once";
        auto* dlg = qobject_cast<QDialog*>(janela);
        // The sale goes on running behind the screen and asks it for presses, so the dialog must
        // not block its caller.
        EXPECT_FALSE(dlg->isModal());
        EXPECT_FALSE(dlg->windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
        EXPECT_EQ(gui::deQt(janela->windowTitle()), "Zurivudovud EDO - Transação Shipay");
        EXPECT_EQ(texto(janela, 5001), "Dados do Pagamento:");
        EXPECT_EQ(texto(janela, 5002), "QR Code:");
        EXPECT_EQ(texto(janela, 4001), "Carteira:");
        EXPECT_EQ(texto(janela, 4003), "Valor:");
        EXPECT_EQ(texto(janela, 4005), "Situação:");
        EXPECT_EQ(texto(janela, 4002), "MERCADOPAGO");
        EXPECT_EQ(texto(janela, 4004), "1.234,56");
        EXPECT_EQ(controle<dialogos::Imagem>(janela, 5000)->origem(), "IMAGEMPADRAO");
        auto* qr = controle<dialogos::Imagem>(janela, 5003);
        EXPECT_EQ(qr->origem(), arquivo);
        EXPECT_EQ(qr->pixmap().isNull(), arquivo.empty()) << "no picture of an earlier payment";
        EXPECT_TRUE(qr->hasScaledContents()) << "stretched to the control";
        // Wallet, amount and status are the values the operator reads: 22 pixels and the heaviest
        // weight, against 16 pixels and bold for the caption checked below.
        for (int id : {4002, 4004, 4006}) {
            EXPECT_EQ(controle(janela, id)->font().pixelSize(), 22) << id;
            EXPECT_EQ(controle(janela, id)->font().weight(), QFont::Black) << id;
        }
        EXPECT_EQ(controle(janela, 4001)->font().pixelSize(), 16);
        EXPECT_TRUE(controle(janela, 4001)->font().bold());
        EXPECT_EQ(texto(janela, 6000), "ENCERRAR -- [F11]");
        EXPECT_EQ(texto(janela, 6001), "Tentar novamente\r\n[F5]");
        EXPECT_EQ(texto(janela, 6002), "Cancelar Venda\r\n[F11]");
        EXPECT_EQ(texto(janela, 6003), "Fechar Venda\r\n[F12]");
        EXPECT_TRUE(visivel(6000));
        // The off-line buttons exist with their captions from the opening on, but stay hidden
        // until mostraOpcoesOffline(true).
        for (int id : {6001, 6002, 6003}) EXPECT_FALSE(visivel(id)) << "hidden until a query fails: " << id;
        EXPECT_TRUE(tela->aberta());
        // QPointer turns null when the widget is deleted, where a raw pointer would dangle. Both
        // ways of closing pass: deleted at once, or hidden and deleted later.
        QPointer<QWidget> p(janela);
        tela.reset();
        EXPECT_TRUE(!p || !p->isVisible()) << "closed with the screen";
    }
}

TEST_F(TelaCarteiraQt, SituacaoColoridaSobrePreto) {
    auto tela = abre();
    const struct {
        const char* texto;
        long cor;
        const char* css;
    } casos[] = {
        {"AGUARDANDO PAGAMENTO...", corcarteira::Amarelo, "rgb(255, 255, 0)"},
        {"CONSULTANDO SHIPAY...", corcarteira::Ciano, "rgb(0, 255, 255)"},
        {"PEDIDO EXPIRADO.", corcarteira::Vermelho, "rgb(255, 0, 0)"},
        {"PAGAMENTO EFETUADO.", corcarteira::Verde, "rgb(0, 255, 0)"},
    };
    // One screen serves all the cases, so a colour or text that was added to the previous one
    // instead of replacing it would be noticed.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        tela->mostraSituacao(c.texto, c.cor);
        EXPECT_EQ(texto(janela, 4006), c.texto);
        const QString css = controle(janela, 4006)->styleSheet();
        // "background-color: " also contains "color: ", but the background is black and none of
        // the four text colours is, so this search cannot be satisfied by the background.
        EXPECT_NE(css.indexOf(QString("color: ") + c.css), -1) << css.toStdString();
        EXPECT_NE(css.indexOf("background-color: rgb(0, 0, 0)"), -1) << css.toStdString();
    }
    tela->legendaEncerrar("ENCERRAR -- [F11]  (3 segundos)");
    EXPECT_EQ(texto(janela, 6000), "ENCERRAR -- [F11]  (3 segundos)");
}

// F11 presses Encerrar; from a failed query on, F5, F11 and F12 press the off-line buttons.
TEST_F(TelaCarteiraQt, BotoesETeclasNosDoisModos) {
    auto tela = abre();
    // The rows run in order on one screen: the normal mode, then the off-line one, then back. F11
    // shows why the mode matters: it gives Encerrar in the first row and Cancelar in the off-line
    // rows, and must give Encerrar again in the last.
    const struct {
        bool offline;
        std::function<void()> faz;
        BotaoCarteira esperado;
    } casos[] = {
        {false, [&] { teclaNaJanela(janela, VK_F11); }, BotaoCarteira::Encerrar},
        {false, [&] { clica(janela, 6000); }, BotaoCarteira::Encerrar},
        {false, [&] { teclaNaJanela(janela, VK_F5); }, BotaoCarteira::Nenhum},
        {false, [&] { teclaNaJanela(janela, VK_F12); }, BotaoCarteira::Nenhum},
        {false, [&] { teclaNaJanela(janela, VK_ESCAPE); }, BotaoCarteira::Nenhum},
        {true, [&] { teclaNaJanela(janela, VK_F5); }, BotaoCarteira::Tentar},
        {true, [&] { teclaNaJanela(janela, VK_F11); }, BotaoCarteira::Cancelar},
        {true, [&] { teclaNaJanela(janela, VK_F12); }, BotaoCarteira::Finalizar},
        {true, [&] { clica(janela, 6001); }, BotaoCarteira::Tentar},
        {true, [&] { clica(janela, 6002); }, BotaoCarteira::Cancelar},
        {true, [&] { clica(janela, 6003); }, BotaoCarteira::Finalizar},
        {false, [&] { teclaNaJanela(janela, VK_F11); }, BotaoCarteira::Encerrar},  // back to Encerrar
    };
    int i = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(i++);
        tela->mostraOpcoesOffline(c.offline);
        // Encerrar and the three off-line buttons exclude each other. Both share F11, so having
        // them up together would leave the key with two meanings.
        EXPECT_EQ(visivel(6000), !c.offline);
        for (int id : {6001, 6002, 6003}) EXPECT_EQ(visivel(id), c.offline);
        c.faz();
        // Reading a press also clears it, hence the second read. For the rows that expect Nenhum,
        // this first read shows that the key was ignored.
        EXPECT_EQ(tela->botaoPressionado(), c.esperado);
        EXPECT_EQ(tela->botaoPressionado(), BotaoCarteira::Nenhum) << "each press is taken once";
    }
    // Esc was pressed in the fifth row. A plain QDialog closes on it, which would end the screen
    // in the middle of a payment.
    EXPECT_TRUE(tela->aberta()) << "Esc does not close it";
}

TEST_F(TelaCarteiraQt, EncerrarDesabilitadoNaoResponde) {
    auto tela = abre();
    // Disabling has to cover the shortcut as well as the mouse. The press is read before Encerrar
    // is enabled again, so one that was merely kept for later would be seen.
    tela->habilitaEncerrar(false);
    teclaNaJanela(janela, VK_F11);
    clica(janela, 6000);
    EXPECT_EQ(tela->botaoPressionado(), BotaoCarteira::Nenhum);
    tela->habilitaEncerrar(true);
    teclaNaJanela(janela, VK_F11);
    EXPECT_EQ(tela->botaoPressionado(), BotaoCarteira::Encerrar);
    // Closing the window from outside leaves the TelaCarteira object alive; aberta() is how the
    // sale finds out that the operator can no longer answer.
    janela->close();
    EXPECT_FALSE(tela->aberta());
}

// One sale in process: the back-end, the Qt screen and the stand-in, with the GUI's own
// waits; the operator watches the screen and ends the final countdown with F11.
class VendaShipayQt : public TesteDialogos {
protected:
    void SetUp() override {
        TesteDialogos::SetUp();
        instalacao::limpa();
        paths::setPrograma(dir.path());
        config::reinicia();
        RECARREGARPARAMETROS();
        instalacao::define("ShipayUrlProducao", shipay.base());
        config::grava("SHIPAY", "Habilitado", "S");
        config::grava("SHIPAY", "AccessKey", config::formaTexto("ak-loja+1'"));
        config::grava("SHIPAY", "SecretKey", config::formaTexto("sk+segredo'/="));
        config::grava("SHIPAY", "ClientID", config::formaTexto("cli-001"));
        config::grava("CNXSRV", "RazaoSocial", config::formaTexto("Padaria"));
        shipay::detail::reinicia();
    }
    void TearDown() override {
        shipay::detail::reinicia();
        config::reinicia();
        instalacao::limpa();
        TesteDialogos::TearDown();
    }
    TempDir dir;
    fakes::ShipayFalso shipay;
};

TEST_F(VendaShipayQt, PagaNaTelaQt) {
    // One answer for each of the two expected queries: the first keeps the sale waiting, the
    // second pays it.
    shipay.consultas({fakes::Consulta::de("pending"), fakes::Consulta::de("approved")});
    std::vector<std::string> situacoes;
    bool viu = false;
    // PROCESSATRANSACAOSHIPAY blocks until the sale ends, so the operator is played by a timer. It
    // fires only because the sale's waits process GUI events. A status shorter than the 20 ms
    // interval may be missed, which is why only the first and last texts are compared.
    QTimer olho;
    olho.setInterval(20);
    QObject::connect(&olho, &QTimer::timeout, [&] {
        // The window is looked up afresh on each tick: the sale opens and destroys it inside the
        // blocking call, so a kept pointer could dangle.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->objectName() != "TELAFLUXOSHIPAY") continue;
            if (!viu) {
                viu = true;
                EXPECT_EQ(texto(w, 4002), "PIX");
                EXPECT_EQ(texto(w, 4004), "25,00");
                EXPECT_FALSE(controle<dialogos::Imagem>(w, 5003)->pixmap().isNull()) << "the order's QR code";
            }
            const std::string s = texto(w, 4006);
            if (situacoes.empty() || situacoes.back() != s) situacoes.push_back(s);
            // The press waits for the countdown caption, not just the paid status, so that it ends
            // the countdown and is not taken while Encerrar still has its plain caption.
            if (s == "PAGAMENTO EFETUADO." && texto(w, 6000).find("segundos") != std::string::npos)
                teclaNaJanela(w, VK_F11);
        }
    });
    olho.start();
    RetornoTransacao r;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(shipay::PROCESSATRANSACAOSHIPAY("99", "2500", r));
    const auto passou = std::chrono::steady_clock::now() - t0;
    olho.stop();
    EXPECT_TRUE(viu);
    EXPECT_EQ(situacoes.front(), "AGUARDANDO PAGAMENTO...");
    EXPECT_EQ(situacoes.back(), "PAGAMENTO EFETUADO.");
    EXPECT_EQ(shipay.requisicoes("GET", "//order/*").size(), 2u);
    // Two queries at two-second intervals take about 4 s, and the full countdown would add 3 s,
    // about 7 s in all. Staying under 5.5 s is possible only if F11 cut the countdown short.
    EXPECT_LT(passou, std::chrono::milliseconds(5500)) << "F11 ended the countdown";
    EXPECT_EQ(retorno::texto(r, retorno::IdPix), "ord-1");
    EXPECT_EQ(retorno::linhas(r, retorno::CupomCliente)[1], "TRANSAÇÃO SHIPAY CONCLUÍDA");
    EXPECT_TRUE(shipay.recusas().empty());
}

}  // namespace
}  // namespace kel::teste
