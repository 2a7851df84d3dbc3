// Card sales of the real program reported to the ConnectyPay stand-in: the POS-side client
// drops the requests, the simulated Scope library answers the card side, and control.dbf
// is read back with an independent DBF reader. A sale made while the service is down stays
// unsent; the resend, run here on the program's own folder, sends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/ConnectyPayFake.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "src/web/ConnectyPay.h"
#include "support/AlertasGravados.h"
#include "support/LojaScopeE2e.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::le;

namespace {

struct Linha {
    std::string controle, connecty, codaut, nsu;
};

const std::vector<std::string> kDebito = {"ocupado 2", "estado FC09 espera=1", "estado FC46", "aprova"};

std::string operacao(const std::string& nsu) {
    std::string s = "[operacao]\ninicio = ScopeCompraCartaoDebito\n";
    for (const auto& p : kDebito) s += "passo = " + p + "\n";
    return s + "nsu = " + nsu + "\ncontrole = CTL" + nsu + "\nautorizacao = A" + nsu + "\n";
}

class ConnectyPayE2e : public kel::teste::LojaScopeE2e<> {
protected:
    void SetUp() override {
        LojaScopeE2e::SetUp();
        if (HasFatalFailure()) return;
        // A ConnectyPay shop on the Scope road; the sale type from the POS.
        preparaLojaScope("ConnectyPayUrl=" + cp.base() + "\r\nHttpTempoLimite=5\r\n", "SoftDescriptor=LOJA DO ZE\r\n");
        configura("CNXSRV", "StatusTef", "3");
        configura("CNXSRV", "UsaConnectyPay", "S");
        configura("CNXSRV", "NumeroSeriePOS", kel::config::formaTexto("SER1234567", 30));
    }
    void TearDown() override {
        LojaScopeE2e::TearDown();
        if (HasFailure())
            std::printf("--- journal\n%s--- program stderr\n%s--- service refusals\n", le(dir / "diario.log").c_str(),
                        le(dir / "saida.txt.err").c_str());
        for (const auto& r : cp.recusas()) std::printf("%s\n", r.c_str());
    }
    void cenario(const std::string& operacoes) { kel::teste::escreve(dir / "cenario.ini", "[geral]\nrepete = nao\n" + operacoes); }

    // A debit sale of R$ 10,00 confirmed by the POS; true when it was approved.
    bool vendaConfirmada(const std::string& id) {
        pos({"--id", id, "--confirma", "CRT", "003-000=1000", "011-000=20"});
        return saidaPos.find("009-000 = 0\r\n") != std::string::npos;
    }
    std::vector<Linha> control() {
        std::vector<Linha> v;
        for (const auto& l : linhasDbf("control", "r.controle.strip(), r.connecty, r.codaut, str(r.nsu)")) {
            const auto c = kel::teste::separa(l);
            if (c.size() == 4) v.push_back({c[0], c[1], c[2], c[3]});
        }
        return v;
    }
    bool umaLinhaMarcada(const std::string& marca) {
        const auto v = control();
        return v.size() == 1 && v[0].connecty == marca;
    }
    void confereRegistro(const kel::fakes::VendaRecebida& r, const std::string& nsu, const std::string& codaut) {
        EXPECT_EQ(r.nomes(), kel::fakes::camposVendaConnectyPay());
        EXPECT_EQ(r.valor("Estabelecimento"), "LOJA DO ZE");
        EXPECT_EQ(r.valor("Version"), "040224");
        EXPECT_EQ(r.valor("Nrserpos"), kel::PadR("SER1234567", 30));
        EXPECT_EQ(r.valor("Valorpgto"), "10.00");
        EXPECT_EQ(r.valor("Respag"), "APROVADO");
        EXPECT_EQ(r.valor("Tipotrans"), "DEBITO A VISTA");
        EXPECT_EQ(r.valor("Nsuaut"), nsu);
        EXPECT_EQ(r.valor("Codaut"), codaut);
        EXPECT_FALSE(kel::Trim(r.valor("Bandeira")).empty());
        EXPECT_EQ(kel::Trim(r.valor("Nomeinst")), kel::Trim(r.valor("Bandeira")));
        EXPECT_EQ(r.valor("Qtdparc"), "0");
        EXPECT_EQ(r.valor("Codsitef"), "295999");
        EXPECT_EQ(r.valor("Coditerm"), "SER123");
    }

    kel::fakes::ConnectyPayFake cp;
};

TEST_F(ConnectyPayE2e, VendaConfirmadaChegaAoServicoEALinhaFicaMarcada) {
    cenario(operacao("300001"));
    sobeEPronto();
    ASSERT_TRUE(vendaConfirmada("2001")) << saidaPos;
    ASSERT_TRUE(kel::teste::ate([&] { return cp.recebidos().size() == 1 && umaLinhaMarcada("S"); }, 20s, 50ms))
        << cp.recebidos().size();
    const auto v = control();
    confereRegistro(cp.recebidos()[0], "300001", v[0].codaut);
    EXPECT_TRUE(cp.recusas().empty());
    EXPECT_FALSE(existe(dir / "ErroConnectyPay.log")) << le(dir / "ErroConnectyPay.log");
    // the program goes on serving
    EXPECT_EQ(pos({"--id", "2002", "ATV"}), 0) << saidaPos;
}

TEST_F(ConnectyPayE2e, VendaComOServicoForaDoArSaiNoReenvio) {
    cp.derruba();
    cenario(operacao("300002"));
    sobeEPronto();
    ASSERT_TRUE(vendaConfirmada("2003")) << saidaPos;
    ASSERT_TRUE(kel::teste::ate(
        [&] { return le(dir / "ErroConnectyPay.log").find("Falha na conex\x84o\t\r\n") != std::string::npos; }, 20s))
        << le(dir / "ErroConnectyPay.log");
    ASSERT_TRUE(umaLinhaMarcada(" "));
    // The program waits on the operator's alert; the till is closed meanwhile.
    kel::teste::mata(processos.back());
    processos.pop_back();
    cp.levanta();

    // The resend on the program's folder, over its table, as the dialog runs it.
    const fs::path antes = fs::current_path();
    kel::instalacao::limpa();
    kel::paths::setPrograma(dir.path());
    kel::config::reinicia();
    fs::current_path(dir.path());
    int n = 0;
    {
        kel::teste::ComAlertas alertas{false};
        ASSERT_TRUE(kel::VARARIZIZAVIVIVOR_ABRETABELAS(true));
        kel::CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO(kel::hoje(), kel::hoje(), n);
        kel::dbf::areas().fechaTodas();
    }
    fs::current_path(antes);
    kel::config::reinicia();
    EXPECT_EQ(n, 1);
    ASSERT_EQ(cp.recebidos().size(), 1u);
    const auto v = control();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].connecty, "S");
    confereRegistro(cp.recebidos()[0], "300002", v[0].codaut);
    EXPECT_TRUE(cp.recusas().empty());
}

}  // namespace
