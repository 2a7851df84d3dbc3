// The error handler: an unexpected run-time error is written to error.log in the program
// folder and the operator chooses Retry, Quit or Default.
#pragma once
#include <functional>
#include <string>

#include "src/common/Restaura.h"

namespace kel::gui {

enum class RespostaErro { Repetir, Sair, Padrao };

// Appends the report to error.log and asks. A box closed without a choice is Default.
RespostaErro TRATAERRO(const std::string& cDescricao, const std::string& cOnde);
// Runs `f`; an exception goes to the handler: Retry runs `f` again, Default goes on,
// Quit runs the quit action (by default: ends the process with code 1).
void protegido(const char* cOnde, const std::function<void()>& f);
void setAcaoSair(std::function<void()> f);
// The same for a scope: the action installed before comes back when the guard ends.
Restaura trocaAcaoSair(std::function<void()> f);
// Writes a report for an exception that nothing caught before the process ends.
void instalaTerminacao();

}  // namespace kel::gui
