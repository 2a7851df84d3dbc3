// Card sales through the real program: the POS-side client drops the requests, the
// simulated Scope library answers the card side from a scenario and keeps a journal, and
// the table `control` is read back with an independent DBF reader. The crash cases kill
// the program at each step of a sale and start it again: the back-end and the table must
// agree afterwards. The refusal cases check that nothing reaches the library.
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

// The shop's own locale (decimal comma, as the Qt application applies it): the amount of
// the POS, the answer and the table row keep their values.
TEST_F(VendaE2e, DebitoSobLocaleVirgula) {
    kel::teste::AmbienteVirgula ambiente;
    if (ambiente.indisponivel()) GTEST_SKIP() << ambiente.motivo();
    ASSERT_TRUE(ambiente.ativo()) << ambiente.motivo();
    configura("PRN", "TaxaDebito", "    2.50");  // a stored number with a point
    cenario(operacao("ScopeCompraCartaoDebito", "300040", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1040", {"003-000=1234", "011-000=20"}, "--confirma");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("003-000"), "1234");
    ASSERT_TRUE(ate([&] { return conta("# CONFIRMADA", "300040") == 1 && control().size() == 1; }));
    const std::vector<Linha> v = control();
    EXPECT_EQ(v[0].valor, "12.34");
    EXPECT_EQ(v[0].status, " ");
    const auto aprovadas = eventos("# APROVADA");
    ASSERT_EQ(aprovadas.size(), 1u);
    EXPECT_NE(aprovadas[0].find(" valor=1234 "), std::string::npos) << aprovadas[0];
    concordam({"300040"});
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

// A multi-payment sale on a shared PIN pad that shows pictures: the wallet's QR code goes to
// the PIN pad, and once it is paid the PIN pad is closed with the idle text. The card payment
// that follows in the same session needs the PIN pad open again (the library reads the card
// through it); both payments are approved and confirmed by the one CNF.
TEST_F(VendaE2e, CartaoDepoisDaCarteiraNoPinPadComQrCode) {
    configura("PRN", "TimeWaitTimeOutCanc", "3");
    configura("PRN", "CarteirasDigitais", "S");
    configura("PRN", "PinPadHabilitado", "S");
    configura("CNXSRV", "PinPad", kel::config::formaTexto("COM3"));
    kel::teste::escreve(dir / "scope.ini", "[0001001]\r\nName=127.0.0.1\r\nPort=2046\r\nTimeOutAdm=60\r\nThinClient=s\r\n"
                                           "[SCOPEAPI]\r\nArqControlPath=" + (dir / "c") + "\r\n");
    const std::vector<std::string> kCarteira = {"ocupado 2", "estado FC34 espera=400", "estado FCF3 linha2=\"PAGUE\"",
                                                "aprova"};
    cenario("[pinpad]\nporta = 3\nqrcode = sim\nlargura = 240\naltura = 320\n" +
            operacao("ScopeCarteiraVirtualEx", "300100", kCarteira) + "qrcode = 00020101021226PIX-DO-SIMULADOR\n" +
            operacao("ScopeCompraCartaoDebito", "300101", kDebito));
    sobeEPronto();
    kel::Campos a = venda("2100", {"003-000=400", "011-000=50", "900-000=1"});
    EXPECT_EQ(a.get("009-000"), "0") << saidaPos;
    ASSERT_FALSE(eventos("ScopePPMMFileLoad").empty()) << "the QR code went to the PIN pad\n" << le(dir / "diario.log");
    kel::Campos b = venda("2101", {"003-000=600", "011-000=20", "900-000=1"});
    EXPECT_EQ(b.get("009-000"), "0") << saidaPos;
    EXPECT_EQ(pos({"--id", "2102", "CNF"}), 0) << saidaPos;
    ASSERT_TRUE(ate([&] { return eventos("# CONFIRMADA").size() == 2; })) << le(dir / "diario.log");
    concordam({"300100", "300101"});
    for (const auto& l : eventos("ScopePPOpenSecure")) EXPECT_EQ(l.find("\"\""), std::string::npos) << l;
}

// Killed once the POS has the approved answer: the sale's row is there, pending; the
// back-end undoes the sale at the next start and the row follows it; the POS's late CNF
// confirms nothing.
TEST_F(VendaE2e, QuedaDepoisDaResposta) {
    cenario(operacao("ScopeCompraCartaoDebito", "300010", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1011", {"003-000=1000", "011-000=20"});
    ASSERT_EQ(r.get("009-000"), "0") << saidaPos;
    // the pending row follows the answer at once
    ASSERT_TRUE(ate([&] { return status() == "P"; })) << status();
    mata();
    EXPECT_EQ(status(), "P");

    // The start-up undoes what the library still holds, and says so in the log too.
    sobeDepoisDaQueda(1);
    EXPECT_EQ(status(), "D");
    EXPECT_NE(log().find("TRANSAÇÃO TEF ANTERIOR DESFEITA\r\n"
                         "A transação TEF anterior foi desfeita (cancelada). Favor reter o cupom TEF!\r\n"),
              std::string::npos);
    EXPECT_NE(log().find("VENDAS PENDENTES DA EXECUÇÃO ANTERIOR ACERTADAS\r\n"
                         "Transação TEF anterior desfeita: SIM\r\nNº controle: CTL300010 - STATUS \"D\"\r\n"),
              std::string::npos);
    EXPECT_EQ(pos({"--id", "1012", "CNF"}), 0) << saidaPos;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(conta("# CONFIRMADA", "300010"), 0);
    EXPECT_EQ(status(), "D");
    concordam({"300010"});
}

// Killed the moment the library approved, before the program wrote the answer: no answer,
// no row; the back-end undoes the sale at the next start.
TEST_F(VendaE2e, QuedaAntesDaResposta) {
    cenario(operacao("ScopeCompraCartaoDebito", "300040", kDebito));
    sobeEPronto();
    {
        MataNoDiario vigia(dir / "diario.log", processos.back(), "# APROVADA", "300040");
        posSemEspera({"--id", "1040", "CRT", "003-000=1000", "011-000=20"});
        ASSERT_TRUE(ate([&] { return vigia.matou(); }));
    }
    mata();
    sobeDepoisDaQueda(1);
    concordam({"300040"});
}

// Killed just after the library confirmed, before the program set the row: the row is
// pending (or, when the kill came a moment later, confirmed already); the next start finds
// nothing undone and the row says confirmed.
TEST_F(VendaE2e, QuedaLogoDepoisDaConfirmacaoNaBiblioteca) {
    cenario(operacao("ScopeCompraCartaoDebito", "300050", kDebito));
    sobeEPronto();
    {
        MataNoDiario vigia(dir / "diario.log", processos.back(), "# CONFIRMADA", "300050");
        EXPECT_EQ(venda("1050", {"003-000=1000", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
        ASSERT_TRUE(ate([&] { return vigia.matou(); }));
    }
    mata();
    const std::string antes = status();
    EXPECT_TRUE(antes == "P" || antes == " ") << "[" << antes << "]";
    sobeDepoisDaQueda(0);
    EXPECT_TRUE(eventos("# DESFEITA").empty());
    EXPECT_EQ(status(), " ");
    concordam({"300050"});
}

// Killed while the second payment of a multi-payment sale is approved: the first payment's
// row was pending; the next start undoes both payments and no row stays pending.
TEST_F(VendaE2e, QuedaNoMeioDaVendaMultipla) {
    cenario(operacao("ScopeCompraCartaoDebito", "300060", kDebito) +
            operacao("ScopeCompraCartaoDebito", "300061", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1060", {"003-000=600", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(status(), "P");
    {
        MataNoDiario vigia(dir / "diario.log", processos.back(), "# APROVADA", "300061");
        posSemEspera({"--id", "1061", "CRT", "003-000=400", "011-000=20", "900-000=1"});
        ASSERT_TRUE(ate([&] { return vigia.matou(); }));
    }
    mata();
    sobeDepoisDaQueda(2);
    EXPECT_EQ(control().front().status, "D");
    concordam({"300060", "300061"});
}

// Killed while the last payment of a multi-payment sale waits for its CNF (an ATV was just
// answered there): all three payments are undone at the next start and their rows with
// them; a later session's outcome touches only its own row.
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
    EXPECT_EQ(status(), "PPP");

    sobeDepoisDaQueda(3);
    EXPECT_EQ(status(), "DDD");
    mata();

    cenario(operacao("ScopeCompraCartaoDebito", "300023", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1024", {"003-000=500", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(pos({"--id", "1025", "CNF"}), 0) << saidaPos;  // closes the new session
    ASSERT_TRUE(ate([&] {
        const auto v = control();
        return v.size() == 4 && v[3].status == " ";
    }));
    EXPECT_EQ(status(), "DDD ");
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

// A sales table that cannot be opened: its box stays up and nothing is served, the back-end
// is not even started; the table is left as it was.
TEST_F(VendaE2e, TabelaDanificadaNadaEAtendido) {
    cenario(operacao("ScopeCompraCartaoDebito", "300070", kDebito));
    kel::teste::escreve(dir / "control.dbf", "");
    ASSERT_GT(sobe(), 0);
    ASSERT_TRUE(ate([&] { return existe(resp() + "/Ativo.001"); })) << le(dir / "saida.txt.err");
    EXPECT_EQ(posSemEspera({"--id", "1070", "CRT", "003-000=1000", "011-000=20", "--confirma"}), 1) << saidaPos;
    EXPECT_TRUE(existe(req() + "/intpos.001")) << "the request waits, unread";
    EXPECT_EQ(kel::teste::aguarda(processos.back(), 0ms), -1) << "still running, its box up";
    EXPECT_EQ(le(dir / "diario.log").find("ScopeOpen"), std::string::npos) << le(dir / "diario.log");
    EXPECT_EQ(fs::file_size(dir / "control.dbf"), 0u);
}

// A response folder that takes no file: the POS gets no status, so the sale is not started
// and nothing is charged; the program is not left waiting for a CNF.
TEST_F(VendaE2e, PastaDeRespostaSomenteLeituraNadaCobrado) {
    cenario(operacao("ScopeCompraCartaoDebito", "300080", kDebito));
    sobeEPronto();
    {
        kel::teste::PastaImutavel trava(resp());
        if (!trava.ativa()) GTEST_SKIP() << "no way to make the folder read-only here";
        EXPECT_EQ(posSemEspera({"--id", "1080", "CRT", "003-000=1000", "011-000=20", "--confirma"}), 1) << saidaPos;
        // Taken from the folder, then the status tried: the folder stays read-only until the
        // log says the status could not be written (a slow program would write it once the
        // folder opens again, and then run the sale).
        ASSERT_TRUE(ate([&] {
            return log().find("ARQUIVO DE STATUS NAO GRAVADO - REQUISICAO NAO ATENDIDA\r\nComando: CRT\r\n"
                              "Identificação: 1080\r\n") != std::string::npos;
        })) << log();
        EXPECT_FALSE(existe(req() + "/intpos.001"));
    }
    EXPECT_EQ(le(dir / "diario.log").find("ScopeCompraCartaoDebito"), std::string::npos) << le(dir / "diario.log");
    EXPECT_TRUE(control().empty());
    EXPECT_EQ(pos({"--id", "1081", "ATV"}), 0) << saidaPos;
}

// Amounts that are not whole positive cents the table's VALOR holds are refused like a sale
// not started ("77"), and never reach the library; the greatest one it holds is charged and
// recorded as given.
TEST_F(VendaE2e, ValoresRecusadosNaoChegamABiblioteca) {
    cenario(operacao("ScopeCompraCartaoDebito", "300090", kDebito));
    sobeEPronto();
    int id = 1090;
    for (const char* valor : {"", "abc", "-1000", "0", "10,00", "10000000000", "123456789012"}) {
        SCOPED_TRACE(std::string("\"") + valor + "\"");
        kel::Campos r = venda(std::to_string(id++), {std::string("003-000=") + valor, "011-000=20"});
        EXPECT_EQ(codigoPos, 0) << saidaPos;
        EXPECT_EQ(r.get("009-000"), "77");
    }
    EXPECT_EQ(le(dir / "diario.log").find("ScopeCompraCartaoDebito"), std::string::npos) << le(dir / "diario.log");
    EXPECT_TRUE(control().empty());

    kel::Campos r = venda("1099", {"003-000=9999999999", "011-000=20"}, "--confirma");
    EXPECT_EQ(r.get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return status() == " "; }));
    EXPECT_EQ(control()[0].valor, "99999999.99");
    concordam({"300090"});
}

