// A stand-alone debit on the simulated Scope library printed at once to a PDF printer: the
// page read back with poppler's tools holds every line of the receipts the library gave
// (and is turned into a PNG picture under the build folder's "capturas").
#include <QDir>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>

#include "platform/gui/PonteQt.h"
#include "platform/report/QVFastReport.h"
#include "platform/report/SaidaRelatorioQt.h"
#include "scope_session/AmbienteScope.h"
#include "src/pdv/MenuPagamento.h"
#include "src/pdv/VendaAvulsa.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/IniciaScope.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"

namespace kel::teste {
namespace {

using Passo = PassoOperador::Tipo;

// Sells a stand-alone debit from the menu to the printed page and checks the PDF against the
// receipts that the simulated Scope library returned. The fixture wraps the debit hook to copy
// both receipts on their way through, and the test swaps the report's output for a PDF printer.
// After the sale, an outside tool turns the page back into text through this helper, which returns
// a command's standard output, or an empty string if it cannot be started. Both sides are
// normalised in the same way before they are compared.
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

// Runs of blanks as one: the PDF's text extraction does not keep them.
std::string junta(const std::string& s) {
    // Carriage returns are dropped and a blank is kept if the last character kept was not one, so
    // "A   B" becomes "A B". Trailing blanks go at the end.
    std::string r;
    for (char c : s) {
        if (c == '\r') continue;
        if (c == ' ' && !r.empty() && r.back() == ' ') continue;
        r += c;
    }
    return RTrim(r);
}

// Adds the sale to the Scope environment: real payment choice and debit behind the hooks, copies
// of the receipts and open sales tables.
class VendaAvulsaPdf : public AmbienteScope {
protected:
    void SetUp() override {
        AmbienteScope::SetUp();
        pdv::reinicia();
        venda::reinicia();
        // The old hooks are handed to voltas, which keeps the means to put them back, and an empty
        // set takes their place before the ones needed here are filled in.
        voltas += troca(ganchosVenda(), GanchosVenda{});
        ganchosVenda().selecionaFormaDePagamento = [](std::optional<int> k) { return SELECIONAFORMADEPAGAMENTO(k); };
        // the library's receipts, as the sale's record got them
        ganchosVenda().debitoScope = [this](const std::string& c, const std::string& t, RetornoTransacao& r, int a,
                                            const std::string& ti) {
            const bool ok = PROCESSACARTAODEDEBITOSCOPE(c, t, r, a, ti);
            // The lines are taken as soon as the debit returns, while the answer is still at hand,
            // and the real result is passed on unchanged.
            cliente = retorno::linhas(r, retorno::CupomCliente);
            loja = retorno::linhas(r, retorno::CupomLoja);
            return ok;
        };
        ganchosVenda().fechaSessaoTef = [](int nAcao) { FECHASESSAOTEF(nAcao); };
        // A sleep moves the fixture's clock forward by the same time and returns at once, so
        // time-outs still run out but the test does not wait.
        voltas += relogio::trocaDorme([this](int ms) { agora += ms; });
        configura("PRN", "TimeWaitAprovado", "0");
        configura("PRN", "ImprimirDireto", "S");
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    void TearDown() override {
        // The report object is closed if one was made; asking first avoids fetching one just to
        // close it.
        if (existeObjetoFastReport()) PEGAOBJETOFASTREPORT().finaliza();
        dbf::areas().fechaTodas();
        venda::reinicia();
        pdv::reinicia();
        AmbienteScope::TearDown();
    }
    std::vector<std::string> cliente, loja;
};

TEST_F(VendaAvulsaPdf, ComprovanteDoSimuladorEmPdf) {
    // The value is in cents, so 1234 matches the 12.34 that the operator enters below.
    cenario("[operacao]\ninicio = ScopeCompraCartaoDebito\nvalor = 1234\npasso = ocupado 2\n"
            "passo = estado FC46\npasso = aprova\n");
    scope::reiniciaConexao();
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE()) << diario();
    const std::string arq = dir / "comprovante.pdf";
    // The replacement lasts as long as s. The printer callback holds arq by reference, and since s
    // is declared later it is destroyed first.
    Restaura s = relatorio::trocaSaidaRelatorio(
        std::make_shared<relatorio::qt::SaidaQt>([&](QPrinter& p, bool) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(arq));
            return true;
        }));
    // The operator's answers in the order the sale asks for them: menu option 1052, the amount,
    // the payment option and payment at sight.
    operador->responde(Passo::VENDAAVULSA, "", 1052)
        .responde(Passo::PEGAVALOR, "Venda Avulsa", 12.34)
        .responde(Passo::MENUPAGAMENTO, "", 1)
        .escolhePrazo(false, EscolhaPrazo::AVista);
    EXPECT_TRUE(VENDAAVULSA());
    operador->confere();
    // Without receipt lines the comparison loop would pass with nothing compared, so both copies
    // must have arrived.
    ASSERT_FALSE(cliente.empty()) << diario();
    ASSERT_FALSE(loja.empty()) << diario();
    ASSERT_TRUE(std::filesystem::exists(arq));
    // The final "-" sends the extracted text to standard output, where roda picks it up.
    const std::string texto = junta(gui::deQt(QString::fromUtf8(roda("pdftotext -layout '" + arq + "' -").c_str())));
    // the answer to the POS names the client's copy "COMPROVANTE TEF"
    std::vector<std::string> todas;
    for (std::string l : cliente) {
        // 16 is the length of "1a VIA - CLIENTE"; whatever stands before and after it on the line
        // is kept.
        if (const auto p = l.find("1a VIA - CLIENTE"); p != std::string::npos) l.replace(p, 16, "COMPROVANTE TEF");
        todas.push_back(l);
    }
    todas.insert(todas.end(), loja.begin(), loja.end());
    for (const std::string& l : todas) {
        // The first 40 characters of a receipt line are looked for, with blanks joined as in the
        // page's text. Lines that end up empty are skipped, since find would match them anywhere.
        const std::string j = junta(l.substr(0, 40));
        if (!j.empty()) {
            EXPECT_NE(texto.find(j), std::string::npos) << j << "\n" << texto;
        }
    }
    // The picture goes below the folder named in the environment, or below the current one if the
    // variable is not set.
    const char* b = std::getenv("KEL_BINARY_DIR");
    QDir d(QString::fromLocal8Bit(b ? b : "."));
    d.mkpath(QStringLiteral("capturas"));
    roda("pdftoppm -png -r 100 '" + arq + "' '" + d.filePath(QStringLiteral("capturas")).toStdString() +
         "/comprovante_simulador'");
}

}  // namespace
}  // namespace kel::teste
