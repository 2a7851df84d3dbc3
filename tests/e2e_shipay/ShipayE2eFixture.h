// The Shipay end-to-end fixture: a shop that sells by wallet only (no card back-end), the
// loopback Shipay stand-in in this process as the API, the real program started on a
// temporary program folder and driven by the POS-side client, and independent DBF readers
// for `control` and `shipoff`. With a keyboard (sobeEPronto(true)) the program runs on Qt's
// VNC platform and the test types the operator's keys (tests/support/TecladoVnc.h).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fakes/ShipayFalso.h"
#include "src/common/Configuracao.h"
#include "support/ProgramaE2e.h"
#include "support/TecladoVnc.h"

namespace kel::teste {

using namespace std::chrono_literals;

class ShipayE2e : public ProgramaE2e<> {
protected:
    ShipayE2e() {
        esperaResposta = 30;
        limitePos = 45s;
    }
    void SetUp() override {
        ProgramaE2e::SetUp();
        if (HasFatalFailure()) return;
        // a shop that sells by wallet only: no card back-end to start
        configura("CNXSRV", "CNPJ", config::formaTexto("11.222.333/0001-81"));
        configura("CNXSRV", "RazaoSocial", config::formaTexto("Padaria Quente"));
        configura("CNXSRV", "ValidaOpenVPN", "N");
        configura("PRN", "HabilitarTEF", "N");
        configura("PRN", "TipoVendaAutomacao", "S");
        configura("PRN", "GerarLog", "S");
        configura("SHIPAY", "Habilitado", "S");
        configura("SHIPAY", "AccessKey", config::formaTexto("ak-loja+1'"));
        configura("SHIPAY", "SecretKey", config::formaTexto("sk+segredo'/="));
        configura("SHIPAY", "ClientID", config::formaTexto("cli-001"));
        escreve(dir / "instalacao.ini",
                "[Instalacao]\r\nShipayUrlProducao=" + shipay.base() + "\r\nHttpTempoLimite=10\r\n");
    }
    void TearDown() override {
        encerraPeloPdv();
        if (HasFailure()) std::printf("--- program stderr\n%s", le(dir / "saida.txt.err").c_str());
    }
    // Starts the program (on the VNC platform with the keyboard connected, when asked) and
    // waits until it answers an ATV.
    void sobeEPronto(bool comTeclado = false) {
        if (!comTeclado) return ProgramaE2e::sobeEPronto();
        const int porta = TecladoVnc::portaLivre();
        ASSERT_GT(porta, 0);
        ASSERT_GT(sobe("vnc:port=" + std::to_string(porta)), 0);
        ASSERT_TRUE(teclado.conecta(porta, 20s)) << le(dir / "saida.txt.err");
        aguardaPronto();
    }

    // The rows of control.dbf as "STATUS|CONTROLE|VALOR|REDE|BANDEIRA|IDSHIPAY|TIPOCARTAO|PARCELAS".
    std::vector<std::string> control() {
        return linhasDbf("control",
                         "r.status, r.controle.strip(), '%.2f' % r.valor, r.rede.strip(), r.bandeira.strip(), "
                         "r.idshipay.strip(), r.tipocartao, str(r.parcelas)");
    }
    // The rows of shipoff.dbf as "IDSHIPAY|STATUS".
    std::vector<std::string> shipoff() { return linhasDbf("shipoff", "r.idshipay.strip(), r.status"); }

    fakes::ShipayFalso shipay;
    TecladoVnc teclado;
};

}  // namespace kel::teste
