// Balance display and receipt, yes/no, logo, clipboard, folder picker, wait box, grids.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <stdexcept>

#include "Ambiente.h"
#include "src/common/Hash.h"
#include "src/common/Util.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

using gui::dialogo;

class FerramentasTeste : public TesteDialogos {};

TEST_F(FerramentasTeste, CupomDaConsultaDeSaldo) {
    ganchosDialogos().pegaUltimaMensagemConfirmacao = [] { return "SALDO DISPONIVEL R$ 10,00"; };
    Mapa r;
    r.set("Bandeira", "VISA");
    EXPECT_EQ(MONTACUPOMCONSULTA(r), (std::vector<std::string>{"\r\n", " CONSULTA SALDO - VISA \r\n", "\r\n",
                                                               " SALDO DISPONIVEL R$ 10,00 \r\n", "\r\n"}));
}

TEST_F(FerramentasTeste, MostraSaldoSoFechaNoOk) {
    int outra = 0;
    SETACAOTEMPOTERMINARTRANSACAO([&] { ++outra; });
    gui::Roteiro r;
    r.espera(dialogo("Consulta Saldo", [&](QWidget* w) {
        EXPECT_EQ(texto(w, 4001), "SALDO\r\nR$ 10,00");
        teclaNaJanela(w, VK_ESCAPE);
        disparaTempo();
        EXPECT_EQ(outra, 1);
        ASSERT_TRUE(w->isVisible()) << "neither Esc nor the time-out closes it";
        clica(w, 6001);
    }));
    MOSTRASALDO("SALDO\r\nR$ 10,00");
    confere(r);
}

TEST_F(FerramentasTeste, SimOuNaoComTituloAtencao) {
    for (const auto& [botao, esperado] : {std::pair{"Sim", true}, std::pair{"Não", false}}) {
        gui::Roteiro r;
        r.espera(gui::caixa("Atenção!", "Confirma a operação?", botao));
        EXPECT_EQ(MENSAGEMYESNO("Confirma a operação?"), esperado);
        confere(r);
    }
}

// The current folder is where the logo is looked for.
class ComPastaAtual {
public:
    explicit ComPastaAtual(const std::string& d) : antes_(std::filesystem::current_path()) {
        std::filesystem::current_path(d);
    }
    ~ComPastaAtual() { std::filesystem::current_path(antes_); }

private:
    std::filesystem::path antes_;
};

TEST_F(FerramentasTeste, LogoSoComODigestoEsperado) {
    TempDir d;
    ComPastaAtual pasta(d.path());
    dialogos::Dialogo dlg("TELAFLUXOSCOPE");
    EXPECT_EQ(DEFINEIMAGEM(4014, &dlg)->origem(), "IMAGEMPADRAO") << "no file";

    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(d / "logo.jpg"), "JPG"));
    const std::string md5 = md5ArquivoHex(d / "logo.jpg");
    EXPECT_TRUE(IMAGEMVALIDA(md5));
    EXPECT_FALSE(IMAGEMVALIDA(""));
    EXPECT_FALSE(IMAGEMVALIDA("0123456789abcdef0123456789abcdef"));

    EXPECT_EQ(DEFINEIMAGEM(4014, &dlg)->origem(), "IMAGEMPADRAO") << "nothing sets the expected digest";
    ganchosDialogos().pegaMd5Imagem = [] { return std::string("0123456789abcdef0123456789abcdef"); };
    EXPECT_EQ(DEFINEIMAGEM(4014, &dlg)->origem(), "IMAGEMPADRAO") << "digest mismatch";
    ganchosDialogos().pegaMd5Imagem = [md5] { return md5; };
    auto* logo = DEFINEIMAGEM(4014, &dlg);
    EXPECT_EQ(std::filesystem::path(logo->origem()).filename(), "logo.jpg");
    EXPECT_TRUE(logo->hasScaledContents());
}

TEST_F(FerramentasTeste, AreaDeTransferenciaRecebeOTextoAparado) {
    COPIAPARACLIPBOARD("  ID-123  ");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "ID-123");
}

TEST_F(FerramentasTeste, PastaEscolhidaPreenchidaA100ECanceladaIntacta) {
    std::string pasta = PadR("/antiga", 100);
    dialogos::Dialogo dlg("PEDESENHA");
    auto* campo = dlg.entrada(4001);
    campo->liga(&pasta);
    std::optional<std::string> resposta = "/dados/req";
    std::string visto;
    ganchosDialogos().escolhePasta = [&](const std::string& t, const std::string& desc, const std::string& ini) {
        visto = t + "|" + desc + "|" + ini;
        return resposta;
    };
    PESQUISAPASTA(pasta, campo, "Pasta de requisição");
    EXPECT_EQ(visto, "Selecione a Pasta|Pasta de requisição|/antiga");
    EXPECT_EQ(pasta, PadR("/dados/req", 100));
    EXPECT_EQ(campo->text().toStdString(), "/dados/req");

    resposta.reset();
    campo->setText(QStringLiteral("rabisco"));
    PESQUISAPASTA(pasta, campo, "");
    EXPECT_EQ(pasta, PadR("/dados/req", 100));
    EXPECT_EQ(campo->text().toStdString(), "/dados/req") << "refreshed even when cancelled";

    resposta = "/" + std::string(120, 'x');
    PESQUISAPASTA(pasta, nullptr, "");
    EXPECT_EQ(pasta, *resposta) << "a longer folder is kept whole";
}

