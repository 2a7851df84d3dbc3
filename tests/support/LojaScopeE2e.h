// The end-to-end layer of a card shop on the Scope road: the program folder of ProgramaE2e
// with the shop's settings (no VPN check, company 0001 branch 001 POS 001, no PIN pad of its
// own, the sale type from the POS, no pause after an approval, the transaction log on), the
// simulated Scope library in instalacao.ini, its scope.ini, and the simulator's settings
// (scope.ini, scenario cenario.ini and journal diario.log of the temporary folder) in the
// environment the started program inherits. The scenario and what the journal must show
// stay in each fixture.
//
// Runs on the test's thread only; the environment is set by preparaLojaScope and cleared in
// TearDown.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "src/common/Configuracao.h"
#include "support/ProgramaE2e.h"

namespace kel::teste {

template <class Base = ::testing::Test>
class LojaScopeE2e : public ProgramaE2e<Base> {
protected:
    // `maisInstalacao`: lines added to instalacao.ini; `maisEmpresa`: lines added to the
    // company's section of scope.ini (each line ending in "\r\n").
    void preparaLojaScope(const std::string& maisInstalacao = "", const std::string& maisEmpresa = "") {
        const std::string c = this->home() + "/c";
        std::filesystem::create_directories(c);
        this->configura("CNXSRV", "CNPJ", config::formaTexto("11.222.333/0001-81"));
        this->configura("CNXSRV", "ValidaOpenVPN", "N");
        this->configura("CNXSRV", "Empresa", config::formaTexto("0001", 8));
        this->configura("CNXSRV", "Filial", config::formaTexto("001", 4));
        this->configura("CNXSRV", "PDV", config::formaTexto("001"));
        this->configura("PRN", "PinPadHabilitado", "N");
        this->configura("PRN", "TipoVendaAutomacao", "S");
        this->configura("PRN", "TimeWaitAprovado", "0");
        this->configura("PRN", "GerarLog", "S");
        escreve(this->home() + "/instalacao.ini", "[Instalacao]\r\nBibliotecaScope=" + binario("platform/scope/libScopeApi.so") +
                                                      "\r\nRaizDriveC=" + c + "\r\n" + maisInstalacao);
        escreve(this->home() + "/scope.ini", "[0001001]\r\nName=127.0.0.1\r\nPort=2046\r\nTimeOutAdm=60\r\n" + maisEmpresa +
                                                 "[SCOPEAPI]\r\nArqControlPath=" + c + "\r\n");
        ::setenv("SCOPESIM_INI", (this->home() + "/scope.ini").c_str(), 1);
        ::setenv("SCOPESIM_CENARIO", (this->dir / "cenario.ini").c_str(), 1);
        ::setenv("SCOPESIM_DIARIO", (this->dir / "diario.log").c_str(), 1);
    }
    void TearDown() override {
        ProgramaE2e<Base>::TearDown();
        ::unsetenv("SCOPESIM_INI");
        ::unsetenv("SCOPESIM_CENARIO");
        ::unsetenv("SCOPESIM_DIARIO");
    }
};

}  // namespace kel::teste
