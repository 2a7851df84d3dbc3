// Operator choices inside the Scope transaction flow: the mobile top-up operator and value
// from the library's lists, and the digital-wallet menu.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/common/Valor.h"

namespace kel {

// The chosen top-up operator's code; 0 when the library lists none (after a box saying so)
// or nothing was chosen.
int SELECIONAOPERADORA();
// (label, code) of each operator of the library's 2002-byte list: "NN - " + the 21-character
// name, NULs as blanks.
std::vector<std::pair<std::string, int>> RETORNAARRAYOPERADORA(const std::string& cBuffer);
// The chosen top-up value as cents digits ("1250" for 12.50); none when nothing was chosen.
std::optional<std::string> SELECIONAVALORRECARGA();
// (value, cents digits) of each fixed value of the library's 427-byte list (at most 10).
std::vector<std::pair<double, std::string>> RETORNAVALORESRECARGA(const std::string& cBuffer);
// One entry of the list being built: "nValorMinimo", "nValorMaximo", "nValorBonus", "nValorCusto".
Mapa HASHVALORRECARGA(double nMinimo, std::optional<double> nMaximo = std::nullopt, double nBonus = 0,
                      double nCusto = 0);
// The digital-wallet menu of the library (up to 15 items, keys 1-9 and A-F): the chosen
// item (1 to 15), or 0.
int MENUCARTEIRASDIGITAIS();

}  // namespace kel
