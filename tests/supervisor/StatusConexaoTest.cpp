// The status window: template controls, placement, topmost, the close box that does
// nothing, and a picture of it after five failed attempts.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>

#include "SupervisorFixture.h"

using namespace kel;
using kel::teste::Supervisor;

namespace {

class Status : public Supervisor {};

TEST_F(Status, ControlesDoModeloCantoInferiorDireitoENoTopo) {
    app::criaJanela();
    JanelaStatus h = JANELASTATUSATUAL();
    ASSERT_TRUE(h.aberta());
    QWidget* j = teste::janelaStatus();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(gui::deQt(j->windowTitle()), "Zurivudovud EDO");
    EXPECT_TRUE(j->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(j->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(j->windowFlags() & Qt::WindowCloseButtonHint);
    const QRect livre = j->screen()->availableGeometry();
    EXPECT_EQ(j->frameGeometry().bottomRight(), livre.bottomRight());

    auto* msg = j->findChild<QLabel*>(QString::number(ID_STATUS_MENSAGEM));
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(msg->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(msg->font().bold());
    EXPECT_EQ(teste::textoBotao(ID_STATUS_RECONECTAR), "Tentar novamente");
    EXPECT_EQ(teste::textoBotao(ID_STATUS_SAIR), "Sair");
    EXPECT_FALSE(teste::botaoStatus(ID_STATUS_SAIR)->icon().isNull());
    EXPECT_FALSE(teste::botaoVisivel(ID_STATUS_RECONECTAR));
    EXPECT_FALSE(teste::botaoVisivel(ID_STATUS_SAIR));
    // the buttons keep the template's order: retry on the left, exit on the right
    EXPECT_LT(teste::botaoStatus(ID_STATUS_RECONECTAR)->geometry().right(),
              teste::botaoStatus(ID_STATUS_SAIR)->geometry().left());

    h.setTexto("linha 1\r\nlinha 2");
    EXPECT_EQ(h.texto(), "linha 1\r\nlinha 2");
    EXPECT_EQ(msg->text(), QString("linha 1\nlinha 2"));

    // the template's exit ends the program
    h.mostraBotoes(true);
    teste::clica(ID_STATUS_SAIR);
    EXPECT_EQ(oWindow(), nullptr);

    j->close();  // only the buttons leave it
    EXPECT_TRUE(h.aberta());
    EXPECT_TRUE(j->isVisible());
    h.fecha();
    EXPECT_FALSE(h.aberta());
    EXPECT_TRUE(teste::janelasStatus().empty());
    h.setTexto("depois");  // a closed window's handle does nothing
    EXPECT_EQ(h.texto(), "");
}

TEST_F(Status, FotoDepoisDeCincoFalhas) {
    lojaConfigurada();
    erroScope = 65280;
    ganchosSupervisor().pegaMensagemErroScope = [](int) { return std::string("Servidor Scope fora do ar"); };
    bool salvo = false;
    naEspera = [&](std::size_t) {
        if (salvo || !TENTATIVASCONEXAOESGOTADAS()) return;
        QWidget* j = teste::janelaStatus();
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(teste::textoStatus(),
                  "Sem Conexão Servidor Tef.\r\n65280 - Servidor Scope fora do ar\r\nEntrar em contato com suporte técnico");
        const QPixmap foto = j->grab();
        const char* bin = std::getenv("KEL_BINARY_DIR");
        const std::string arquivo = std::string(bin ? bin : ".") + "/tests/supervisor/status_cinco_falhas.png";
        salvo = foto.save(QString::fromStdString(arquivo), "PNG");
        EXPECT_TRUE(salvo) << arquivo;
        // the text is drawn: red pixels on the white message area
        const QImage img = foto.toImage();
        bool vermelho = false;
        for (int y = 0; y < img.height() && !vermelho; ++y)
            for (int x = 0; x < img.width() && !vermelho; ++x) vermelho = img.pixelColor(x, y) == QColor(255, 0, 0);
        EXPECT_TRUE(vermelho);
        ENCERRAAPLICACAO();
    };
    inicia();
    EXPECT_TRUE(salvo);
}

}  // namespace
