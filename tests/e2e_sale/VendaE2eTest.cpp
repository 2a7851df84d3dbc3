// Card sales through the real program: the POS-side client drops the requests, the
// simulated Scope library answers the card side from a scenario and keeps a journal, and
// the table `control` is read back with an independent DBF reader. The crash cases kill
// the program at each step of a sale and start it again: the back-end and the table must
// agree afterwards.
#include "e2e_sale/VendaE2eFixture.h"

TEST_F(VendaE2e, DebitoAprovadoEConfirmado) {
    cenario(operacao("ScopeCompraCartaoDebito", "300001", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1001", {"003-000=1000", "011-000=20"}, "--confirma");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("000-000"), "CRT");
    EXPECT_EQ(r.get("001-000"), "1001");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("011-000"), "20");
    EXPECT_EQ(r.get("731-000"), "2");
    EXPECT_EQ(r.get("732-000"), "1");
    EXPECT_EQ(r.get("729-000"), "2");  // the POS confirms
    EXPECT_EQ(r.get("999-999"), "0");
    EXPECT_NE(saidaPos.find("SIMULADOR - SEM VALOR"), std::string::npos) << saidaPos;  // the receipt
    EXPECT_NE(saidaPos.find("000-000 = CNF\r\n001-000 = 1001\r\n999-999 = 0"), std::string::npos) << saidaPos;
    ASSERT_TRUE(ate([&] { return conta("# CONFIRMADA", "300001") == 1 && control().size() == 1; }));
    std::vector<Linha> v = control();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].status, " ");
    EXPECT_EQ(v[0].valor, "10.00");
    EXPECT_EQ(v[0].nsu, "300001");
    EXPECT_EQ(v[0].tipo, "D");
    EXPECT_EQ(v[0].controle, "CTL300001");
    EXPECT_FALSE(v[0].codaut.empty());
    concordam({"300001"});
}

TEST_F(VendaE2e, CreditoParceladoPelaLoja) {
    cenario(operacao("ScopeCompraCartaoCredito", "300002", kCreditoParcelado));
    sobeEPronto();
    kel::Campos r = venda("1002", {"003-000=30000", "011-000=11", "018-000=3"}, "--confirma");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("011-000"), "11");
    EXPECT_EQ(r.get("731-000"), "1");
    EXPECT_EQ(r.get("732-000"), "3");
    EXPECT_EQ(r.get("017-000"), "0");
    ASSERT_TRUE(ate([&] { return control().size() == 1; }));
    std::vector<Linha> v = control();
    EXPECT_EQ(v[0].status, " ");
    EXPECT_EQ(v[0].valor, "300.00");
    EXPECT_EQ(v[0].parcelas, "3");
    EXPECT_EQ(v[0].tipo, "C");
    EXPECT_TRUE(eventos("# VIOLACAO").empty());  // every question answered as expected
    concordam({"300002"});
}

// The library declines; the try-again question is closed by the transaction time-out, as an
// unattended till would leave it.
TEST_F(VendaE2e, DebitoNegado) {
    configura("PRN", "TimeWaitTimeOutCanc", "3");
    cenario(operacao("ScopeCompraCartaoDebito", "300003", {"ocupado 2", "fim FFFF"}));
    sobeEPronto();
    kel::Campos r = venda("1003", {"003-000=1000", "011-000=20"});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "77");
    EXPECT_EQ(r.get("001-000"), "1003");
    EXPECT_TRUE(eventos("# APROVADA").empty());
    EXPECT_TRUE(eventos("# CONFIRMADA").empty());
    EXPECT_TRUE(control().empty());
    // Served again at once: no confirmation is waited for.
    EXPECT_EQ(pos({"--id", "1004", "ATV"}), 0) << saidaPos;
}