TEST_F(FerramentasTeste, CaixaDeAvisoRodaAAcaoUmaVezENaoFechaDeOutroJeito) {
    int vezes = 0;
    const int r = EXECUTACOMAVISO({"  Gerando Relatório...  ", "Aguarde"}, [&] {
        ++vezes;
        QDialog* caixa = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "CaixaEspera" && w->isVisible()) caixa = qobject_cast<QDialog*>(w);
        EXPECT_TRUE(caixa);
        if (!caixa) return -1;
        EXPECT_EQ(texto(caixa, 1), PadC("Gerando Relatório...", 50));
        EXPECT_EQ(texto(caixa, 2), PadC("Aguarde", 50));
        tecla(caixa, VK_ESCAPE);
        caixa->close();
        caixa->reject();
        EXPECT_TRUE(caixa->isVisible());
        return 7;
    });
    EXPECT_EQ(r, 7);
    EXPECT_EQ(vezes, 1);
    EXPECT_THROW(EXECUTACOMAVISO({"x"}, []() -> int { throw std::runtime_error("falhou"); }), std::runtime_error);
}

TEST_F(FerramentasTeste, GradeZebraSelecaoEMarcacao) {
    Lista linhas{Lista{" ", "A", Valor(0.0, 2)}, Lista{" ", "B", Valor(1.5, 2)}, Lista{" ", "C", Valor(2.0, 2)}};
    dialogos::Grade g;
    g.adicionaColuna(1, "Marca", 50);
    g.adicionaColuna(2, "Nome", 100);
    g.adicionaColuna(3, "Valor", 80, dialogos::Alinhamento::Direita);
    g.setArray(&linhas);

    XBROWSECONFIG(&g);
    EXPECT_EQ(g.coresDaLinha(1), (dialogos::Cores{dialogos::PRETO, dialogos::BRANCO}));
    EXPECT_EQ(g.coresDaLinha(2), (dialogos::Cores{dialogos::PRETO, dialogos::BRANCO}));
    EXPECT_EQ(g.coresDaCelula(1, true), (dialogos::Cores{dialogos::BRANCO, dialogos::Cor{30, 144, 255}}))
        << "selection without the focus";
    EXPECT_EQ(g.textoCelula(1, 3), "") << "zeros hidden";
    EXPECT_EQ(g.textoCelula(2, 3), "1.50");
    XBROWSECONFIG(&g, true, true);
    EXPECT_EQ(g.textoCelula(1, 3), "0.00");
    EXPECT_TRUE(g.rodape());

    CONFIGURAXBROWSEDEARRAY(&g);
    EXPECT_FALSE(g.rodape());
    EXPECT_EQ(g.coresDaLinha(1).second, (dialogos::Cor{189, 211, 253}));
    EXPECT_EQ(g.coresDaLinha(2).second, (dialogos::Cor{224, 236, 255}));
    EXPECT_EQ(g.coresDaLinha(3).second, (dialogos::Cor{189, 211, 253}));
    g.coresDaLinha(4);
    EXPECT_EQ(APLICAZEBRADONALINHAXBROWSEDEARRAY(&g, dialogos::VERMELHO),
              (dialogos::Cores{dialogos::VERMELHO, dialogos::Cor{224, 236, 255}}));

    MARCADESMARCAITEMBROWSE(&g);
    EXPECT_EQ(linhas[0].lista()[0].texto(), "*");
    EXPECT_EQ(g.linhaAtual(), 2);
    MARCADESMARCAITEMBROWSE(&g);
    MARCADESMARCAITEMBROWSE(&g);
    EXPECT_EQ(g.linhaAtual(), 3) << "the last row stays";
    MARCADESMARCAITEMBROWSE(&g);
    EXPECT_EQ(linhas[2].lista()[0].texto(), " ");
    g.setLinhaAtual(1);
    MARCADESMARCAITEMBROWSE(&g);
    EXPECT_EQ(linhas[0].lista()[0].texto(), " ");
    EXPECT_EQ(linhas[1].lista()[0].texto(), "*");
}

TEST(VigiaDoTeste, FechaODialogoQueNinguemFechou) {
    // the scripted operator answers, but never closes the dialog: the watchdog ends it
    Vigia v(200);
    gui::Roteiro r;
    r.espera(dialogo("Zurivudovud EDO -- Teste", [](QWidget*) {}));
    EXPECT_EQ(PEGAVALOR("Teste"), 0);
    EXPECT_TRUE(v.disparou());
    EXPECT_TRUE(r.aguarda(1000));
}

}  // namespace
}  // namespace kel::teste
