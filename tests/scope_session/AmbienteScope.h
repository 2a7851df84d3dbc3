// The Scope back-end in the test process, without Qt: a temporary program folder with its
// configuration and scope.ini, the simulated library loaded by the program's own loader, the
// tray icon through the shell's hook, a fake clock and waits inside which the recorded
// operator acts, a recorder of the message boxes and of the VPN commands, and the
// simulator's journal.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scope/SimuladorScope.h"
#include "platform/win/Servicos.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Relogio.h"
#include "src/dialogs/TempoTransacao.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/scope/ComprovantesScope.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/PinPadScope.h"
#include "src/scope/ScopeApi.h"
#include "src/scope/ScopeIni.h"
#include "src/scope/ShellScope.h"
#include "support/AlertasGravados.h"
#include "support/DiarioSimulador.h"
#include "support/OperadorGravado.h"
#include "support/PastaPrograma.h"
#include "support/ServicosGravados.h"
#include "support/TempDir.h"

namespace kel::teste {

class AmbienteScope : public PastaPrograma {
protected:
    void SetUp() override {
        // tef_conf.ini and the QR picture live in the current folder
        entraNaPasta();
        PastaPrograma::SetUp();
        instalacao::define("BibliotecaScope", KEL_SCOPE_SIMULADOR);
        instalacao::define("RaizDriveC", dir / "c");
        std::filesystem::create_directories(dir / "c");
        criaPastasPdv();
        // the shop as the configuration screen leaves it
        config::grava("CNXSRV", "Empresa", config::formaTexto("0001", 8));
        config::grava("CNXSRV", "Filial", config::formaTexto("001", 4));
        config::grava("CNXSRV", "PDV", config::formaTexto("001"));
        config::grava("CNXSRV", "PinPad", config::formaTexto("COM3"));
        config::grava("PRN", "PinPadHabilitado", "S");
        config::grava("PRN", "ComPPAberta", "N");
        config::grava("PRN", "ConectarCadaTransacao", "N");
        RECARREGARPARAMETROS();
        ATUALIZASCOPEINI("0001", "001", "127.0.0.1", "2046", "", "", 60, true, false, false, "C:\\", "", 0);
        setenv("SCOPESIM_INI", ARQUIVOSCOPEINI().c_str(), 1);
        unsetenv("SCOPESIM_CENARIO");
        unsetenv("SCOPESIM_DIARIO");

        handle = scope::carregaBiblioteca();
        ASSERT_NE(handle, nullptr) << scope::ultimoErroCarga();
        cenario("");

        scope::reiniciaConexao();
        scope::setUltimaMensagemOperador("");
        SETUTILIZAPINPAD(false);
        voltas += troca(ganchosPdv(), GanchosPdv{});
        voltas += troca(ganchosPinPadScope(), GanchosPinPadScope{});
        servicos = std::make_shared<ServicosGravados>();
        voltas += win::trocaControleServicos(servicos);
        voltas += relogio::trocaMonotonico([this] { return agora; });
        voltas += relogio::trocaEspera([this](int ms) {
            esperas.push_back(ms);
            agora += ms > 0 ? ms : 1;
            if (operador) operador->serve();
            if (aoEsperar) aoEsperar(ms);
        });
        voltas += scope::trocaPausa([this](int ms) {
            pausas.push_back(ms);
            if (aoPausar) aoPausar();
        });
        SETACAOTEMPOTERMINARTRANSACAO();
        voltas += trocaAlertas(caixas);
        operador = OperadorGravado::instala(voltas);
        voltas += troca(ganchosShellScope(), GanchosShellScope{});
        ganchosShellScope().setaIconeTray = [this](const std::string& c) { iconeTray = c; };
    }

