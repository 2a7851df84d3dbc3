// The report pages painted by Qt, offscreen: the printed sales query over a fixture
// `control`, printed from its preview to a PDF printer and read back with poppler's tools
// (and turned into PNG pictures under the build folder's "capturas" with pdftoppm); a
// report of several pages repeats its header and page number; the receipt on its narrow
// page printed at once; a print dialog left prints nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dialogs/Ambiente.h"
#include "platform/gui/PonteQt.h"
#include "platform/gui/Roteiro.h"
#include "platform/report/QVFastReport.h"
#include "platform/report/SaidaRelatorioQt.h"
#include "sales_rows/VendasFixture.h"
#include "src/common/Relogio.h"
#include "src/dialogs/ControlesTeste.h"
#include "src/dialogs/ImpressaoVendas.h"

namespace kel::teste {
namespace {

const Data kDia{2024, 3, 6};

std::string roda(const std::string& cmd) {
    std::string r;
    FILE* f = popen(cmd.c_str(), "r");
    // Returns what the command wrote to its standard output. The exit status is not looked at, so
    // a tool that is not installed shows up as empty text, and the checks on that text then fail.
    if (!f) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.append(buf, n);
    pclose(f);
    return r;
}

std::string capturas() {
    const char* b = std::getenv("KEL_BINARY_DIR");
    QDir d(QString::fromLocal8Bit(b ? b : "."));
    // pdftoppm does not create folders, so the folder must exist before a picture is written.
    // mkpath also succeeds when it is already there.
    d.mkpath(QStringLiteral("capturas"));
    return d.filePath(QStringLiteral("capturas")).toStdString();
}

int conta(const std::string& t, const std::string& s) {
    int n = 0;
    // Moves on by one character, not by the length of the text found, so overlapping matches would
    // count separately.
    for (std::size_t i = t.find(s); i != std::string::npos; i = t.find(s, i + 1)) ++n;
    return n;
}

std::string textoPdf(const std::string& arq) {
    // The tool writes UTF-8, while the texts in the tests are in the program's own encoding. Going
    // through QString converts it, so that words such as "Página" compare equal.
    return gui::deQt(QString::fromUtf8(roda("pdftotext -layout '" + arq + "' -").c_str()));
}

int paginasPdf(const std::string& arq) {
    const std::string info = roda("pdfinfo '" + arq + "'");
    const std::size_t pos = info.find("Pages:");
    // The 6 is the length of "Pages:", and atoi skips the blanks after it. A file that cannot be
    // read gives -1, which no expected count equals.
    return pos == std::string::npos ? -1 : std::atoi(info.c_str() + pos + 6);
}

class RelatorioQt : public VendasFixture {
protected:
    void TearDown() override {
        // The report is released before the base fixture is torn down, also when a test stopped
        // before doing it itself.
        if (existeObjetoFastReport()) PEGAOBJETOFASTREPORT().finaliza();
        VendasFixture::TearDown();
    }
    // A Qt output whose printer is a PDF file; `aceita` false: the operator left the dialog.
    Restaura saidaEmPdf(const std::string& arquivo, bool aceita = true) {
        return relatorio::trocaSaidaRelatorio(std::make_shared<relatorio::qt::SaidaQt>(
            [this, arquivo, aceita](QPrinter& p, bool dialogo) {
                dialogos.push_back(dialogo);
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(QString::fromStdString(arquivo));
                return aceita;
            }));
    }
    std::vector<bool> dialogos;  // the print dialog asked for, per print
    Restaura relogio_ = relogio::trocaAgora([] { return DataHora{Data{2024, 3, 7}, 9, 0, 0, 0}; });
    dialogos::teste::Vigia vigia{20000};
};

// The preview: its pages shown, then print pressed (when asked) and the window closed.
gui::Passo naVisualizacao(bool imprime, int* paginas = nullptr) {
    gui::Passo p = gui::dialogo("Consulta de Vendas", [imprime, paginas](QWidget* w) {
        // Pages are counted as child widgets whose object name starts with "pagina", and before
        // the button is pressed. The pointer is written to later, when the window opens, so the
        // caller's variable must still exist then.
        if (paginas) *paginas = static_cast<int>(w->findChildren<QWidget*>(QRegularExpression("^pagina")).size());
        if (imprime) dialogos::teste::clica(w, 1);
    });
    // The button that ends the step once the function above has run. Without it the preview would
    // stay open and the print call would not return.
    p.botao = "Fechar";
    return p;
}

TEST_F(RelatorioQt, ConsultaImpressaDaVisualizacao) {
    config::grava("CNXSRV", "Fantasia", "LOJA EXEMPLO");
    grava({kDia, "090000", "000101", 50.00, "VISA", 1001, "C", "CIELO", " ", "777001"});
    grava({kDia, "123015", "000102", 1234.56, "MASTERCARD", 1002, "D", "REDECARD", "C", "777002"});
    grava({kDia, "184500", "000103", 10.00, "PIX", 0, " ", "SHIPAY", " ", "", "pedido-42"});
    const std::string arq = dir / "consulta.pdf";
    Restaura s = saidaEmPdf(arq);
    gui::Roteiro r;
    int paginas = 0;
    // The step is registered before the call below, which returns only once the preview is closed,
    // so nothing after it could press the buttons.
    r.espera(naVisualizacao(true, &paginas));
    EXPECT_TRUE(IMPRIMEDADOSBROWSE(carrega(kDia), kDia));
    EXPECT_TRUE(r.aguarda(3000));
    // Failures met inside the window are gathered by the script, so they have to be turned into
    // test failures here.
    for (const auto& f : r.falhas()) ADD_FAILURE() << f;
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(dialogos, std::vector<bool>{true}) << "printed through the print dialog";
    EXPECT_EQ(paginasPdf(arq), 1);
    const std::string texto = textoPdf(arq);
    // The text is searched anywhere in the extracted page, so this checks that Qt painted it, not
    // where. 60,00 is the sum of the two authorised sales, 50,00 and 10,00.
    for (const char* t : {"LOJA EXEMPLO", "Emitido em 07/03/2024", "Consulta de Vendas - Data: 06/03/2024",
                          "Página: 1 de 1", "Hora", "Número Controle", "Valor", "Bandeira", "NSU",
                          "Tipo de Cartão", "Rede", "Status", "18:45:00", "000102", "1.234,56", "MASTERCARD",
                          "1002", "Débito", "REDECARD", "CANCELADO", "AUTORIZADO", "Total de Vendas", "60,00",
                          "Total de Cancelamentos"})
        EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
    // The picture is for looking at; nothing is checked on it.
    roda("pdftoppm -png -r 80 '" + arq + "' '" + capturas() + "/relatorio_consulta'");
}

TEST_F(RelatorioQt, VisualizacaoFechadaOuDialogoDeixadoNaoImprime) {
    grava({kDia, "090000", "000101", 50.00});
    const std::string arq = dir / "nada.pdf";
    {
        // Each block has its own output, put back at its end, so that the second can answer
        // differently without the first one's being in the way.
        Restaura s = saidaEmPdf(arq);
        gui::Roteiro r;
        r.espera(naVisualizacao(false));
        EXPECT_FALSE(IMPRIMEDADOSBROWSE(carrega(kDia), kDia));
        EXPECT_TRUE(r.aguarda(3000));
        // Closing the preview must not even ask for the print dialog.
        EXPECT_TRUE(dialogos.empty());
    }
    {
        Restaura s = saidaEmPdf(arq, false);
        gui::Roteiro r;
        r.espera(naVisualizacao(true));
        EXPECT_FALSE(IMPRIMEDADOSBROWSE(carrega(kDia), kDia));
        EXPECT_TRUE(r.aguarda(3000));
        // The dialog was asked for once and left. The first block added nothing to the list, so
        // the one entry belongs to this block.
        EXPECT_EQ(dialogos.size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(arq)) << "nothing was printed";
}

TEST_F(RelatorioQt, VariasPaginasRepetemCabecalhoENumero) {
    for (int i = 0; i < 150; ++i) {
        // One sale per second from 10:00:00 to 10:02:29, so that the order by time is certain,
        // with control numbers from C0000 to C0149.
        std::string hora = "10", controle = "C";
        hora += StrZero(i / 60, 2) + StrZero(i % 60, 2);
        controle += StrZero(i, 4);
        grava({kDia, hora, controle, 1.0});
    }
    QVFastReport& o = INICIARRELATORIOFAST("Consulta de Vendas");
    o.addArray("aVendas", carrega(kDia), kCamposConsultaVendas);
    o.loadFromResource("RELATORIOCONSULTAVENDAS");
    o.addVariavel("Sistema", "cDataVendas", Valor("06/03/2024"));
    o.addVariavel("Sistema", "cNomeEmpresa", Valor("LOJA"));
    o.addVariavel("Sistema", "cTotalVendas", Valor(Transform(150.0, "@e 999,999,999.99")));
    o.addVariavel("Sistema", "cTotalCancelamentos", Valor(Transform(0.0, "@e 999,999,999.99")));
    const std::string arq = dir / "varias.pdf";
    // No printer function is given, since the export names its file itself and there is no dialog
    // to answer.
    Restaura s = relatorio::trocaSaidaRelatorio(std::make_shared<relatorio::qt::SaidaQt>());
    ASSERT_TRUE(EXPORTARELATORIOFASTPARAPDF(o, arq));
    const int n = static_cast<int>(o.documento().paginas.size());
    // The 150 rows fill two pages of 64 and leave 22 for a third, which also has room for the
    // totals.
    ASSERT_EQ(n, 3);
    EXPECT_EQ(paginasPdf(arq), n);
    const std::string texto = textoPdf(arq);
    EXPECT_EQ(conta(texto, "Consulta de Vendas - Data: 06/03/2024"), n);
    EXPECT_EQ(conta(texto, "Número Controle"), n);
    EXPECT_EQ(conta(texto, "Emitido em 07/03/2024"), n);
    // Each page number must appear exactly once, which a header repeated with the same number
    // would not pass.
    for (int p = 1; p <= n; ++p)
        EXPECT_EQ(conta(texto, "Página: " + std::to_string(p) + " de " + std::to_string(n)), 1) << p;
    EXPECT_EQ(conta(texto, "Total de Vendas"), 1);
    EXPECT_NE(texto.find("150,00"), std::string::npos);
    // The latest sale opens the first page and the earliest closes the last, so finding both shows
    // that no end of the list was cut.
    EXPECT_NE(texto.find("C0149"), std::string::npos);
    EXPECT_NE(texto.find("C0000"), std::string::npos);
    roda("pdftoppm -png -r 50 '" + arq + "' '" + capturas() + "/relatorio_varias'");
}

TEST_F(RelatorioQt, ComprovanteImpressoDiretoNaPaginaEstreita) {
    const std::string arq = dir / "comprovante.pdf";
    Restaura s = saidaEmPdf(arq);
    QVFastReport& o = INICIARRELATORIOFAST("Comprovante");
    Lista l;
    // Includes an empty line and a line in quotation marks, to check that such texts do not stop
    // the printing.
    for (const char* t : {"        LOJA EXEMPLO", "CNPJ: 00.000.000/0001-00", "", "VENDA CREDITO A VISTA",
                          "VALOR APROVADO: R$ 12,34", "\"TRANSACAO AUTORIZADA\""})
        l.emplace_back(Lista{Valor(std::string(t))});
    o.addArray("aLinhas", l, "linha,C");
    o.loadFromResource("COMPROVANTE");
    o.finalizaVariaveis();
    ASSERT_TRUE(o.imprimeDireto());
    o.finaliza();
    EXPECT_EQ(dialogos, std::vector<bool>{false}) << "no print dialog";
    const std::string info = roda("pdfinfo '" + arq + "'");
    // PDF sizes are in points of 1/72 inch: 80 / 25.4 * 72 = 226.8 and 297 / 25.4 * 72 = 841.9,
    // rounded to 227 and 842.
    EXPECT_NE(info.find("227 x 842 pts"), std::string::npos) << "80 x 297 mm\n" << info;
    const std::string texto = textoPdf(arq);
    for (const char* t : {"LOJA EXEMPLO", "VALOR APROVADO: R$ 12,34", "VENDA CREDITO A VISTA"})
        EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
    const std::string fontes = roda("pdffonts '" + arq + "'");
    // The PDF names the font really used, which can be a substitute for the one asked for. The
    // receipt's columns need a monospaced one, and the check accepts any with "Mono" in its name.
    EXPECT_NE(fontes.find("Mono"), std::string::npos) << fontes;
    roda("pdftoppm -png -r 100 '" + arq + "' '" + capturas() + "/relatorio_comprovante'");
}

}  // namespace
}  // namespace kel::teste
