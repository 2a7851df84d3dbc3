// The key logic of the on-screen numeric keypad, without the dialog.
#pragma once
#include <string>
#include <variant>

namespace kel {

// The caller's variable that the keypad edits: a number (numeric mode) or a text.
using ValorTeclado = std::variant<double*, std::string*>;

constexpr int TOM_TECLA_HZ = 1500, TOM_TECLA_MS = 55;  // one clock tick
constexpr int TOM_ERRO_HZ = 800, TOM_ERRO_MS = 110;    // two ticks

// Leading number of a text, as the keypad reads its buffer ("12." -> 12, "" -> 0).
double valorDoBuffer(const std::string& cBuffer);

// One key ("0".."9", "00", ".", "L" clears) on the buffer; sounds the key tone. Always true.
bool FWTRATAACAOTEC(const std::string& cTecla, std::string& cBuffer, bool& lPonto, bool lNumerico, double nLimite);
// The check of "OK" (the mode is the variable's type): false, with the low tone, when the
// value exceeds the limit (0 = none); a text is padded with blanks to the limit's length
// in any case.
bool TESTTAMVAR(double nLimite, ValorTeclado xValor);
// Keyboard key -> key text ("" for keys that do not count); which keyboard keys count.
std::string TRATAKBD(int nTecla, bool lTela = true);
bool VERTECLA(int nTecla, bool lTela = true);

// A tone through ganchosDialogos().tom, else the system beep.
void tocaTom(int nHz, int nMs);

}  // namespace kel
