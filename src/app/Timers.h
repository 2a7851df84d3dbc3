// The main window's timers: the PIN-pad idle message, the transaction time-out and the
// Shipay off-line check. The time-out runs the action of src/dialogs/TempoTransacao.h.
#pragma once
#include <functional>
#include <string>

#include "platform/gui/Timer.h"

namespace kel {

// Creates the configured timers (settings read once, here).
void ATIVATIMERS();
void ATIVAENVIOMENSAGEM();
void ATIVACONTROLETEMPOCANCELARTRANSACAO();
void ATIVAVERIFICACAOTRANSACOESSHIPAYOFFLINE();

void ATIVATIMERENVIOMENSAGEM();
void DESATIVATIMERENVIOMENSAGEM();
// Activating (re)starts the full interval.
void ATIVATIMERCONTROLETEMPOCANCELARTRANSACAO();
void DESATIVATIMERCONTROLETEMPOCANCELARTRANSACAO();

void ROTINAMENSAGEMPINPAD();

// TimersGerenciador: the timer of a key ("EnvioMensagemPinPad", "TempoCancelarTransacao",
// "TransacoesShipayOffLine"), or nullptr when it was not created.
gui::Temporizador* TIMERGERENCIADOR(const std::string& cChave);
// Ends every timer and empties the map (program end).
void ENCERRATIMERS();
// Frees the ended timers; only from outside their actions (after the message loop).
void LIBERATIMERS();

// What the timers call in other subsystems; empty hooks do nothing.
struct GanchosTimers {
    std::function<void(const std::string&)> escreveMensagemPinPadSitef;  // through SiTef
    std::function<void(const std::string&)> exibeMensagemNoPinPadScope;  // through Scope
    std::function<void()> verificaTransacoesShipayACancelar;            // the Shipay sweep
};
GanchosTimers& ganchosTimers();

}  // namespace kel
