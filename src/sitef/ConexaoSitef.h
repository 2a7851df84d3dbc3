// The SiTef back-end's start: the library loaded by its absolute path and kept for the run,
// configured with the shop's data, the PIN pad's idle text, and the undo of a transaction an
// earlier process left pending; the PIN-pad presence check that precedes every function;
// the back-end's trace. GUI thread only (inside the start-up supervisor or a request).
//
// Failures tell the operator with the boxes the back-end has always shown and leave a code
// for the supervisor's status window (PEGAULTIMOERROSITEF): the library's own configuration
// result, or one of the library's codes that names what went wrong before it could answer.
#pragma once
#include <optional>
#include <string>

#include "src/sitef/PendenteSitef.h"

namespace kel {

// The start (called by the supervisor with the PIN-pad-in-use flag already set); true when
// the back-end is up.
bool GP_INICIACONEXAOSITEF();
// Steps 3 to 8 of the start: the files, the load, the configuration, the idle text, the undo
// of `aPendente` (kept while a multi-payment sale is open, whose payments the POS has yet to
// confirm or undo) and with it the settling of the sales rows an earlier run left pending.
bool SITEF_INICIALIZA(int nTerminal, int nLoja, const std::optional<DadosVendaSitef>& aPendente);
// Configures the library: store as 8 digits, terminal "QV" + 6 digits, the server address
// of clisitef.ini, the shop's CNPJ digits and the software house's CNPJ (installation
// setting, never logged). Terminals 900 to 999 are refused without a library call.
bool SITEF_CONFIGURA(int nLoja, int nTerminal);
// False after the information box when a PIN pad is in use but absent; true otherwise.
bool SITEF_VALIDAPRESENCAOPINPAD();
// One line of the day's trace file "LogSITEF_YYYYMMDD.log" in the current folder, while the
// trace switch is on (read from [PRN] AtivarLogTrace when first needed).
void GRAVALOGROTINASITEF(const std::string& cTexto);
// The code of the last failed start; 0 after a start that succeeded (or before any).
int PEGAULTIMOERROSITEF();

namespace sitef {

// Codes left for a start that failed before the library answered.
constexpr int ERRO_BIBLIOTECA = 8;         // the library is missing or cannot be loaded
constexpr int ERRO_TERMINAL = 3;           // a terminal number SiTef does not accept
constexpr int ERRO_ARQUIVO = -30;          // clisitef.ini is missing

// Installation settings of the software (defaults: none).
inline constexpr const char* AJUSTE_CNPJ_SOFTWARE_HOUSE = "SitefCnpjSoftwareHouse";
inline constexpr const char* AJUSTE_CHAVE_CAPTURA = "SitefChaveCapturaPinPad";
inline constexpr const char* AJUSTE_IDENTIFICADOR_CAPTURA = "SitefIdentificadorCapturaPinPad";

// Sets the trace switch (the clisitef.ini writer); none: read it again when next needed.
void setTrace(std::optional<bool> ligado);
// Tests: the module back to the program's start (the library stays loaded).
void reinicia();

}  // namespace sitef

}  // namespace kel
