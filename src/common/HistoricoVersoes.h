// The program's version text and its version history (newest first), as the version
// dialog shows them and the sales feed reports the version.
#pragma once
#include <string>
#include <vector>

namespace kel {

struct LinhaHistorico {
    std::string versao;  // DDMMYY
    std::string texto;   // an entry starts with "* ", its further lines with two blanks
    bool operator==(const LinhaHistorico&) const = default;
};

// "040224": day, month and two-digit year of this build.
std::string RETORNAVERSAOVARARIZIZAVIVIVOR();
// The history rows, a new list on each call; the rows of one version are consecutive.
std::vector<LinhaHistorico> ARRAYHISTORICOVERSOES();

}  // namespace kel
