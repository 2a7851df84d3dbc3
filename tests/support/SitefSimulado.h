// The simulated SiTef library seen from a test: its scenario, journal and server state
// through its own extra entry points, and a caller that drives the continuation as the
// system does (buffers kept from call to call, the reply in braces).
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sitef/SimuladorSitef.h"
#include "src/common/Util.h"
#include "src/sitef/SitefApi.h"
#include "support/DiarioSimulador.h"

namespace kel::teste {

class SitefSimulado {
public:
    // The library at `caminho`: the same object the bindings load from that path.
    explicit SitefSimulado(const std::string& caminho) : h_(dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~SitefSimulado() {
        if (h_) dlclose(h_);
    }
    SitefSimulado(const SitefSimulado&) = delete;
    SitefSimulado& operator=(const SitefSimulado&) = delete;
    bool carregado() const { return h_ != nullptr; }
    void* handle() const { return h_; }

    // Forgets the process's state and loads the scenario file, as a new process would.
    int32_t cenario(const std::string& arquivo) { return f<decltype(SitefSimCarregaCenario)>("SitefSimCarregaCenario")(arquivo.c_str()); }
    std::string diario() { return copiaDoSimulador(f<decltype(SitefSimDiario)>("SitefSimDiario")); }
    void limpaDiario() { f<decltype(SitefSimLimpaDiario)>("SitefSimLimpaDiario")(); }
    std::string estado() { return copiaDoSimulador(f<decltype(SitefSimEstado)>("SitefSimEstado")); }
    std::string identifica() { return f<decltype(SitefSimIdentifica)>("SitefSimIdentifica")(); }

    // The journal's lines: every one, or the calls only.
    std::vector<std::string> linhas(bool eventos = true) { return linhasDoDiario(diario(), eventos); }
    std::vector<std::string> violacoes() { return violacoesDoDiario(diario()); }
    bool noDiario(const std::string& trecho) { return diario().find(trecho) != std::string::npos; }
    // One of the violations holds the text.
    bool violou(const std::string& trecho) {
        for (const auto& v : violacoes())
            if (v.find(trecho) != std::string::npos) return true;
        return false;
    }

private:
    template <class F>
    F* f(const char* nome) {
        return entradaDoSimulador<F>(h_, nome);
    }
    void* h_;
};

// What one continuation answered.
struct Comando {
    int resultado = 0, comando = 0, campo = 0, min = 0, max = 0;
    std::string texto;  // the data buffer without its braces
};

// The caller's side of a function's continuations, through the bindings.
class Continuacao {
public:
    static std::string brancos(std::size_t n) { return std::string(n, ' '); }
    // "{" + the reply padded to 20,001 + "}" with its length: the system's usual reply.
    static std::string emChaves(const std::string& resposta, bool preenche = true) {
        return "{" + (preenche ? resposta + brancos(resposta.size() < 20001 ? 20001 - resposta.size() : 0) : resposta) + "}";
    }
    static std::string tamanho(const std::string& dados) { return StrZero(static_cast<long long>(dados.size()), 6); }

    Comando chama(const std::string& dados, const std::string& tam, const std::string& flag = "      ") {
        std::string resultado = brancos(6), d = dados;
        ultimo = SITEF_CONTINUAFUNCAOSITEFINTERATIVO(resultado, comando_, tipo_, min_, max_, d, tam, flag);
        Comando c;
        c.resultado = static_cast<int>(Val(resultado));
        c.comando = static_cast<int>(Val(comando_));
        c.campo = static_cast<int>(Val(tipo_));
        c.min = static_cast<int>(Val(min_));
        c.max = static_cast<int>(Val(max_));
        c.texto = d.size() >= 2 && d.front() == '{' && d.back() == '}' ? d.substr(1, d.size() - 2) : d;
        resultadoBruto = resultado;
        return c;
    }
    // A blank call, or the reply padded (preenche) or trimmed, in braces.
    Comando branco(const std::string& flag = "      ") { return chama(emChaves(""), "020003", flag); }
    Comando responde(const std::string& resposta, bool preenche = true, const std::string& flag = "      ") {
        const std::string d = emChaves(resposta, preenche);
        return chama(d, tamanho(d), flag);
    }
    // Blank calls until the function ends (at most `limite`): the commands it sent.
    std::vector<Comando> ateOFim(int limite = 200) {
        std::vector<Comando> v;
        for (int i = 0; i < limite; ++i) {
            v.push_back(branco());
            if (v.back().resultado != 10000) break;
        }
        return v;
    }

    RetornoSitef ultimo;
    std::string resultadoBruto;

private:
    std::string comando_ = brancos(12), tipo_ = brancos(12), min_ = brancos(6), max_ = brancos(6);
};

}  // namespace kel::teste