    void TearDown() override {
        aoEsperar = nullptr;
        SETACAOTEMPOTERMINARTRANSACAO();
        EXPECT_FALSE(operador->telaAberta()) << "the flow screen was left open";
        operador->confere();
        voltas.desfaz();
        guardaViolacoes();
        EXPECT_TRUE(violacoesVistas.empty()) << "violations journaled:\n" << ::testing::PrintToString(violacoesVistas)
                                             << "\n" << diario();
        scope::liberaBiblioteca(handle);
        unsetenv("SCOPESIM_INI");
        instalacao::limpa();
        PastaPrograma::TearDown();
    }

    template <class F>
    F* sim(const char* nome) {
        return entradaDoSimulador<F>(handle, nome);
    }

    // Loads a scenario (its text; empty: the defaults), forgetting every earlier state.
    void cenario(const std::string& texto) {
        guardaViolacoes();
        const std::string arq = dir / "cenario.ini";
        escreve(arq, texto);
        ASSERT_EQ(sim<decltype(ScopeSimCarregaCenario)>("ScopeSimCarregaCenario")(arq.c_str()), 0) << diario();
        limpaDiario();
    }
    void limpaDiario() {
        guardaViolacoes();
        sim<decltype(ScopeSimLimpaDiario)>("ScopeSimLimpaDiario")();
    }
    // Violations are kept across journal clears and scenario loads: the end of the test sees
    // them all.
    void guardaViolacoes() {
        if (!handle) return;
        for (auto& v : violacoes()) violacoesVistas.push_back(v);
    }

    std::string diario() { return copiaDoSimulador(sim<decltype(ScopeSimDiario)>("ScopeSimDiario")); }
    std::vector<std::string> linhas() { return linhasDoDiario(diario()); }
    // The calls, each as "Name -> code" (arguments and outputs left out).
    std::vector<std::string> chamadas() {
        std::vector<std::string> out;
        for (const auto& l : linhas()) {
            if (l.rfind("# ", 0) == 0) continue;
            const std::size_t p = l.find('('), s = l.find(") -> ");
            std::string codigo = s == std::string::npos ? "" : l.substr(s + 5);
            codigo = codigo.substr(0, codigo.find(' '));
            out.push_back(l.substr(0, p) + " -> " + codigo);
        }
        return out;
    }
    std::vector<std::string> eventos(const std::string& prefixo) { return linhasQueComecam(diario(), prefixo); }
    std::vector<std::string> violacoes() { return violacoesDoDiario(diario()); }
    int conta(const std::string& trecho) {
        int n = 0;
        for (const auto& l : linhas())
            if (l.find(trecho) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> textosCaixas() const {
        std::vector<std::string> out;
        for (const auto& c : caixas->caixas) out.push_back(c.texto);
        return out;
    }
    int esperasDe(int ms) const {
        int n = 0;
        for (int e : esperas) n += e == ms;
        return n;
    }

    // Runs the operation the library has started, acknowledging every collection state, to
    // its end code (at most 1000 polls).
    int32_t conduzOperacao() {
        for (int i = 0; i < 1000; ++i) {
            const int32_t st = SCOPESTATUS().value_or(-2);
            if (st == scope::EM_ANDAMENTO) continue;
            if (!scope::estadoDeColeta(st)) return st;
            SCOPERESUMEPARAM(st, "", 4, 0);
        }
        return scope::EM_ANDAMENTO;
    }
    void* handle = nullptr;
    std::vector<std::string> violacoesVistas;
    std::shared_ptr<AlertasGravados> caixas = std::make_shared<AlertasGravados>(true);
    std::shared_ptr<ServicosGravados> servicos;
    std::int64_t agora = 1000000;
    std::vector<int> esperas, pausas;
    std::function<void()> aoPausar;
    std::function<void(int ms)> aoEsperar;  // runs inside every wait of the code under test
    std::shared_ptr<OperadorGravado> operador;  // acts inside every wait, before aoEsperar
    std::string iconeTray = "TudoOff";          // the tray icon the back-end set last
};

}  // namespace kel::teste
