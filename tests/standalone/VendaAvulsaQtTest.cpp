// The stand-alone screens in Qt, offscreen, driven through their controls: the reversal
// confirmation (values shown, confirm by button or F8, exit by button, F11 or the time-out)
// and the stand-alone menu (buttons, both rows of digit keys, F11, the time-out); and a
// receipt printed at once to a PDF printer, read back with poppler's tools (and turned into
// a PNG picture under the build folder's "capturas").
#include <QDir>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "dialogs/Ambiente.h"
#include "platform/gui/PonteQt.h"
#include "platform/report/QVFastReport.h"
#include "platform/report/SaidaRelatorioQt.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/dialogs/DialogosAvulsa.h"
#include "src/dialogs/Teclas.h"
#include "src/pdv/VendaAvulsa.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

using gui::dialogo;

// Opens the stand-alone dialogs offscreen, acts on them as an operator would and checks the value
// each call returns; the last test prints a receipt to PDF and reads it back. A dialog call blocks
// until its window closes, so the action is registered in a script beforehand and runs once the
// window is up. The fixture gives each test its own program folder, from which the configuration
// and parameters are reloaded. Commands for the PDF tools go through this helper, which returns
// their standard output.
std::string roda(const std::string& cmd) {
    std::string r;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.append(buf, n);
    pclose(f);
    return r;
}

// mkpath also succeeds if the folder is already there, so repeated runs can call this freely.
std::string capturas() {
    const char* b = std::getenv("KEL_BINARY_DIR");
    QDir d(QString::fromLocal8Bit(b ? b : "."));
    d.mkpath(QStringLiteral("capturas"));
    return d.filePath(QStringLiteral("capturas")).toStdString();
}

// Dialog tests with a private program folder, which also holds the settings that the receipt test
// writes.
class AvulsaQt : public TesteDialogos {
protected:
    void SetUp() override {
        TesteDialogos::SetUp();
        instalacao::limpa();
        // The program folder has to be set before the configuration is reset and the parameters
        // are read again, or they would come from the folder used before.
        paths::setPrograma(pasta.path());
        config::reinicia();
        RECARREGARPARAMETROS();
    }
    void TearDown() override {
        // The report object outlives a single print, so it is closed here, before the dialog
        // environment is torn down.
        if (existeObjetoFastReport()) PEGAOBJETOFASTREPORT().finaliza();
        config::reinicia();
        TesteDialogos::TearDown();
    }
    TempDir pasta;
};

// Five ways out of the reversal dialog: button 6001 and F8 confirm, while button 6002, F11 and the
// time-out all count as a refusal.
TEST_F(AvulsaQt, ConfirmacaoDoEstorno) {
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> acao;
        bool confirma;
    } casos[] = {
        {"confirmar", [](QWidget* w) { clica(w, 6001); }, true},
        {"F8", [](QWidget* w) { teclaNaJanela(w, VK_F8); }, true},
        {"encerrar", [](QWidget* w) { clica(w, 6002); }, false},
        {"F11", [](QWidget* w) { teclaNaJanela(w, VK_F11); }, false},
        {"tempo", [](QWidget*) { disparaTempo(); }, false},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new script per case, so a dialog left over from one case cannot satisfy the next.
        gui::Roteiro r;
        std::vector<std::string> vistos;
        r.espera(dialogo("Zurivudovud EDO -- ESTORNO DA TRANSAÇÃO", [&vistos, &c](QWidget* w) {
            // The texts are read before the action, because the action closes the window and its
            // controls with it.
            for (int id : {4001, 4002, 4003, 4004, 4005, 4006, 4007, 5002}) vistos.push_back(texto(w, id));
            EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            c.acao(w);
        }));
        // The call returns when the scripted action has closed the window. The amount 10.5 is
        // shown with two decimals, "10.50".
        EXPECT_EQ(CONFIRMAESTORNO("CTL9", 10.5, "26/12/2026"), c.confirma);
        // Checks that the expected dialog really came up; without it the lambda's checks might not
        // have run.
        confere(r);
        EXPECT_EQ(vistos, (std::vector<std::string>{"ESTORNO DA TANSAÇÃO:", "Controle :", "Valor $ :", "Data :",
                                                    "CTL9", "10.50", "26/12/2026", ""}));
    }
}

