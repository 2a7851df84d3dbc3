// A program folder (also the current folder) with its clisitef.ini and a shop on the SiTef
// back-end, the simulated SiTef library as the installation's library, its server state in
// the folder, a recorder for the operator's boxes and a fixed idle text.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/sitef/ConexaoSitef.h"
#include "src/sitef/PinPadSitef.h"
#include "src/sitef/SitefApi.h"
#include "support/AlertasGravados.h"
#include "support/PastaPrograma.h"
#include "support/SitefSimulado.h"

namespace kel::teste {

inline const std::string kSoftwareHouse = "99888777000166";
inline const std::string kOcioso = "  ZURIVUDOVUD     PDV 001     ";
inline const std::string kConfiguraCerta =
    R"(ConfiguraIntSiTefInterativoEx("127.0.0.1", "00000012", "QV000001", "0", "[ParmsClient=1=11222333000181;2=**************]") -> 0)";

class InicioSitef : public PastaPrograma {
protected:
    void SetUp() override {
        entraNaPasta();
        PastaPrograma::SetUp();
        ASSERT_TRUE(sim.carregado());
        instalacao::define("BibliotecaSitef", KEL_SITEF_SIMULADOR);
        instalacao::define(sitef::AJUSTE_CNPJ_SOFTWARE_HOUSE, kSoftwareHouse);
        setenv("SITEFSIM_ESTADO", (dir / "clisitef-sim.estado").c_str(), 1);
        unsetenv("SITEFSIM_INI");
        unsetenv("SITEFSIM_CENARIO");
        unsetenv("SITEFSIM_DIARIO");
        clisitefIni("127.0.0.1", "AUTO_USB");
        config::grava("CNXSRV", "StatusTef", "1");
        config::grava("CNXSRV", "CNPJ", config::formaTexto("11.222.333/0001-81"));
        config::grava("CNXSRV", "Empresa", config::formaTexto("0012", 8));
        config::grava("CNXSRV", "PDV", config::formaTexto("001"));
        sitef::reinicia();
        ganchosSitef().mensagemPadraoPinPad = [] { return kOcioso; };
        cenario("");
    }
    void TearDown() override {
        sitef::liberaBiblioteca(HTEFHANDLEDLL);
        HTEFHANDLEDLL = nullptr;
        ganchosSitef() = GanchosSitef{};
        sitef::reinicia();
        unsetenv("SITEFSIM_ESTADO");
        instalacao::limpa();
        PastaPrograma::TearDown();
    }

    void clisitefIni(const std::string& endereco, const std::string& porta) {
        std::string s;
        if (!endereco.empty()) s += "[SiTef]\r\nEnderecoIP=" + endereco + "\r\n";
        s += "[PinPadCompartilhado]\r\nPorta=" + porta + "\r\n";
        escreve(dir / "clisitef.ini", s);
    }
    // Loads a scenario and forgets the library's process state, as a new process would.
    void cenario(const std::string& texto) {
        escreve(dir / "cenario.ini", texto);
        ASSERT_EQ(sim.cenario(dir / "cenario.ini"), 0) << sim.diario();
        sim.limpaDiario();
    }
    std::string dados(const std::string& chave) { return config::ler("DADOS", chave); }

    ComAlertas caixas;
    SitefSimulado sim{KEL_SITEF_SIMULADOR};
};

}  // namespace kel::teste
