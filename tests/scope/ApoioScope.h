// The simulated Scope library loaded through our bindings, in a temporary folder with its
// scope.ini and a scenario, plus access to its journal. At the end of each test every
// violation the library journaled (in any scenario of the test) must be one the test said it
// provokes.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scope/SimuladorScope.h"
#include "src/common/Instalacao.h"
#include "src/common/Paths.h"
#include "src/scope/ScopeApi.h"
#include "support/AlertasGravados.h"
#include "support/DiarioSimulador.h"
#include "support/TempDir.h"

namespace kel::teste {

inline const std::string kEmpresa = "0001";
inline const std::string kFilial = "001";

// scope.ini as the system writes it (company section, control-file folder).
inline std::string scopeIni(const std::string& pastaControle, bool carteiras = false) {
    std::string s = "[" + kEmpresa + kFilial + "]\r\nName=127.0.0.1\r\nPort=2046\r\nTimeOutAdm=60\r\n";
    if (carteiras) s += "ThinClient=s\r\nCRTYPE=1\r\nExibeQRcode=S\r\n";
    s += "[SCOPEAPI]\r\nArqControlPath=" + pastaControle + "\r\nArqTracePath=" + pastaControle +
         "\r\nRedecardBit47Tag6=0\r\n[PINPAD]\r\nTamMinDados=4\r\n";
    return s;
}

class ScopeTeste : public ::testing::Test {
protected:
    void SetUp() override {
        paths::setPrograma(dir.path());
        instalacao::define("BibliotecaScope", KEL_SCOPE_SIMULADOR);
        escreve(dir / "scope.ini", scopeIni(dir.path(), true));
        setenv("SCOPESIM_INI", (dir / "scope.ini").c_str(), 1);
        unsetenv("SCOPESIM_CENARIO");
        unsetenv("SCOPESIM_DIARIO");
        handle = scope::carregaBiblioteca();
        ASSERT_NE(handle, nullptr) << scope::ultimoErroCarga();
        SETHANDLESCOPE(handle);
        cenario("");
    }
    void TearDown() override {
        guardaViolacoes();
        std::vector<std::string> inesperadas = violacoesVistas;
        for (const auto& trecho : violacoesEsperadas) {
            auto it = std::find_if(inesperadas.begin(), inesperadas.end(),
                                   [&](const std::string& v) { return v.find(trecho) != std::string::npos; });
            EXPECT_NE(it, inesperadas.end()) << "expected violation not journaled: " << trecho;
            if (it != inesperadas.end()) inesperadas.erase(it);
        }
        EXPECT_TRUE(inesperadas.empty()) << "violations journaled:\n" << ::testing::PrintToString(inesperadas);
        SETHANDLESCOPE(nullptr);
        scope::liberaBiblioteca(handle);
        unsetenv("SCOPESIM_INI");
        instalacao::limpa();
    }

    template <class F>
    F* sim(const char* nome) {
        return entradaDoSimulador<F>(handle, nome);
    }

    // Loads a scenario (its text; empty: the defaults) and forgets every earlier state.
    void cenario(const std::string& texto) {
        guardaViolacoes();
        std::string arq = dir / "cenario.ini";
        escreve(arq, texto);
        ASSERT_EQ(sim<decltype(ScopeSimCarregaCenario)>("ScopeSimCarregaCenario")(arq.c_str()), 0)
            << diario();
        sim<decltype(ScopeSimLimpaDiario)>("ScopeSimLimpaDiario")();
    }

    std::string diario() { return copiaDoSimulador(sim<decltype(ScopeSimDiario)>("ScopeSimDiario")); }
    std::vector<std::string> linhas(bool eventos = true) { return linhasDoDiario(diario(), eventos); }
    std::vector<std::string> violacoes() { return violacoesDoDiario(diario()); }
    bool noDiario(const std::string& trecho) { return diario().find(trecho) != std::string::npos; }
    // The test provokes a violation whose line holds `trecho` (once per call).
    void esperaViolacao(const std::string& trecho) { violacoesEsperadas.push_back(trecho); }
    // The journal's violations so far, kept before a scenario load clears it.
    void guardaViolacoes() {
        if (!handle) return;
        for (auto& v : violacoes()) violacoesVistas.push_back(v);
    }

    // Connection and session as the system opens them.
    void conectaEAbreSessao() {
        ASSERT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0);
        ASSERT_EQ(SCOPEMTEFONOFF(1), 0);
        ASSERT_EQ(SCOPEABRESESSAOTEF(), 0);
    }

    TempDir dir;
    void* handle = nullptr;
    std::vector<std::string> violacoesVistas, violacoesEsperadas;
};

inline std::string brancos(std::size_t n) { return std::string(n, ' '); }

}  // namespace kel::teste