TEST_F(AvulsaQt, MenuDaVendaAvulsa) {
    // The menu returns 1052 for the sale, 1053 for the reversal and no value for leaving, be it by
    // button, F11 or time-out.
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> acao;
        std::optional<int> codigo;
    } casos[] = {
        {"venda", [](QWidget* w) { clica(w, 6001); }, 1052},
        {"tecla 1", [](QWidget* w) { teclaNaJanela(w, VK_0 + 1); }, 1052},
        {"teclado numerico 1", [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 1); }, 1052},
        {"estorno", [](QWidget* w) { clica(w, 6002); }, 1053},
        {"tecla 2", [](QWidget* w) { teclaNaJanela(w, VK_0 + 2); }, 1053},
        {"teclado numerico 2", [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 2); }, 1053},
        {"encerrar", [](QWidget* w) { clica(w, 6003); }, std::nullopt},
        {"F11", [](QWidget* w) { teclaNaJanela(w, VK_F11); }, std::nullopt},
        {"tecla 3", [](QWidget* w) {
             // Key 3 has no option behind it and must leave the menu open, so the case needs the
             // exit button to close it.
             teclaNaJanela(w, VK_0 + 3);
             clica(w, 6003);
         }, std::nullopt},
        {"tempo", [](QWidget*) { disparaTempo(); }, std::nullopt},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gui::Roteiro r;
        std::vector<std::string> vistos;
        r.espera(dialogo("Zurivudovud EDO -- Venda Avulsa", [&vistos, &c](QWidget* w) {
            for (int id : {6001, 6002, 6003, 5001}) vistos.push_back(texto(w, id));
            c.acao(w);
        }));
        EXPECT_EQ(SELECIONAVENDAAVULSA(), c.codigo);
        confere(r);
        // The size is asserted before the entries are indexed, as the list stays empty if the
        // dialog did not open.
        ASSERT_EQ(vistos.size(), 4u);
        // The captions are searched and not compared whole, so other text around them does not
        // matter.
        EXPECT_NE(vistos[0].find("VENDA AVULSA -- [1]"), std::string::npos) << vistos[0];
        EXPECT_NE(vistos[1].find("ESTORNO DE TRANSACAO -- [2]"), std::string::npos) << vistos[1];
        EXPECT_NE(vistos[2].find("ENCERRAR -- [F11]"), std::string::npos) << vistos[2];
        EXPECT_NE(vistos[3].find("Escolha a opção desejada."), std::string::npos) << vistos[3];
    }
}

// Printed at once to a PDF printer: every receipt line of the answer is on the page, the
// lines that hold "=" whole.
TEST_F(AvulsaQt, ComprovanteImpressoEmPdf) {
    config::grava("PRN", "ImprimirDireto", "S");
    const std::string arq = pasta / "comprovante.pdf";
    // It starts as true, so the check below fails both when the print dialog is asked for and when
    // the printer callback is not reached.
    bool dialogoPedido = true;
    Restaura s = relatorio::trocaSaidaRelatorio(
        std::make_shared<relatorio::qt::SaidaQt>([&](QPrinter& p, bool dialogo) {
            dialogoPedido = dialogo;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(arq));
            return true;
        }));
    // The first seven lines go into the 029 block and the last two into the 715 block. Three of
    // the nine hold "=", which is also the sign between key and value in the answer.
    const std::vector<std::string> linhas = {"SIMULADOR CLIENTE", "LOJA EXEMPLO LTDA", "CNPJ 00.000.000/0001-00",
                                             "DEBITO A VISTA", "VALOR APROVADO = R$ 12,34", "========================",
                                             "NSU 123456 AUT 654321", "SIMULADOR LOJA", "TOTAL=12,34"};
    std::string t = "000-000 = CRT\r\n001-000 = 0305140709\r\n009-000 = 0\r\n028-000 = 7\r\n";
    // Keys run from 029-001 to 029-007, matching the count 7 in 028-000. The fixed "00" before the
    // number fits one digit, so more than nine lines would need other padding.
    for (std::size_t i = 0; i < 7; ++i) t += "029-00" + std::to_string(i + 1) + " = \"" + linhas[i] + "\"\r\n";
    // 714-000 holds the count of the 715 lines, here 2, and 999-999 closes the answer.
    t += "714-000 = 2\r\n715-001 = \"" + linhas[7] + "\"\r\n715-002 = \"" + linhas[8] + "\"\r\n999-999 = 0\r\n";
    // The answer folder is made first, since the test's new program folder does not have it yet.
    std::filesystem::create_directories(pastaResposta());
    escreve(paths::junta(pastaResposta(), "intpos.001"), t);
    Requisicao req;
    req.set("000-000", "CRT");
    // The same identifier stands in the answer's 001-000, so request and answer belong together.
    req.set("001-000", "0305140709");
    EXPECT_TRUE(IMPRIMECOMPROVANTE(req));
    EXPECT_FALSE(dialogoPedido) << "printed without the print dialog";
    ASSERT_TRUE(std::filesystem::exists(arq));
    // This text keeps its blanks as extracted: the lines looked for have single blanks between
    // words and need no joining.
    const std::string texto = gui::deQt(QString::fromUtf8(roda("pdftotext -layout '" + arq + "' -").c_str()));
    // A line cut at its "=" would not be found here, for instance "TOTAL=12,34" printed as "TOTAL"
    // or "12,34".
    for (const std::string& l : linhas) EXPECT_NE(texto.find(l), std::string::npos) << l << "\n" << texto;
    roda("pdftoppm -png -r 100 '" + arq + "' '" + capturas() + "/comprovante_avulso'");
}

}  // namespace
}  // namespace kel::teste
