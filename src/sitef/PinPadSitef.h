// The SiTef PIN pad's permanent message: the idle text and the texts the library hands the
// customer. GUI thread only.
#pragma once
#include <functional>
#include <string>

namespace kel {

// Clears the PIN pad's permanent message, then writes the text (two library calls, their
// results not looked at).
void ESCREVEMENSAGEMPINPAD(const std::string& cTexto);
// The idle text of the shop's PIN pad (the shell's hook; empty: "").
std::string RETORNAMENSAGEMDISPLAYDEFAULT();

// What the SiTef back-end takes from the shell (src/app/Ligacoes.cpp fills it).
struct GanchosSitef {
    // The PIN pad's idle text, as every back-end shows it.
    std::function<std::string()> mensagemPadraoPinPad;
};
GanchosSitef& ganchosSitef();

}  // namespace kel
