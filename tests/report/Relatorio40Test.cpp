// The 40-column day reports over a fixture `control`: the detailed lines byte for byte
// (a wallet sale, an amount too wide, the totals), the summary's groups, and a day whose
// only rows are pending.
#include <gtest/gtest.h>

#include "sales_rows/VendasFixture.h"
#include "src/common/Configuracao.h"
#include "src/common/Relogio.h"
#include "src/dialogs/RelatorioVendas40.h"

namespace kel::teste {
namespace {

const Data kDia{2024, 3, 6};

std::vector<std::string> linhasDe(const std::string& t) {
    std::vector<std::string> r;
    std::size_t i = 0;
    // Every line, the last included, must end in a line feed, which is dropped from the result.
    // Two in a row give an empty line.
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
        // The last letter is the status: blank for authorised, C for cancelled, P for pending. The
        // day has four authorised sales, one cancelled and one pending, with one amount too wide
        // for the detailed column.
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
    // Latest sale first. 12345.00 does not fit its column and prints as asterisks, but the total
    // still has it: 5 + 10 + 12345 + 50 = 12.410,00. The pending 7,50 is listed as PEN and enters
    // neither total.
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
    // Groups come in the order met when reading from the latest sale: VISA at 14:00, PIX-SHIPAY at
    // 12:00, MASTERCARD at 10:15. VISA joins 5,00 and 50,00 into 55,00. Its cancelled sale goes to
    // the second table and its pending one to neither.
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
    // With only a pending sale no group is opened, but both tables keep their headings and a total
    // of zero.
    EXPECT_EQ(t, "\nRELATORIO TEF - 06/03/2024\n\nBandeira             Qtd. Total Vendas\n"
                 "Total                   0         0,00\n\nBandeira             Qtd.  Total Canc.\n"
                 "Total                   0         0,00\n");
    GERARELATORIO40COLUNAS(Data{2024, 3, 7}, kRelatorioDetalhado, t);
    // A day with no sales still gets one blank line, showing just the zero amount, between the
    // heading and the totals.
    EXPECT_EQ(linhasDe(t)[4], "                              0,00      ");
    EXPECT_EQ(linhasDe(t).back(), "Total de Cancelamentos:       0,00");
}

class Fechamento : public Relatorio40 {
protected:
    void SetUp() override {
        // The base fixture is set up first and only then are the shop's name and the PDV number
        // written, which the closing report reads for its heading.
        Relatorio40::SetUp();
        // The blanks around the name and its small letters are there to be changed: the report
        // trims it, puts it in capitals, accented letters included, and centres it.
        config::grava("CNXSRV", "Fantasia", " Loja São João ");
        config::grava("CNXSRV", "PDV", "001");
    }
    static std::vector<std::string> fecha(const PeriodoVendas& p) {
        std::string t;
        GERARELATORIOFECHAMENTOPDV(p, t);
        // The line feed comes before each line here, unlike the day reports. The first one is
        // therefore checked and dropped, and one is added at the end, because linhasDe expects
        // every line to end in one.
        EXPECT_EQ(t.substr(0, 1), "\n") << "every line after a LF";
        return linhasDe(t.substr(1) + "\n");
    }
    Restaura relogio_ = relogio::trocaAgora([] { return DataHora{Data{2024, 3, 2}, 18, 30, 5, 0}; });
};

const Data k1{2024, 3, 1}, k2{2024, 3, 2};

TEST_F(Fechamento, PeriodoStatusERedesByteAByte) {
    grava({Data{2024, 2, 29}, "235900", "0", 1.00, "VISA", 1, "C", "CIELO", " "});  // before
    // Midnight exactly is the first moment of the period and counts. The sale of the evening
    // before must not appear anywhere.
    grava({k1, "000000", "1", 10.00, "VISA", 2, "C", "CIELO", " "});
    grava({k1, "090000", "2", 20.00, "MASTERCARD", 3, "D", "REDECARD", " "});
    grava({k1, "100000", "3", 5.00, "VISA", 4, "C", "CIELO", "C"});
    grava({k1, "110000", "4", 7.50, "PIX", 0, " ", "SHIPAY", " ", "", "pedido-1"});
    Venda parcelada{k1, "120000", "5", 100.00, "VISA", 5, "C", "CIELO", " "};
    // More than one instalment moves a credit sale from CRED to a line of its own, CRED P, even
    // with the same card brand and network.
    parcelada.parcelas = 3;
    grava(parcelada);
    grava({k1, "130000", "6", 2.50, "VISA", 6, "D", "CIELO", " "});
    grava({k1, "140000", "7", 1.00, "MASTERCARD", 7, "D", "REDECARD", "P"});
    grava({k2, "093000", "8", 3.00, "ELO", 8, "D", "CIELO", "D"});
    grava({k2, "100059", "9", 30.00, "MASTERCARD", 9, "C", "REDECARD", " "});  // inside: 10:00 counts to its end
    grava({k2, "100500", "10", 1000.00, "VISA", 10, "C", "CIELO", " "});     // after
    // Six authorised sales give 10 + 20 + 7.50 + 100 + 2.50 + 30 = 170,00, and the networks add up
    // to the same: 112,50 + 50,00 + 7,50. The cancelled, undone and pending sales have their own
    // status lines and stay out of the networks.
    const std::vector<std::string> esperado = {
        "========================================",
        "Data de Emissao: 02/03/2024 as 18:30:05",
        "========================================",
        "             LOJA SÃO JOÃO              ",
        "",
        "Relatorio de Fechamento do PDV 001",
        "Periodo: 01/03/24 00:00 a 02/03/24 10:00",
        "========================================",
        "                 RESUMO                 ",
        "========================================",
        "Autorizadas     6    Total R$     170,00",
        "Canceladas      1    Total R$       5,00",
        "Desfeitas       1    Total R$       3,00",
        "Autorizadas     1    Total R$       1,00",
        "========================================",
        " Relatorio Rede x Bandeira autorizadas",
        "========================================",
        "---------------REDE CIELO---------------",
        "Tipo    Bandeira                   Total",
        "CRED P  VISA                      100,00",
        "CRED    VISA                       10,00",
        "DEB     VISA                        2,50",
        "        Total REDE CIELO          112,50",
        "",
        "-------------REDE REDECARD--------------",
        "Tipo    Bandeira                   Total",
        "CRED    MASTERCARD                 30,00",
        "DEB     MASTERCARD                 20,00",
        "        Total REDE REDECARD        50,00",
        "",
        "--------------REDE SHIPAY---------------",
        "Tipo    Bandeira                   Total",
        "PIX     PIX                         7,50",
        "        Total REDE SHIPAY           7,50",
        "",
    };
    // The hours are text, HHMM, and both ends belong to the period.
    const std::vector<std::string> l = fecha({k1, "0000", k2, "1000"});
    EXPECT_EQ(l, esperado);
    for (const auto& x : l) EXPECT_LE(x.size(), 40u) << x;
    // The latest sale is at 10:05:00, so a period from 10:06 finds nothing, while the single
    // minute 10:05 finds it.
    EXPECT_FALSE(existeVendaNoPeriodo({k2, "1006", k2, "2359"}));
    EXPECT_TRUE(existeVendaNoPeriodo({k2, "1005", k2, "1005"}));
}

TEST_F(Fechamento, RedesIntercaladasSemAutorizadasEMinutoFinal) {
    // one group per network, whatever the order of the sales in time
    grava({k1, "080000", "1", 1.00, "VISA", 1, "C", "CIELO", " "});
    grava({k1, "090000", "2", 2.00, "VISA", 2, "C", "REDECARD", " "});
    grava({k1, "094500", "3", 9.00, "VISA", 3, "C", "CIELO", "C"});
    grava({k1, "100000", "4", 4.00, "VISA", 4, "C", "CIELO", " "});
    // CIELO, REDECARD and CIELO again in time must give one CIELO group, with 1,00 + 4,00 = 5,00.
    // The cancelled 9,00 shows in the summary but not in the group.
    std::vector<std::string> l = fecha({k1, "0000", k1, "2359"});
    ASSERT_EQ(l.size(), 25u);
    EXPECT_EQ(l[10], "Autorizadas     3    Total R$       7,00");
    EXPECT_EQ(l[11], "Canceladas      1    Total R$       9,00");
    EXPECT_EQ(l[15], "---------------REDE CIELO---------------");
    EXPECT_EQ(l[17], "CRED    VISA                        5,00");
    EXPECT_EQ(l[20], "-------------REDE REDECARD--------------");
    // only a cancelled sale: its status, no networks
    l = fecha({k1, "0930", k1, "0959"});
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[10], "Canceladas      1    Total R$       9,00");
    EXPECT_EQ(l[14], "         Sem vendas no periodo          ");
    // nothing at all
    l = fecha({k1, "1001", k1, "2359"});
    ASSERT_EQ(l.size(), 14u);
    EXPECT_EQ(l[10], "========================================");
    EXPECT_EQ(l[13], "         Sem vendas no periodo          ");
    // a one-minute period holds the sales of that minute
    l = fecha({k1, "0900", k1, "0900"});
    EXPECT_EQ(l[10], "Autorizadas     1    Total R$       2,00");
}

}  // namespace
}  // namespace kel::teste
