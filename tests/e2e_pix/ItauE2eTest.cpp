// An Itau PIX sale through the real program: the shop sells by wallet only (no card
// back-end), the loopback stand-in of the bank runs in this process, the POS-side client
// drops the CRT with sale type 52 and confirms it, and the table `control` is read back with
// an independent DBF reader. The charge is paid at the second query. Then an "@" ADM refunds
// it by its control number; the operator answers the refund's question with Enter at the
// program's screen (Qt's VNC platform and a keyboard on it).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fakes/ItauFalso.h"
#include "fakes/ShipayFalso.h"
#include "src/common/Configuracao.h"
#include "support/ProgramaE2e.h"
#include "support/TecladoVnc.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::le;

namespace {

class ItauE2e : public kel::teste::ProgramaE2e<> {
protected:
    ItauE2e() {
        esperaResposta = 30;
        limitePos = 45s;
    }
    void SetUp() override {
        ProgramaE2e::SetUp();
        if (HasFatalFailure()) return;
        configura("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
        configura("CNXSRV", "RazaoSocial", kel::config::formaTexto("Padaria Quente"));
        configura("CNXSRV", "ValidaOpenVPN", "N");
        configura("PRN", "HabilitarTEF", "N");
        configura("PRN", "TipoVendaAutomacao", "S");
        configura("PRN", "GerarLog", "S");
        configura("ITAUCASH", "Habilitado", "S");
        configura("ITAUCASH", "ClientID", kel::config::formaTexto("cli-itau-01"));
        configura("ITAUCASH", "ClientSecret", kel::config::formaTexto("seg+redo&=/ %"));
        configura("ITAUCASH", "ChavePix", kel::config::formaTexto("+5511987654321"));
        kel::teste::escreve(dir / "instalacao.ini", "[Instalacao]\r\nItauUrlAutenticacao=" + itau.urlAutenticacao() +
                                                        "\r\nItauUrlApi=" + itau.urlApi() + "\r\nHttpTempoLimite=10\r\n");
    }
    void TearDown() override {
        encerraPeloPdv();
        if (HasFailure()) std::printf("--- program stderr\n%s", le(dir / "saida.txt.err").c_str());
    }
    // The program on Qt's VNC platform, so that a keyboard can reach its screen.
    void sobeComTela() {
        porta = kel::teste::TecladoVnc::portaLivre();
        ASSERT_GT(porta, 0);
        sobeEPronto("vnc:size=1024x768:port=" + std::to_string(porta));
    }
    // The rows of control.dbf as "STATUS|CONTROLE|VALOR|REDE|BANDEIRA|IDSHIPAY".
    std::vector<std::string> control() {
        return linhasDbf("control", "r.status, r.controle.strip(), '%.2f' % r.valor, r.rede.strip(), "
                                    "r.bandeira.strip(), r.idshipay.strip()");
    }

    kel::fakes::ItauFalso itau;
    int porta = -1;
};

TEST_F(ItauE2e, VendaPagaEstornadaPorAdm) {
    itau.consultas({kel::fakes::ConsultaItau::de("ATIVA"), kel::fakes::ConsultaItau::de("CONCLUIDA")});
    sobeComTela();
    const std::string txid = "11222333000181Tolvane00000004321";

    EXPECT_EQ(pos({"--id", "4321", "--confirma", "CRT", "003-000=1250", "011-000=52"}), 0) << saidaPos;
    kel::Campos r = resposta();
    EXPECT_EQ(r.get("000-000"), "CRT");
    EXPECT_EQ(r.get("001-000"), "4321");
    EXPECT_EQ(r.get("009-000"), "0") << saidaPos;
    EXPECT_EQ(r.get("011-000"), "52");
    EXPECT_NE(saidaPos.find("TRANSA"), std::string::npos) << saidaPos;
    EXPECT_NE(saidaPos.find(txid), std::string::npos) << "the charge's id on the receipt: " << saidaPos;
    EXPECT_NE(saidaPos.find("000-000 = CNF\r\n001-000 = 4321\r\n999-999 = 0"), std::string::npos) << saidaPos;
    ASSERT_EQ(itau.cobrancas().size(), 1u);
    EXPECT_EQ(itau.cobrancas()[0].txid, txid);
    EXPECT_EQ(itau.cobrancas()[0].original, "12.50");
    EXPECT_EQ(itau.cobrancas()[0].estado, "CONCLUIDA");
    EXPECT_EQ(itau.requisicoes("PATCH", "cob").size(), 0u);
    EXPECT_EQ(le(dir / "QRCode.png"), kel::fakes::ShipayFalso::png());
    ASSERT_TRUE(kel::teste::ate([&] { return control() == std::vector<std::string>{" |00000004321|12.50|ITAU|PIX|" + txid}; }, 10s))
        << ::testing::PrintToString(control());

    // The refund by control number: Enter at the screen answers "Sim" to its question.
    kel::teste::TecladoVnc teclado;
    ASSERT_TRUE(teclado.conecta(porta, 10s)) << "the program's screen could not be reached";
    std::atomic<bool> fim{false};
    std::thread operador([&] {
        while (!fim) {
            // the question is the only window during the refund; Enter reaches nothing else
            if (itau.requisicoes("GET", "cob").size() < 3) teclado.tecla(kel::teste::TecladoVnc::Enter);
            std::this_thread::sleep_for(300ms);
        }
    });
    const int codigo = pos({"--id", "4322", "ADM", "003-000=1250", "011-000=1050", "900-000=@", "900-001=00000004321"});
    fim = true;
    operador.join();
    EXPECT_EQ(codigo, 0) << saidaPos;
    kel::Campos a = resposta();
    EXPECT_EQ(a.get("000-000"), "ADM");
    EXPECT_EQ(a.get("001-000"), "4322");
    EXPECT_EQ(a.get("009-000"), "0") << saidaPos;
    const auto d = itau.requisicoes("PUT", "devolucao");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].corpo, "{ \"valor\": \"12.50\" }");
    ASSERT_TRUE(itau.cobranca(txid));
    EXPECT_EQ(itau.cobranca(txid)->devolucoes, (std::vector<std::string>{"11222333000181Tolvane00000004322"}));
    EXPECT_TRUE(kel::teste::ate([&] { return control() == std::vector<std::string>{"C|00000004321|12.50|ITAU|PIX|" + txid}; }, 10s))
        << ::testing::PrintToString(control());
    EXPECT_TRUE(itau.recusas().empty()) << ::testing::PrintToString(itau.recusas());

    // no secret or token in the day's traces and logs
    const std::string logs = kel::teste::arquivosQueComecam(dir.path(), "HTTP_Itau") + kel::teste::arquivosQueComecam(dir.path(), "Kelvoran");
    EXPECT_NE(logs.find("/pix_recebimentos/v2/cob/"), std::string::npos) << "the trace was written";
    for (const std::string& s : {std::string("seg+redo"), std::string("seg%2Bredo"), itau.ultimoToken()})
        EXPECT_EQ(logs.find(s), std::string::npos) << s;
}

}  // namespace
