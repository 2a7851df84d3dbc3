// A SiTef function in the test process, without Qt: the back-end started on the simulated
// library (tests/sitef_start/InicioSitef.h), a fake clock and waits inside which the recorded
// SiTef operator acts (tests/support/TelaSitefGravada.h), the message boxes recorded, the
// back-end's trace on, and the library's journal read back call by call.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sitef_start/InicioSitef.h"
#include "src/common/Relogio.h"
#include "src/dialogs/TempoTransacao.h"
#include "src/sitef/ContinuaSitef.h"
#include "src/sitef/PredefinicoesSitef.h"
#include "support/TelaSitefGravada.h"

namespace kel::teste {

// One ContinuaFuncaoSiTefInterativoA call as the library journalled it.
struct ChamadaContinua {
    std::size_t bytes = 0;  // the data buffer's characters
    std::string resposta;   // the reply the library read in it (braces, "0:" and blanks off)
    std::string tamanho;    // the length text
    std::string continua;   // the continue flag
    std::string saida;      // what it answered: "10000 => command field min max text", "0 => fim", ...
};

class AmbienteLoop : public InicioSitef {
protected:
    void SetUp() override {
        InicioSitef::SetUp();
        relogio::setMonotonico([this] { return agora; });
        relogio::setEspera([this](int ms) {
            esperas.push_back(ms);
            agora += ms > 0 ? ms : 1;
            if (operador) operador->serve();
            if (aoEsperar) aoEsperar(ms);
        });
        SETACAOTEMPOTERMINARTRANSACAO();
        operador = TelaSitefGravada::instala();
        sitef::setTrace(true);
        sitef::limpaPredefinicoes();
        INICIALIZAVARIAVEISSTATICAS();
    }

    void TearDown() override {
        aoEsperar = nullptr;
        INICIALIZAVARIAVEISSTATICAS();
        sitef::limpaPredefinicoes();
        EXPECT_FALSE(operador->telaAberta()) << "the SiTef screen was left open";
        operador->confere();
        TelaSitefGravada::desinstala();
        SETACAOTEMPOTERMINARTRANSACAO();
        relogio::setEspera(nullptr);
        relogio::setMonotonico(nullptr);
        EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
        InicioSitef::TearDown();
    }

    // The scenario loaded and the back-end started on it, with a clean journal.
    void prepara(const std::string& cen) {
        cenario(cen);
        ASSERT_TRUE(GP_INICIACONEXAOSITEF()) << sim.diario();
        sim.limpaDiario();
        caixas->caixas.clear();
    }

    // Starts the function as its starter does (a sale: amount with two decimals and the time's
    // six digits; a management function: "0" and hh:mm) and runs the loop; the loop's result.
    bool executa(int nFuncao, double nValor = 0) {
        INICIALIZAVARIAVEISSTATICAS();
        if (antesDoInicio) antesDoInicio();
        const bool venda = nFuncao == 2 || nFuncao == 3;
        const std::string cValor = venda ? Transform(nValor, "9999999.99") : "0";
        const std::string cHora = venda ? "143000" : "14:35";
        const RetornoSitef r = SITEF_INICIAFUNCAOSITEFINTERATIVO(nFuncao, Trim(cValor), "41", "20250115", cHora,
                                                                 venda ? "001" : "GERENCIADOR", "");
        EXPECT_EQ(r, RetornoSitef(10000)) << sim.diario();
        campos = CamposSitef{};
        return CONTINUATRANSACAOSITEF(nFuncao, 41, Data{2025, 1, 15}, cHora, campos, venda ? nValor : 0);
    }

    // The continue calls of the journal, in order.
    std::vector<ChamadaContinua> continuacoes() {
        std::vector<ChamadaContinua> out;
        for (const auto& l : sim.linhas(false)) {
            static const std::string kNome = "ContinuaFuncaoSiTefInterativoA(";
            if (l.rfind(kNome, 0) != 0) continue;
            ChamadaContinua c;
            std::size_t i = kNome.size();
            c.bytes = std::stoul(l.substr(i));
            i = l.find("resposta=\"", i) + 10;
            for (; i < l.size() && l[i] != '"'; ++i) {
                if (l[i] == '\\' && i + 1 < l.size()) ++i;
                c.resposta += l[i];
            }
            const auto aspas = [&](std::string& v) {
                i = l.find('"', i + 1);
                const std::size_t f = l.find('"', i + 1);
                v = l.substr(i + 1, f - i - 1);
                i = f;
            };
            aspas(c.tamanho);
            aspas(c.continua);
            c.saida = l.substr(l.find(") -> ", i) + 5);
            out.push_back(c);
        }
        return out;
    }
    // The journal's calls of one procedure.
    std::vector<std::string> chamadas(const std::string& nome) {
        std::vector<std::string> out;
        for (const auto& l : sim.linhas(false))
            if (l.rfind(nome + "(", 0) == 0) out.push_back(l);
        return out;
    }
    // The day's trace file of the back-end.
    std::string trace() {
        std::string t;
        for (const auto& f : std::filesystem::directory_iterator(dir.path()))
            if (f.path().filename().string().rfind("LogSITEF_", 0) == 0) {
                std::ifstream in(f.path(), std::ios::binary);
                std::stringstream ss;
                ss << in.rdbuf();
                t += ss.str();
            }
        return t;
    }
    int esperasDe(int ms) const {
        int n = 0;
        for (int e : esperas) n += e == ms ? 1 : 0;
        return n;
    }
    std::vector<std::string> chaves() const {
        std::vector<std::string> out;
        for (const auto& kv : campos) out.push_back(kv.first);
        return out;
    }

    std::shared_ptr<TelaSitefGravada> operador;
    CamposSitef campos;
    std::int64_t agora = 1000000;
    std::vector<int> esperas;
    std::function<void(int)> aoEsperar;
    std::function<void()> antesDoInicio;  // the presets a test sets, after the reset
};

// A scenario of one function: "[funcao]", its code and steps.
inline std::string funcao(int nFuncao, const std::string& passos, const std::string& extra = "") {
    return "[funcao]\ninicio = inicia\nfuncao = " + std::to_string(nFuncao) + "\n" + extra + passos;
}

}  // namespace kel::teste