TEST_F(VendaE2e, NcnDesfaz) {
    cenario(operacao("ScopeCompraCartaoDebito", "300004", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1005", {"003-000=2500", "011-000=20"}, "--desfaz");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "0");
    ASSERT_TRUE(ate([&] { return control().size() == 1; }));
    EXPECT_EQ(status(), "D");
    EXPECT_EQ(conta("# DESFEITA", "300004"), 1);
    EXPECT_EQ(conta("# CONFIRMADA", "300004"), 0);
    concordam({"300004"});
}

TEST_F(VendaE2e, DoisCartoesEDepoisCnf) {
    cenario(operacao("ScopeCompraCartaoDebito", "300005", kDebito) +
            operacao("ScopeCompraCartaoCredito", "300006", kCreditoAVista));
    sobeEPronto();
    kel::Campos a = venda("1006", {"003-000=600", "011-000=20", "900-000=1"});
    EXPECT_EQ(a.get("009-000"), "0") << saidaPos;
    kel::Campos b = venda("1007", {"003-000=400", "011-000=10", "900-000=1"});
    EXPECT_EQ(b.get("009-000"), "0") << saidaPos;
    EXPECT_EQ(b.get("011-000"), "10");
    EXPECT_EQ(status(), "PP");
    EXPECT_TRUE(eventos("# CONFIRMADA").empty());
    EXPECT_EQ(pos({"--id", "1008", "CNF"}), 0) << saidaPos;
    ASSERT_TRUE(ate([&] { return status() == "  "; })) << status();
    EXPECT_EQ(eventos("# CONFIRMADA").size(), 2u);
    concordam({"300005", "300006"});
}

TEST_F(VendaE2e, TipoDesligadoResponde66) {
    configura("PRN", "DebitoPreDatado", "N");
    cenario(operacao("ScopeCompraCartaoDebito", "300007", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1009", {"003-000=1000", "011-000=21", "900-000=@"});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "66");
    EXPECT_TRUE(eventos("# APROVADA").empty());
    EXPECT_TRUE(control().empty());
    EXPECT_EQ(pos({"--id", "1010", "ATV"}), 0) << saidaPos;
}

// The transaction time-out ends the QR-code wait of a wallet payment, and the library approves
// as the flow acknowledges the state (the customer had paid). The payment stands, so the POS
// is told it was approved, first or later payment of a multi-payment sale alike; no payment
// the POS was told failed is ever confirmed.
TEST_F(VendaE2e, TempoEsgotadoNoQrCodeComAAprovacaoDada) {
    configura("PRN", "TimeWaitTimeOutCanc", "3");
    configura("PRN", "CarteirasDigitais", "S");
    // the PIN pad the program shares with the library, where the QR-code check looks
    configura("PRN", "PinPadHabilitado", "S");
    configura("CNXSRV", "PinPad", kel::config::formaTexto("COM3"));
    kel::teste::escreve(dir / "scope.ini", "[0001001]\r\nName=127.0.0.1\r\nPort=2046\r\nTimeOutAdm=60\r\nThinClient=s\r\n"
                                           "[SCOPEAPI]\r\nArqControlPath=" + (dir / "c") + "\r\n");
    const std::vector<std::string> kCarteira = {"ocupado 2", "estado FC34 espera=400", "estado FCF3 linha2=\"PAGUE\"",
                                                "aprova"};
    const struct {
        const char* nome;
        std::vector<std::string> nsus;  // in the order of the payments
        int carteira;                   // which payment is the wallet's
    } casos[] = {
        {"primeiro pagamento", {"300040", "300041"}, 0},
        {"pagamento seguinte", {"300042", "300043", "300044"}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string ops;
        for (std::size_t i = 0; i < c.nsus.size(); ++i)
            ops += static_cast<int>(i) == c.carteira ? operacao("ScopeCarteiraVirtualEx", c.nsus[i], kCarteira)
                                                     : operacao("ScopeCompraCartaoDebito", c.nsus[i], kDebito);
        cenario(ops);
        sobeEPronto();
        std::vector<std::string> falhas;  // the payments the POS was told failed
        for (std::size_t i = 0; i < c.nsus.size(); ++i) {
            const bool carteira = static_cast<int>(i) == c.carteira;
            kel::Campos r = venda("20" + c.nsus[i].substr(4), {"003-000=400", carteira ? "011-000=50" : "011-000=20",
                                                              "900-000=1"});
            EXPECT_EQ(r.get("009-000"), "0") << "payment " << i << "\n" << saidaPos;
            if (r.get("009-000") != "0") falhas.push_back(c.nsus[i]);
        }
        EXPECT_EQ(pos({"--id", "20" + c.nsus[0].substr(4) + "9", "CNF"}), 0) << saidaPos;
        EXPECT_TRUE(ate([&] { return eventos("# CONFIRMADA").size() + falhas.size() >= c.nsus.size(); }));
        for (const auto& nsu : falhas) EXPECT_EQ(conta("# CONFIRMADA", nsu), 0) << "told failed, confirmed: " << nsu;
        concordam(c.nsus);
        mata();
    }
    EXPECT_TRUE(eventos("# CANCELADA").empty());
}

// Killed once the POS has the approved answer: the sale is still pending on the back-end,
// which undoes it when the program starts again; no row says it was confirmed, and the
// POS's late CNF confirms nothing.
TEST_F(VendaE2e, QuedaDepoisDaResposta) {
    cenario(operacao("ScopeCompraCartaoDebito", "300010", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1011", {"003-000=1000", "011-000=20"});
    ASSERT_EQ(r.get("009-000"), "0") << saidaPos;
    mata();
    EXPECT_TRUE(control().empty());

    // The start-up undoes what the library still holds (and tells the operator so).
    ASSERT_GT(sobe(), 0);
    ASSERT_TRUE(ate([&] { return conta("# DESFEITA anterior", "300010") == 1; })) << le(dir / "diario.log");
    mata();
    cenario("");
    sobeEPronto();
    EXPECT_EQ(pos({"--id", "1012", "CNF"}), 0) << saidaPos;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(conta("# CONFIRMADA", "300010"), 0);
    EXPECT_TRUE(control().empty());
    concordam({"300010"});
}

// Killed while the last payment of a multi-payment sale waits for its CNF (an ATV was just
// answered there): all three payments are undone at the next start, the first two stay
// pending in the table, and a later session's outcome does not sweep them along.
TEST_F(VendaE2e, QuedaNaEsperaDoCnf) {
    cenario(operacao("ScopeCompraCartaoDebito", "300020", kDebito) +
            operacao("ScopeCompraCartaoDebito", "300021", kDebito) +
            operacao("ScopeCompraCartaoDebito", "300022", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1020", {"003-000=600", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(venda("1021", {"003-000=400", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(venda("1022", {"003-000=300", "011-000=20"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(pos({"--id", "1023", "ATV"}), 0) << saidaPos;  // answered during the wait
    mata();
    EXPECT_EQ(status(), "PP");

    ASSERT_GT(sobe(), 0);
    ASSERT_TRUE(ate([&] { return eventos("# DESFEITA anterior").size() == 3; })) << le(dir / "diario.log");
    mata();

    cenario(operacao("ScopeCompraCartaoDebito", "300023", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1024", {"003-000=500", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(pos({"--id", "1025", "CNF"}), 0) << saidaPos;  // closes the new session
    ASSERT_TRUE(ate([&] {
        const auto v = control();
        return v.size() == 3 && v[2].status == " ";
    }));
    EXPECT_EQ(status(), "PP ");
    concordam({"300020", "300021", "300022", "300023"});
}

// Killed after the confirmation was done: nothing is undone at the next start and the row
// stays confirmed.
TEST_F(VendaE2e, QuedaDepoisDaConfirmacao) {
    cenario(operacao("ScopeCompraCartaoDebito", "300030", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1030", {"003-000=1000", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return conta("# CONFIRMADA", "300030") == 1 && status() == " "; }));
    mata();
    cenario("");
    sobeEPronto();
    EXPECT_TRUE(eventos("# DESFEITA").empty());
    EXPECT_EQ(status(), " ");
    concordam({"300030"});
}
