#include "src/common/Versao.h"

namespace kel {

std::string RETORNAVERSAOVARARIZIZAVIVIVOR() { return "040224"; }

}  // namespace kel
