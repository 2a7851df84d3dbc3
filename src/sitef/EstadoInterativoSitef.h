// The state that the SiTef continue loop and its operator screen share: one set for the
// process, reset at the start of every function (INICIALIZAVARIAVEISSTATICAS). Internal to
// src/sitef. GUI thread only.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "src/dialogs/TelaSitef.h"

namespace kel::sitef {

// The stop request that reaches the library in the continue flag.
inline const std::string INTERRUPCAO = "-00001";
inline const std::string SEIS_BRANCOS(6, ' ');

struct EstadoInterativo {
    // the library's buffers, passed again on every call as the library left them
    std::string cResultado = SEIS_BRANCOS;
    std::string cComando = std::string(12, ' ');
    std::string cTipoCampo = std::string(12, ' ');
    std::string cMinimo = SEIS_BRANCOS;
    std::string cMaximo = SEIS_BRANCOS;
    std::string cTextoBuffer;  // the command's text: braces removed, blanks trimmed
    std::string cResposta;     // what the next call answers the current command with
    std::string cContinua = SEIS_BRANCOS;
    std::string cInterrupcao = SEIS_BRANCOS;  // the operator's stop, until the library gets it
    int nComandoAtual = 0;
    int nFuncao = 0;  // the running function: some replies are built by it

    // the screen; it is gone (closed by the operator or the time-out) until the loop opens
    // a new one
    std::unique_ptr<TelaSitef> tela;
    bool lTelaFechada = false;
    bool lConcluido = false;     // the operator finished an entry or a menu
    std::string cUltimaEntrada;  // what the operator gave last
    std::string cPromptAtual;    // the text last given to a message line
};

EstadoInterativo& estadoInterativo();

// The decimal number at the start of a buffer (blanks, a sign, digits; NUL ends it); none
// when it holds no digit there.
std::optional<long long> numeroDoBuffer(const std::string& cBuffer);
// The same, 0 when it holds none: the command, the field type and the lengths.
int numeroOuZero(const std::string& cBuffer);
// The text of a buffer the library wrote: up to its NUL, blanks trimmed.
std::string textoDoBuffer(const std::string& cBuffer);
// Blanks trimmed, and only blanks: a receipt's closing line feed stays.
std::string aparaBrancos(const std::string& s);

// An interrupt request counts when its text read as a number is neither 0 nor 1000.
bool interrupcaoConta(const std::string& cPedido);
// The operator asked to stop (the screen's button, closing the screen, Encerrar in a menu).
void pedeInterrupcao();

}  // namespace kel::sitef
