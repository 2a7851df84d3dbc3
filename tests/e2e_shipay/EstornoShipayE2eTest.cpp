// Shipay after the sale, through the real program with the operator's keys typed over VNC:
// a paid wallet sale refunded by an "@" ADM that names its control number (the operator
// agrees in the box), and a sale cancelled off-line while Shipay is down, whose order the
// queue's sweep cancels at Shipay once it is back.
#include <atomic>
#include <thread>

#include "e2e_shipay/ShipayE2eFixture.h"

namespace {

using kel::teste::ShipayE2e;
using kel::teste::TecladoVnc;
using kel::teste::ate;
using kel::teste::le;
using namespace std::chrono_literals;

class EstornoShipayE2e : public ShipayE2e {
protected:
    // Runs the client in a thread while `operador` acts, until the client is done.
    int posComOperador(std::vector<std::string> args, const std::function<void(const std::atomic<bool>&)>& operador) {
        std::atomic<bool> fim{false};
        int codigo = -1;
        std::thread t([&] {
            codigo = pos(std::move(args));
            fim = true;
        });
        operador(fim);
        t.join();
        return codigo;
    }
};

TEST_F(EstornoShipayE2e, VendaPagaEstornadaPeloAdm) {
    shipay.consultas({kel::fakes::Consulta::de("approved")});
    sobeEPronto(true);
    ASSERT_EQ(pos({"--id", "4321", "--confirma", "CRT", "003-000=1250", "011-000=51"}), 0) << saidaPos;
    ASSERT_EQ(resposta().get("009-000"), "0") << saidaPos;
    ASSERT_EQ(control(), (std::vector<std::string>{" |4321|12.50|SHIPAY|pix|ord-1| |0"}));

    // "Confirma estorno desta compra?": the operator presses Enter (Sim is the default)
    const int codigo = posComOperador({"--id", "4322", "ADM", "011-000=1050", "900-000=@", "900-001=4321", "003-000=1250"},
                                      [&](const std::atomic<bool>& fim) {
                                          while (!fim && shipay.requisicoes("DELETE", "//order/*").empty()) {
                                              std::this_thread::sleep_for(300ms);
                                              if (!fim) teclado.tecla(TecladoVnc::Enter);
                                          }
                                      });
    EXPECT_EQ(codigo, 0) << saidaPos;
    const kel::Campos r = resposta();
    EXPECT_EQ(r.get("000-000"), "ADM") << saidaPos;
    EXPECT_EQ(r.get("001-000"), "4322");
    EXPECT_EQ(r.get("009-000"), "0") << saidaPos;
    EXPECT_EQ(r.get("730-000"), "51");
    EXPECT_NE(saidaPos.find("SHIPAY CANCELADA"), std::string::npos) << saidaPos;
    EXPECT_EQ(shipay.pedido("ord-1")->estado, "refunded");
    EXPECT_EQ(shipay.requisicoes("DELETE", "//order/*").size(), 1u);
    EXPECT_TRUE(ate([&] { return control() == std::vector<std::string>{"C|4321|12.50|SHIPAY|pix|ord-1| |0"}; }, 5s))
        << control()[0];
    EXPECT_TRUE(shipay.recusas().empty()) << shipay.recusas()[0];
}

TEST_F(EstornoShipayE2e, CancelamentoOfflineEnviadoPelaVarreduraQuandoShipayVolta) {
    // the first query fails: the operator is offered the off-line choice
    shipay.falha("GET", "//order/*", {503, R"({"code":503,"message":"Service Unavailable"})"});
    sobeEPronto(true);
    const int codigo = posComOperador({"--id", "5001", "CRT", "003-000=990", "011-000=51"}, [&](const std::atomic<bool>& fim) {
        ASSERT_TRUE(ate([&] { return fim || !shipay.requisicoes("GET", "//order/*").empty(); }, 20s));
        // Shipay goes down; "Cancelar Venda" (F11) queues the order's cancel
        shipay.derruba();
        std::this_thread::sleep_for(500ms);
        teclado.tecla(TecladoVnc::F11);
    });
    EXPECT_EQ(codigo, 0) << saidaPos;
    EXPECT_EQ(resposta().get("009-000"), "77") << saidaPos;
    EXPECT_EQ(shipoff(), (std::vector<std::string>{"ord-1|P"}));

    // sweeps while it is down leave the row pending
    std::this_thread::sleep_for(11s);
    EXPECT_EQ(shipoff(), (std::vector<std::string>{"ord-1|P"}));
    EXPECT_EQ(shipay.pedido("ord-1")->estado, "pending");

    shipay.levanta();
    EXPECT_TRUE(ate([&] { return shipoff() == std::vector<std::string>{"ord-1|R"}; }, 15s, 250ms)) << le(dir / "saida.txt.err");
    EXPECT_EQ(shipay.pedido("ord-1")->estado, "cancelled");
    const auto d = shipay.requisicoes("DELETE", "//order/*");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].cabecalho("authorization"), "Bearer " + shipay.tokenAcesso());
    EXPECT_TRUE(shipay.recusas().empty()) << shipay.recusas()[0];
}

}  // namespace
