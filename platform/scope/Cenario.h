// The scenario of the simulated Scope library: what the server, the session, the PIN pad and
// each operation answer. The file format is described in README.md beside this file.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/simulador/LinhasIni.h"

namespace scopesim {

// The scenario lines are read with the simulators' INI helpers.
using simulador::escapes;
using simulador::leIni;
using simulador::LinhaIni;
using simulador::palavras;
using simulador::paraCp1252;

enum class TipoPasso { Ocupado, Estado, Aprova, Fim };

struct Passo {
    TipoPasso tipo = TipoPasso::Aprova;
    int vezes = 0;       // Ocupado: polls answered with 0xFE00
    bool sempre = false;  // Ocupado: until the operation is cancelled
    int32_t codigo = 0;   // Estado: the collection state; Fim: the end code
    std::string linha1, linha2;
    std::optional<std::string> espera;  // answer the system must give
    int recusa = 0;                     // first non-empty values refused with 0xFF10
    int digitos = -1;                   // validation: exactly this many digits
    bool soDigitos = false;             // validation: digits only
    bool vazio = true;                  // an empty answer (acknowledgement) is accepted
    bool obrigatorio = false;           // an acknowledgement before a value is a violation
    int limite = 0;                     // polls before the library gives up on the state
    int32_t codigoLimite = 0xFFFF;
    int linha = 0;                      // line of the scenario file
};

struct ValorRecarga {
    long long valor = 0, bonus = 0, custo = 0;
};

struct Operacao {
    std::string inicio;  // starter procedure it serves; empty: any
    std::optional<std::string> valor;
    int32_t codigoInicio = 0;
    int32_t codigoCancelamento = 0xFF02;
    std::vector<Passo> passos;
    std::map<std::string, std::string> campos;
    std::optional<std::string> cupomCliente, cupomLoja, cupomReduzido, cupomPromocional;
    int vias = 1;
    std::optional<std::vector<std::string>> menu;
    std::optional<std::vector<std::pair<int, std::string>>> operadoras;
    std::optional<std::vector<ValorRecarga>> valores;
};

// One answer of the PIN pad to a key or data wait: `esperas` polls that answer 1, then
// `codigo` (with `valor` typed when the code is 0).
struct EntradaPinPad {
    int esperas = 0;
    int32_t codigo = 0;
    std::optional<std::string> valor;
};

struct Cenario {
    std::string diario;
    bool repete = false;

    std::deque<int32_t> abrir, aplColeta, configura;

    std::deque<int32_t> sessaoAbrir, sessaoFechar;
    int fecharOcupado = 0;
    bool falhaConfirmacao = false;
    bool desfezAnterior = false;

    bool ppConectado = true;
    std::string ppPorta;
    bool ppExclusivo = false;
    bool ppQrCode = false;
    int ppLargura = 128, ppAltura = 64;
    std::deque<int32_t> ppAbrir, ppExibir;
    // results of the key, data and PIN starts on an open PIN pad (0: the normal start)
    std::deque<int32_t> ppIniciarTecla, ppIniciarDados, ppIniciarSenha;
    std::deque<EntradaPinPad> teclas, dados;

    std::vector<Operacao> operacoes;
};

// Field names of an operation, in the order of their masks.
const std::vector<std::string>& nomesCampos();

// Parses a scenario; 0 when good, else the number of the first bad line (and `erro` says why).
int interpreta(const std::string& texto, Cenario& c, std::string& erro);

// A code: "0x" prefix or any hex letter means hexadecimal, else decimal.
std::optional<int32_t> codigo(const std::string& t);

}  // namespace scopesim
