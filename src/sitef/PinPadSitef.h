// The SiTef PIN pad's permanent message: the idle text and the texts the library hands the
// customer. GUI thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kel {

// Clears the PIN pad's permanent message, then writes the text (two library calls, their
// results not looked at).
void ESCREVEMENSAGEMPINPAD(const std::string& cTexto);
// The idle text of the shop's PIN pad (the shell's hook; empty: "").
std::string RETORNAMENSAGEMDISPLAYDEFAULT();

// The library's texts that stay off the PIN pad (the customer has them from the PIN pad's own
// prompts, or they are for the operator).
std::vector<std::string> RETORNAMENSAGEMQUENAOSERAOEXIBIDASNOPINPAD();
// False for a message (upper case, trimmed) kept off the PIN pad: one of the list, or one of
// them without its last one or two characters.
bool MENSAGEMDEVESERENVIADAPARAPINPAD(const std::string& cMensagem);
// Command 2 of the continue loop: the command's text without its last character, in upper
// case, goes to the PIN pad unless it is kept off.
void VERIFICAQUALMENSAGEMSERAEXIBIDAPINPAD();

// What the SiTef back-end takes from the shell (src/app/Ligacoes.cpp fills it).
struct GanchosSitef {
    // The PIN pad's idle text, as every back-end shows it.
    std::function<std::string()> mensagemPadraoPinPad;
};
GanchosSitef& ganchosSitef();

}  // namespace kel
