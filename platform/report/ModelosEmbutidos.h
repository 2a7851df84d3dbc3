// The templates built into the program, by name (compared without case):
// "RELATORIOCONSULTAVENDAS", the printed sales query on A4 portrait, and "COMPROVANTE", a
// receipt of monospaced lines on an 80 mm page. Plain C++.
// Thread: any. Failure: nullptr for a name that is not built in.
#pragma once
#include <string>

#include "platform/report/Modelo.h"

namespace kel::relatorio {

const Modelo* modeloEmbutido(const std::string& cNome);

// Colours of the sales query (Windows values, red in the low byte).
inline constexpr long kVerdeClaro = 13434828, kAmareloClaro = 13434879;

}  // namespace kel::relatorio
