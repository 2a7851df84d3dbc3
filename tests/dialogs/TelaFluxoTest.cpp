// The transaction-flow screen in Qt, through its plain interface: what it shows, the data
// field and its validation, the ways the operator cancels, the transaction time-out held
// weakly, the keypad, and the QR panel.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "Ambiente.h"
#include "src/common/Util.h"
#include "src/dialogs/TelaFluxo.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

class TelaFluxoTeste : public TesteDialogos {
protected:
    // Opens the screen; the validation records what it was given and answers `aceita`.
    std::unique_ptr<TelaFluxo> abre(bool lLinhaDupla = false) {
        AberturaTelaFluxo a;
        a.cLegenda = "Zurivudovud EDO -- CARTAO DEBITO";
        a.cTitulo = "CARTAO DEBITO";
        a.cValor = "R$ 10,00";
        a.lLinhaDupla = lLinhaDupla;
        a.validacao = [this](const std::string& cDado) {
            validados.push_back(cDado);
            if (aoValidar) aoValidar();
            return aceita;
        };
        auto t = abreTelaFluxo(a);
        janela = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName().startsWith("TELAFLUXOSCOPE")) janela = w;
        // in front: the window the operator's keys go to
        if (janela) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(janela, 2000));
        }
        return t;
    }

    QWidget* janela = nullptr;
    std::vector<std::string> validados;
    std::function<void()> aoValidar;
    bool aceita = true;
};

