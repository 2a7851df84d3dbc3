// Administrative requests through the real program: a confirmed debit sale is refunded by
// an "@" ADM that names its control number, with no operator; the answer, the back-end's
// journal and the sales row must agree.
#include "e2e_sale/VendaE2eFixture.h"

namespace {

class AdministrativaE2e : public VendaE2e {};

TEST_F(AdministrativaE2e, EstornoArrobaDeDebitoConfirmado) {
    cenario(operacao("ScopeCompraCartaoDebito", "300001", kDebito) +
            operacao("ScopeCancelamento", "300002", {"ocupado 2", "aprova"}));
    sobeEPronto();
    kel::Campos v = venda("1001", {"003-000=1000", "011-000=20"}, "--confirma");
    ASSERT_EQ(v.get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return conta("# CONFIRMADA", "300001") == 1 && status() == " "; }));

    kel::Campos r =
        administrativa("1002", {"003-000=1000", "011-000=1050", "900-000=@", "900-001=CTL300001"});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_NE(saidaPos.find("--- intpos.sts"), std::string::npos) << saidaPos;
    EXPECT_EQ(r.get("000-000"), "ADM");
    EXPECT_EQ(r.get("001-000"), "1002");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("011-000"), "0");
    EXPECT_EQ(r.get("730-000"), "51");
    EXPECT_EQ(r.get("999-999"), "0");
    // The refund went to the library with the sale's amount, was confirmed without the
    // POS's CNF, and the sale's row is marked refunded.
    EXPECT_EQ(conta("# APROVADA", "300002"), 1);
    ASSERT_TRUE(ate([&] { return conta("# CONFIRMADA", "300002") == 1 && status() == "C"; }))
        << le(dir / "diario.log");
    std::vector<Linha> linhas = control();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].controle, "CTL300001");
}

TEST_F(AdministrativaE2e, EstornoNegadoRespondeCanceladoENaoMarca) {
    configura("PRN", "TimeWaitTimeOutCanc", "3");
    cenario(operacao("ScopeCompraCartaoDebito", "300011", kDebito) +
            operacao("ScopeCancelamento", "300012", {"ocupado 2", "fim FFFF"}));
    sobeEPronto();
    ASSERT_EQ(venda("1011", {"003-000=1000", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return conta("# CONFIRMADA", "300011") == 1 && status() == " "; }));

    kel::Campos r =
        administrativa("1012", {"003-000=1000", "011-000=1050", "900-000=@", "900-001=CTL300011"});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("000-000"), "ADM");
    EXPECT_EQ(r.get("009-000"), "77");
    EXPECT_TRUE(eventos("# CONFIRMADA").size() == 1) << "only the sale is confirmed";
    EXPECT_EQ(status(), " ");
}

TEST_F(AdministrativaE2e, CodigoDesconhecidoRespondeCancelado) {
    cenario("");
    sobeEPronto();
    kel::Campos r = administrativa("1021", {"011-000=9999", "900-000=@"});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("000-000"), "ADM");
    EXPECT_EQ(r.get("001-000"), "1021");
    EXPECT_EQ(r.get("009-000"), "77");
}

}  // namespace
