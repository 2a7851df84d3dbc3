// The 40-column day reports over a fixture `control`: the detailed lines byte for byte
// (a wallet sale, an amount too wide, the totals), the summary's groups, and a day whose
// only rows are pending.
#include <gtest/gtest.h>

#include "sales_rows/VendasFixture.h"
#include "src/dialogs/RelatorioVendas40.h"

namespace kel::teste {
namespace {

const Data kDia{2024, 3, 6};

std::vector<std::string> linhasDe(const std::string& t) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < t.size()) {
        const std::size_t f = t.find('\n', i);
        r.push_back(t.substr(i, f - i));
        i = f + 1;
    }
    return r;
}

class Relatorio40 : public VendasFixture {
protected:
    static void gravaDia() {
        grava({kDia, "090000", "1", 50.00, "VISA", 1, "C", "CIELO", " "});
        grava({kDia, "101500", "2", 12345.00, "MASTERCARD", 2, "D", "REDECARD", " "});
        grava({kDia, "113000", "3", 20.00, "VISA", 3, "C", "CIELO", "C"});
        grava({kDia, "120000", "4", 10.00, "PIX", 0, " ", "SHIPAY", " ", "", "pedido-42"});
        grava({kDia, "130000", "5", 7.50, "VISA", 4, "C", "CIELO", "P"});
        grava({kDia, "140000", "6", 5.00, "VISA", 5, "D", "CIELO", " "});
    }
};

TEST_F(Relatorio40, DetalhadoByteAByte) {
    gravaDia();
    std::string t;
    GERARELATORIO40COLUNAS(kDia, kRelatorioDetalhado, t);
    const std::vector<std::string> esperado = {
        "",
        "RELATORIO TEF - 06/03/2024",
        "",
        "Hora  Bandeira               Valor T St.",
        "14:00 VISA                    5,00 D AUT",
        "13:00 VISA                    7,50 C PEN",
        "12:00 PIX-SHIPAY             10,00   AUT",
        "11:30 VISA                   20,00 C CAN",
        "10:15 MASTERCARD           ******* D AUT",
        "09:00 VISA                   50,00 C AUT",
        "",
        "Total de Vendas.......:  12.410,00",
        "Total de Cancelamentos:      20,00",
    };
    ASSERT_EQ(t.front(), '\n');
    ASSERT_EQ(t.back(), '\n');
    EXPECT_EQ(linhasDe(t.substr(0, t.size())), esperado) << t;
    for (std::size_t i = 3; i <= 9; ++i) EXPECT_EQ(esperado[i].size(), 40u) << i;
}

TEST_F(Relatorio40, ResumoPorBandeiraNaOrdemDeAparicao) {
    gravaDia();
    std::string t;
    GERARELATORIO40COLUNAS(kDia, kRelatorioResumido, t);
    const std::vector<std::string> esperado = {
        "",
        "RELATORIO TEF - 06/03/2024",
        "",
        "Bandeira             Qtd. Total Vendas",
        "VISA                    2        55,00",
        "PIX-SHIPAY              1        10,00",
        "MASTERCARD              1    12.345,00",
        "Total                   4    12.410,00",
        "",
        "Bandeira             Qtd.  Total Canc.",
        "VISA                    1        20,00",
        "Total                   1        20,00",
    };
    EXPECT_EQ(linhasDe(t), esperado) << t;
}

TEST_F(Relatorio40, SoPendentesOuDiaVazio) {
        grava({kDia, "130000", "5", 7.50, "VISA", 4, "C", "CIELO", "P"});
    std::string t;
    GERARELATORIO40COLUNAS(kDia, kRelatorioResumido, t);
    EXPECT_EQ(t, "\nRELATORIO TEF - 06/03/2024\n\nBandeira             Qtd. Total Vendas\n"
                 "Total                   0         0,00\n\nBandeira             Qtd.  Total Canc.\n"
                 "Total                   0         0,00\n");
    GERARELATORIO40COLUNAS(Data{2024, 3, 7}, kRelatorioDetalhado, t);
    EXPECT_EQ(linhasDe(t)[4], "                              0,00      ");
    EXPECT_EQ(linhasDe(t).back(), "Total de Cancelamentos:       0,00");
}

}  // namespace
}  // namespace kel::teste
