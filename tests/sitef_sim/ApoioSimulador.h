// The simulated SiTef library in a temporary folder with its clisitef.ini, its state file and
// a scenario, loaded through our bindings.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "src/common/Instalacao.h"
#include "src/common/Paths.h"
#include "src/sitef/SitefApi.h"
#include "support/SitefSimulado.h"
#include "support/TempDir.h"

namespace kel::teste {

// The software house's CNPJ of these tests (any 14 digits).
inline const std::string kSoftwareHouse = "99888777000166";
inline const std::string kParametros = "[ParmsClient=1=11222333000181;2=" + kSoftwareHouse + "]";
inline const std::string kChave = std::string(276, 'A') + "QQ==";  // 280 Base64 characters
inline const std::string kIdentificador = "12.345.678/0001-95";
inline std::string descricaoCaptura(int n) {
    const std::string prompt = n == 11 ? "Digite seu CPF:" : "Digite o CNPJ:";
    return "01" + std::to_string(n) + std::to_string(n) + prompt + std::string(32 - prompt.size(), ' ') + "Confirme:" +
           std::string(7, ' ');
}

class SimuladorSitef : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.carregado()) << dlerror();
        paths::setPrograma(dir.path());
        instalacao::define("BibliotecaSitef", KEL_SITEF_SIMULADOR);
        escreve(dir / "clisitef.ini", "[SiTef]\r\nEnderecoIP=127.0.0.1\r\n[PinPadCompartilhado]\r\nPorta=AUTO_USB\r\n");
        setenv("SITEFSIM_INI", (dir / "clisitef.ini").c_str(), 1);
        setenv("SITEFSIM_ESTADO", (dir / "estado").c_str(), 1);
        unsetenv("SITEFSIM_CENARIO");
        unsetenv("SITEFSIM_DIARIO");
        cenario("");
    }
    void TearDown() override {
        unsetenv("SITEFSIM_INI");
        unsetenv("SITEFSIM_ESTADO");
        instalacao::limpa();
    }

    // Loads a scenario (its text; empty: the defaults) and forgets every earlier state but the
    // server's, as a new process would.
    void cenario(const std::string& texto) {
        const std::string arq = dir / "cenario.ini";
        escreve(arq, texto);
        ASSERT_EQ(sim.cenario(arq), 0) << sim.diario();
        sim.limpaDiario();
    }
    void configura() {
        ASSERT_EQ(SITEF_CONFIGURAINTSITEFINTERATIVOEX("127.0.0.1", "00000012", "QV000001", "0", kParametros), 0)
            << sim.diario();
    }
    // A credit sale of 12,50 with coupon 41, as the system starts it.
    RetornoSitef venda(int32_t funcao = 3, const std::string& cupom = "41") {
        return SITEF_INICIAFUNCAOSITEFINTERATIVO(funcao, "12.50", cupom, "20250115", "143000", "001", "");
    }

    TempDir dir;
    SitefSimulado sim{KEL_SITEF_SIMULADOR};
};

}  // namespace kel::teste
