// The PIN pad driven through the Scope library: the idle text, opening and closing (with the
// exclusive mode in which the library keeps the PIN pad for itself), the serial port, the
// capture of a CPF/CNPJ or other data typed by the customer, the OK confirmation and the
// check for a PIN pad that shows QR pictures. Shares the connection's module state.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/scope/ScopeApi.h"

namespace kel {

// The idle text: the two configured lines centred in 16 characters each, or
// "SEJA BEM VINDO" centred when both are empty.
std::string OBTEMMENSAGEMPADRAOPINPAD();
// The last text put on the PIN pad, or the idle text when none was shown yet.
std::string ULTIMAMENSAGEMPINPAD();
// Shows a text on the PIN pad's idle display (nothing when the PIN pad is not in use).
void EXIBEMENSAGEMNOPINPAD();
void EXIBEMENSAGEMNOPINPAD(const std::string& cTexto);
// ScopePPOpenSecure(1, the port's digits); notes whether the PIN pad answered disconnected,
// and whether it is open now (opened, or already open).
RetornoScope ABREPINPAD(const std::string& cPorta);
// ScopePPClose(text) unless the PIN pad is known to be disconnected (then 0); a close that
// succeeded or found it not opened by us notes it closed.
RetornoScope FECHAPINPADSCOPE();
RetornoScope FECHAPINPADSCOPE(const std::string& cTexto);
// FECHAPINPADSCOPE with an error alert for a code other than 0 and 211.
void FECHAPINPAD();
// The digits of the PIN pad's port (found by the library, the system or a probe when
// [PRN] PortaPPAutomatico is "S", and then stored).
std::string OBTEMPORTAPINPAD();
bool LOCALIZAPORTAPINPAD(std::string& cPorta);
// The caller passes 11 blanks for a CPF or 14 for a CNPJ; on true the variable holds the
// confirmed number.
bool PINPAD_CAPTURACPFOUCNPJ(std::string& cDocumento);
// The caller passes 16 blanks and the prompt; on true the variable holds what was typed.
bool PINPAD_CAPTURADADOS(std::string& cDado, const std::string& cMensagem);
// True when the customer pressed OK; nSegundos 0 waits without a time limit of its own.
bool CONFIRMAPINPAD(const std::string& cTexto, int nSegundos);
// True when the PIN pad can show a QR picture; nLado gets the picture's side in pixels.
// Asks the PIN pad on the connection's port (before a connection, the configured one); false
// without asking when no port is configured. The PIN pad is left open when the answer is true.
bool TEMPINPADQUESUPORTAQRCODE(int& nLado);

// What the PIN-pad functions take from the common services' serial-port helpers. Empty
// hooks: no port listed, none in the serial-device map.
struct GanchosPinPadScope {
    std::function<std::vector<std::string>()> portasSeriais;   // "COMn" names
    std::function<std::string()> portaPinPadNoRegistro;        // "COMn" or ""
};
GanchosPinPadScope& ganchosPinPadScope();

namespace scope {
// Longest wait for the customer at the PIN pad when the library gives no answer.
constexpr int LIMITE_ESPERA_PINPAD_MS = 300000;
}  // namespace scope

}  // namespace kel
