#include "src/sitef/PinPadSitef.h"

#include "src/sitef/SitefApi.h"

namespace kel {

GanchosSitef& ganchosSitef() {
    static GanchosSitef g;
    return g;
}

void ESCREVEMENSAGEMPINPAD(const std::string& cTexto) {
    std::string cResultado(6, ' ');
    SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(cResultado, "{}");
    cResultado.assign(6, ' ');
    SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(cResultado, "{" + cTexto + "}");
}

std::string RETORNAMENSAGEMDISPLAYDEFAULT() {
    auto& f = ganchosSitef().mensagemPadraoPinPad;
    return f ? f() : std::string();
}

}  // namespace kel
