// The printed sales query over a fixture `control`, as a PDF read back with pdftotext (and
// turned into PNG pictures under the build folder with pdftoppm): the header, the columns,
// the rows and the totals; a report of several pages repeats its header and page number.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/gui/PonteQt.h"
#include "sales_rows/VendasFixture.h"
#include "src/dialogs/ImpressaoVendas.h"

namespace kel::teste {
namespace {

class AmbienteGui : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char nome[] = "report";
        static char* argv[] = {nome, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
const auto* const kAmbiente = ::testing::AddGlobalTestEnvironment(new AmbienteGui);

const Data kDia{2024, 3, 6};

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

std::string capturas() {
    const char* b = std::getenv("KEL_BINARY_DIR");
    QDir d(QString::fromLocal8Bit(b ? b : "."));
    d.mkpath(QStringLiteral("capturas"));
    return d.filePath(QStringLiteral("capturas")).toStdString();
}

int conta(const std::string& t, const std::string& s) {
    int n = 0;
    for (std::size_t i = t.find(s); i != std::string::npos; i = t.find(s, i + 1)) ++n;
    return n;
}

class RelatorioPdf : public VendasFixture {
protected:
    std::string pdf(const relatorio::Relatorio& r, const std::string& nome) {
        const std::string arq = dir / nome;
        EXPECT_TRUE(r.geraPdf(arq));
        return arq;
    }
};

TEST_F(RelatorioPdf, CabecalhoColunasLinhasETotais) {
    grava({kDia, "090000", "000101", 50.00, "VISA", 1001, "C", "CIELO", " ", "777001"});
    grava({kDia, "123015", "000102", 1234.56, "MASTERCARD", 1002, "D", "REDECARD", "C", "777002"});
    grava({kDia, "184500", "000103", 10.00, "PIX", 0, " ", "SHIPAY", " ", "", "pedido-42"});
    const relatorio::Relatorio r =
        RELATORIOCONSULTAVENDAS(carrega(kDia), "LOJA EXEMPLO", "06/03/2024", "06/03/2024");
    EXPECT_EQ(r.paginas(), 1);
    const std::string arq = pdf(r, "consulta.pdf");
    const std::string texto = gui::deQt(QString::fromStdString(roda("pdftotext -layout '" + arq + "' -")));
    for (const char* s : {"LOJA EXEMPLO", "Emitido em 06/03/2024", "Consulta de Vendas - Data: 06/03/2024",
                          "Página: 1 de 1", "Hora", "Número Controle", "Valor", "Bandeira", "NSU",
                          "Tipo de Cartão", "Rede", "Status", "18:45:00", "000102", "1.234,56", "MASTERCARD",
                          "1002", "Débito", "REDECARD", "CANCELADO", "Total de Vendas", "60,00",
                          "Total de Cancelamentos"})
        EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
    roda("pdftoppm -png -r 60 '" + arq + "' '" + capturas() + "/relatorio_consulta'");
}

TEST_F(RelatorioPdf, VariasPaginasRepetemCabecalhoENumero) {
    Lista linhas;
    for (int i = 0; i < 150; ++i) {
        LinhaVenda l = LINHAPADRAOVENDAS();
        l[venda_linha::Hora - 1] = Valor("10:00:00");
        std::string controle = "C";
        controle += std::to_string(i);
        l[venda_linha::Controle - 1] = Valor(controle);
        l[venda_linha::Valor - 1] = Valor(1.0, 2);
        l[venda_linha::Status - 1] = Valor("AUTORIZADO");
        linhas.emplace_back(l);
    }
    const relatorio::Relatorio r = RELATORIOCONSULTAVENDAS(linhas, "LOJA", "06/03/2024", "06/03/2024");
    const int n = r.paginas();
    ASSERT_GE(n, 3);
    const std::string arq = pdf(r, "varias.pdf");
    const std::string info = roda("pdfinfo '" + arq + "'");
    const std::size_t pos = info.find("Pages:");
    ASSERT_NE(pos, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pos + 6), n) << info;
    const std::string texto = gui::deQt(QString::fromStdString(roda("pdftotext -layout '" + arq + "' -")));
    EXPECT_EQ(conta(texto, "Consulta de Vendas - Data: 06/03/2024"), n);
    EXPECT_EQ(conta(texto, "Número Controle"), n);
    for (int p = 1; p <= n; ++p)
        EXPECT_EQ(conta(texto, "Página: " + std::to_string(p) + " de " + std::to_string(n)), 1) << p;
    EXPECT_EQ(conta(texto, "Total de Vendas"), 1);
    EXPECT_NE(texto.find("150,00"), std::string::npos);
    EXPECT_NE(texto.find("C149"), std::string::npos);
    roda("pdftoppm -png -r 50 '" + arq + "' '" + capturas() + "/relatorio_varias'");
}

}  // namespace
}  // namespace kel::teste
