// The program's version text: the day, month and two-digit year of the build ("040224").
// The ConnectyPay sales record and the version dialog show it.
#pragma once
#include <string>

namespace kel {

std::string RETORNAVERSAOVARARIZIZAVIVIVOR();

}  // namespace kel