TEST_F(TelaFluxoTeste, AbreComOTituloOValorEAsLinhas) {
    const struct {
        bool duasLinhas;
        const char* modelo;
    } casos[] = {{false, "TELAFLUXOSCOPE"}, {true, "TELAFLUXOSCOPE2"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        auto tela = abre(c.duasLinhas);
        ASSERT_TRUE(janela) << "shown at once";
        EXPECT_EQ(janela->objectName().toStdString(), c.modelo);
        EXPECT_FALSE(qobject_cast<QDialog*>(janela)->isModal());
        EXPECT_EQ(gui::deQt(janela->windowTitle()), "Zurivudovud EDO -- CARTAO DEBITO");
        EXPECT_EQ(texto(janela, 4009), "CARTAO DEBITO");
        EXPECT_EQ(texto(janela, 4002), "R$ 10,00");
        EXPECT_EQ(texto(janela, 4004), "");
        EXPECT_EQ(controle<dialogos::Imagem>(janela, 4014)->origem(), "IMAGEMPADRAO");
        for (int id : {5001, 5002}) {
            QWidget* l = controle(janela, id);
            EXPECT_EQ(l->font().pixelSize(), 22);
            EXPECT_EQ(l->font().weight(), QFont::Black);
            EXPECT_NE(l->styleSheet().indexOf("rgb(255, 0, 0)"), -1) << "red";
            EXPECT_NE(l->styleSheet().indexOf("background-color: rgb(255, 255, 255)"), -1) << "on white";
        }
        EXPECT_EQ(controle(janela, 4001)->font().pixelSize(), 16);
        if (c.duasLinhas) {
            EXPECT_FALSE(controle(janela, 4005)->isVisible()) << "the second data field stays hidden";
            EXPECT_EQ(controle<QLabel>(janela, 5001)->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        }
        tela->mostraLinha1("PIX\r\nAGUARDANDO PAGAMENTO");
        tela->mostraLinha2("DIGITE A SENHA");
        EXPECT_EQ(texto(janela, 5001), "PIX\r\nAGUARDANDO PAGAMENTO");
        EXPECT_EQ(texto(janela, 5002), "DIGITE A SENHA");
        QPointer<QWidget> p(janela);
        tela.reset();
        EXPECT_TRUE(!p || !p->isVisible()) << "closed with the screen";
    }
}

TEST_F(TelaFluxoTeste, DadoEmMaiusculasParaAValidacao) {
    auto tela = abre();
    tela->pedeDado();
    EXPECT_TRUE(controle(janela, 4004)->hasFocus());
    // refused: the operator stays in the field with what was typed
    aceita = false;
    digita(janela, 4004, "12a");
    tecla(controle(janela, 4004), VK_RETURN);
    ASSERT_EQ(validados.size(), 1u);
    EXPECT_EQ(validados[0], PadR("12A", 60)) << "letters typed in capitals, the field's 60 characters";
    EXPECT_EQ(texto(janela, 4004), "12A");
    EXPECT_TRUE(controle(janela, 4004)->hasFocus());
    // the validation empties the field itself
    aceita = true;
    aoValidar = [&] { tela->limpaDado(); };
    tecla(controle(janela, 4004), VK_RETURN);
    ASSERT_EQ(validados.size(), 2u);
    EXPECT_EQ(validados[1], PadR("12A", 60));
    EXPECT_EQ(texto(janela, 4004), "") << "emptied";
    EXPECT_FALSE(tela->cancelamentoPedido());
}

TEST_F(TelaFluxoTeste, CancelamentoPeloOperadorOuPeloTempo) {
    const struct {
        const char* nome;
        std::function<void(QWidget*, TelaFluxo&)> faz;
    } casos[] = {
        {"F11", [](QWidget* w, TelaFluxo&) { teclaNaJanela(w, VK_F11); }},
        {"botão ENCERRAR", [](QWidget* w, TelaFluxo&) { clica(w, 6002); }},
        {"janela fechada", [](QWidget* w, TelaFluxo&) { w->close(); }},
        {"tempo esgotado", [](QWidget*, TelaFluxo& t) {
             t.registraTempo();
             disparaTempo();
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto tela = abre();
        EXPECT_FALSE(tela->cancelamentoPedido());
        teclaNaJanela(janela, VK_F12);  // no QR panel: nothing
        EXPECT_FALSE(tela->cancelamentoPedido());
        c.faz(janela, *tela);
        EXPECT_TRUE(tela->cancelamentoPedido());
        EXPECT_TRUE(validados.empty()) << "cancel runs no validation";
    }
}

TEST_F(TelaFluxoTeste, TempoDepoisDeFechadaNadaFaz) {
    auto tela = abre();
    tela->registraTempo();
    tela.reset();
    disparaTempo();  // ASan would see a call into the closed screen
    SUCCEED();
}

// What runs from the keypad button (its validation, a box) may take the time-out for itself;
// afterwards the screen has it back.
TEST_F(TelaFluxoTeste, TecladoDevolveOTempoATela) {
    auto tela = abre();
    tela->registraTempo();
    bool viuTeclado = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == "TECLADONUMERICO") {
                viuTeclado = true;
                SETACAOTEMPOTERMINARTRANSACAO([] {});
                for (int id : {4007, 4008}) clica(w, id);
                clica(w, 4011);
            }
    });
    clica(janela, 6001);
    EXPECT_TRUE(viuTeclado);
    ASSERT_EQ(validados.size(), 1u) << "OK on the keypad confirms the field";
    EXPECT_EQ(Trim(validados[0]), "12");
    EXPECT_FALSE(tela->cancelamentoPedido());
    disparaTempo();
    EXPECT_TRUE(tela->cancelamentoPedido());
}

TEST_F(TelaFluxoTeste, PainelDoQrCode) {
    TempDir d;
    const std::string png = d / "QRCode.png";
    QImage figura(60, 60, QImage::Format_RGB32);
    figura.fill(Qt::black);
    ASSERT_TRUE(figura.save(QString::fromStdString(png), "PNG"));
    const struct {
        const char* nome;
        std::string arquivo;
        std::function<void(QWidget*)> paga;
    } casos[] = {
        {"F12 com figura", png, [](QWidget* w) { teclaNaJanela(w, VK_F12); }},
        {"botão sem figura", "", [](QWidget* w) { QTest::mouseClick(w->findChild<QWidget*>("QRCode"), Qt::LeftButton); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto tela = abre();
        const int largura = janela->width();
        const QRect grupo = controle(janela, 4009)->geometry();
        tela->mostraQrCode(c.arquivo);
        EXPECT_EQ(janela->width(), largura + 220);
        auto* img = janela->findChild<dialogos::Imagem*>("ImagemQRCode");
        auto* botao = janela->findChild<dialogos::Botao*>("QRCode");
        ASSERT_TRUE(img && botao);
        // beside the group box, the picture ending at its bottom and the button under it
        const int x = grupo.x() + grupo.width() + 20, fundo = grupo.y() + grupo.height();
        EXPECT_EQ(img->geometry(), QRect(x, fundo - 200, 200, 200));
        EXPECT_EQ(botao->geometry(), QRect(x, fundo + 25, 200, 45));
        EXPECT_EQ(botao->texto(), "Pagto. confirmado -- [F12]");
        EXPECT_EQ(img->origem(), c.arquivo);
        EXPECT_EQ(img->pixmap().isNull(), c.arquivo.empty()) << "no picture of an earlier payment";
        EXPECT_FALSE(tela->qrCodePago());
        c.paga(janela);
        EXPECT_TRUE(tela->qrCodePago());
        EXPECT_FALSE(tela->cancelamentoPedido());
        tela->escondeQrCode();
        EXPECT_EQ(janela->findChild<QWidget*>("ImagemQRCode"), nullptr);
        EXPECT_EQ(janela->findChild<QWidget*>("QRCode"), nullptr);
        EXPECT_EQ(janela->width(), largura);
        teclaNaJanela(janela, VK_F12);  // the panel is gone: F12 does nothing
    }
}

}  // namespace
}  // namespace kel::teste
