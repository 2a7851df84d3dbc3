// The scenario of the simulated SiTef library: what the configuration, the PIN pad and each
// function answer. The file format is described in README.md beside this file; it is read
// with the simulators' INI-line helpers (platform/simulador/LinhasIni.h), so both scenarios
// look alike.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sitefsim {

// Which starter a function answers.
enum class Chamada { Qualquer, Inicia, Correspondente, Captura };

// One command the library hands the caller, or the end of the function.
struct Passo {
    bool fim = false;      // "passo = fim CODE": the function ends here with `codigoFim`
    int32_t codigoFim = 0;
    int comando = 0;
    int campo = 0;  // field type
    int min = 0, max = 0;
    std::string texto;
    int vezes = 1;       // sent this many times in a row (command-23 polls)
    bool sempre = false;  // sent until the caller stops the function
    std::optional<std::string> espera;     // the reply the caller must give
    std::optional<std::string> resultado;  // text written into the result buffer instead of 10000
    std::string rotulo, vai;               // this step's label; the label to go on at afterwards
    std::vector<std::pair<std::string, std::string>> desvios;  // reply -> label
    int linha = 0;
};

struct Funcao {
    Chamada chamada = Chamada::Qualquer;
    std::optional<int32_t> funcao;      // function code it serves (Inicia only)
    std::optional<std::string> valor;   // the amount the starter must receive
    int32_t codigoInicio = 10000;       // the starter's result
    bool continuaDepois = true;         // a refused start waits for the one blank continuation
    std::optional<bool> pendente;       // an approval waits for its finish (default by function)
    int32_t interrupcao = -2;           // the end after the caller's stop
    int32_t fim = 0;                    // the end after the last step
    std::vector<Passo> passos;
    int linha = 0;
};

struct Cenario {
    std::string diario, estado;
    bool repete = false;

    std::deque<int32_t> configura;  // results of successive configurations, before the checks
    std::optional<std::string> endereco, loja, terminal;

    std::deque<int32_t> presenca;  // results of successive presence tests, before the normal one
    std::optional<bool> conectado;
    std::optional<std::string> identificador;

    std::vector<Funcao> funcoes;
};

// Parses a scenario; 0 when good, else the number of the first bad line (and `erro` says why).
int interpreta(const std::string& texto, Cenario& c, std::string& erro);

// A decimal whole number (a leading '-' allowed); nothing for anything else.
std::optional<long long> inteiro(const std::string& t);

}  // namespace sitefsim
