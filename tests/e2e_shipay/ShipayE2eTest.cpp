// A Shipay sale through the real program: the shop uses only wallets (no card back-end), the
// loopback stand-in runs in this process as the Shipay API, the POS-side client drops the
// CRT with sale type 51 and confirms it, and the table `control` is read back with an
// independent DBF reader. No operator: the one active wallet is taken and the stand-in
// reports the order paid at the first query.
#include "e2e_shipay/ShipayE2eFixture.h"

namespace {

using kel::teste::ShipayE2e;
using kel::teste::le;

TEST_F(ShipayE2e, VendaPagaRespondidaConfirmadaEGravada) {
    shipay.consultas({kel::fakes::Consulta::de("approved")});
    sobeEPronto();
    EXPECT_EQ(shipay.requisicoes("POST", "//pdvauth").size(), 1u) << "logged in at start-up";

    EXPECT_EQ(pos({"--id", "4321", "--confirma", "CRT", "003-000=1250", "011-000=51"}), 0) << saidaPos;
    const std::size_t i = saidaPos.find("--- intpos.001\n");
    ASSERT_NE(i, std::string::npos) << saidaPos;
    std::string texto = saidaPos.substr(i + 15);
    const kel::Campos r = kel::pdv::interpreta(texto.substr(0, texto.find("--- ")));
    EXPECT_EQ(r.get("000-000"), "CRT");
    EXPECT_EQ(r.get("001-000"), "4321");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("011-000"), "51");
    EXPECT_EQ(r.get("731-000"), "0");
    EXPECT_EQ(r.get("732-000"), "1");
    EXPECT_NE(saidaPos.find("SHIPAY"), std::string::npos) << saidaPos;
    EXPECT_NE(saidaPos.find("ord-1"), std::string::npos) << "the order's id on the receipt: " << saidaPos;
    // the POS's CNF is answered with its status
    EXPECT_NE(saidaPos.find("000-000 = CNF\r\n001-000 = 4321\r\n999-999 = 0"), std::string::npos) << saidaPos;

    ASSERT_EQ(shipay.pedidos().size(), 1u);
    EXPECT_EQ(shipay.pedidos()[0].ref, "4321");
    EXPECT_EQ(shipay.pedidos()[0].total, 12.5);
    EXPECT_EQ(shipay.pedidos()[0].estado, "approved");
    EXPECT_EQ(shipay.requisicoes("DELETE", "//order/*").size(), 0u);
    EXPECT_EQ(le(dir / "QRCode.png"), kel::fakes::ShipayFalso::png());
    EXPECT_EQ(control(), (std::vector<std::string>{" |4321|12.50|SHIPAY|pix|ord-1| |0"}));
    EXPECT_TRUE(shipay.recusas().empty());

    // no key, secret or token in the day's traces and logs
    const std::string logs = kel::teste::arquivosQueComecam(dir.path(), "HTTP_Shipay") + kel::teste::arquivosQueComecam(dir.path(), "Kelvoran");
    EXPECT_NE(logs.find("//order"), std::string::npos) << "the trace was written";
    for (const std::string& s : {std::string("sk+segredo"), std::string("ak-loja"), shipay.tokenAcesso(),
                                 shipay.tokenRenovacao()})
        EXPECT_EQ(logs.find(s), std::string::npos) << s;
}

}  // namespace
