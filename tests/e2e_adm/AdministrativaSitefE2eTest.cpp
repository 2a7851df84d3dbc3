// Administrative requests through the real program on the SiTef back-end: a confirmed debit
// sale is refunded by an "@" ADM that names its control number, with no operator; the
// answer, the simulated library's journal and the sales row must agree.
#include "e2e_sitef/VendaSitefE2eFixture.h"

namespace {

class AdministrativaSitefE2e : public VendaSitefE2e {};

TEST_F(AdministrativaSitefE2e, EstornoArrobaDeDebitoConfirmado) {
    sobeEPronto();
    ASSERT_EQ(venda("4001", {"003-000=1250", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return finalizadas("# CONFIRMADA", "12.50") == 1 && status() == " "; }))
        << le(dir / "diario.log");
    const std::string controle = control().at(0).controle;
    ASSERT_FALSE(controle.empty());

    kel::Campos r = administrativa("4002", {"003-000=1250", "011-000=1050", "900-000=@", "900-001=" + controle});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_NE(saidaPos.find("--- intpos.sts"), std::string::npos) << saidaPos;
    EXPECT_EQ(r.get("000-000"), "ADM");
    EXPECT_EQ(r.get("001-000"), "4002");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("730-000"), "51");
    // the debit sale's cancellation, confirmed without the POS's CNF; the row is marked
    EXPECT_EQ(eventos("IniciaFuncaoSiTefInterativo(211,").size(), 1u) << le(dir / "diario.log");
    ASSERT_TRUE(ate([&] { return !eventos("# CONFIRMADA funcao=211").empty() && status() == "C"; }))
        << le(dir / "diario.log") << status();
    EXPECT_EQ(pendentesNoSimulador(), 0);
}

TEST_F(AdministrativaSitefE2e, EstornoNegadoRespondeCanceladoENaoMarca) {
    cenario("[funcao]\ninicio = inicia\nfuncao = 211\npasso = 1 texto=\"NEGADA\"\npasso = fim -40\n");
    sobeEPronto();
    ASSERT_EQ(venda("4011", {"003-000=900", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return finalizadas("# CONFIRMADA", "9.00") == 1 && status() == " "; }));
    kel::Campos r = administrativa(
        "4012", {"003-000=900", "011-000=1050", "900-000=@", "900-001=" + control().at(0).controle});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "77");
    // the failed cancellation's start is undone after the answer
    EXPECT_TRUE(ate([&] { return pendentesNoSimulador() == 0; })) << le(dir / "clisitef-sim.estado");
    EXPECT_EQ(status(), " ");
}

// An "@" reprint of the sale's receipt: SiTef's reprint function, the answer with the
// reprint's operation and the sale's amount in cents; nothing is left to finish.
TEST_F(AdministrativaSitefE2e, ReimpressaoArrobaDaVenda) {
    sobeEPronto();
    ASSERT_EQ(venda("4021", {"003-000=1250", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return finalizadas("# CONFIRMADA", "12.50") == 1 && status() == " "; }));
    kel::Campos r = administrativa(
        "4022", {"011-000=1051", "900-000=@", "900-001=" + control().at(0).controle, "900-002=L"});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "0") << le(dir / "diario.log");
    EXPECT_EQ(r.get("730-000"), "49");
    EXPECT_EQ(r.get("003-000"), "1250");
    EXPECT_EQ(eventos("IniciaFuncaoSiTefInterativo(112,").size(), 1u) << le(dir / "diario.log");
    EXPECT_EQ(status(), " ");
    EXPECT_EQ(pendentesNoSimulador(), 0);
}

}  // namespace
