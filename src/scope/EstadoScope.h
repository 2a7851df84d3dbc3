// Module state that the Scope connection and the PIN-pad functions share (GUI thread only).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kel::scope {

struct EstadoConexao {
    bool conectado = false;         // SERVIDORSCOPECONECTADO
    int ultimoErroAbertura = 0;     // PEGAULTIMOERROTEF: the last failed ScopeOpen
    std::string portaPinPad;        // "[CNXSRV] PinPad" as stored, then the digits the library uses
    bool pinPadExclusivo = false;   // the library keeps the PIN pad open for itself
    std::string ultimaMensagemPinPad;
    bool pinPadDesconectado = true;  // the last open answered 31 (or no open yet)
    bool pinPadAberto = false;       // opened by the program (or found open) and not closed since
};

EstadoConexao& estadoConexao();

// The short pause between two tries of a library call that answered busy. It serves no
// messages: the library is in the middle of its own work.
void pausa(int ms);

// Opens the PIN pad; a first "no answer" (34) is tried up to three more times.
std::optional<int32_t> abrePinPadComRepeticao(const std::string& cPorta);

}  // namespace kel::scope
