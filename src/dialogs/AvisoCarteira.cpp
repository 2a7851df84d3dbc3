/*
 * Opens a notice through the installed factory, or prints it to standard error while the factory
 * slot is empty.
 */
#include "src/dialogs/AvisoCarteira.h"

#include <cstdio>

#include "src/common/Texto.h"

namespace kel {

namespace {

class AvisoSemOperador : public AvisoCarteira {
public:
    void mostraTexto(const std::string& cTexto) override {
        std::fprintf(stderr, "[sem operador] %s\n", cp1252ParaUtf8(cTexto).c_str());
    }
};

FabricaAvisoCarteira& fabrica() {
    // Built on first use, so a factory can be installed even during static initialisation.
    static FabricaAvisoCarteira f;
    return f;
}

}  // namespace

std::unique_ptr<AvisoCarteira> abreAvisoCarteira(const std::string& cTitulo, const std::string& cTexto) {
    if (fabrica()) return fabrica()(cTitulo, cTexto);
    auto a = std::make_unique<AvisoSemOperador>();
    // The title is printed only here; later mostraTexto calls print their text alone.
    a->mostraTexto(cTitulo + ": " + cTexto);
    return a;
}

void instalaAvisoCarteira(FabricaAvisoCarteira f) { fabrica() = std::move(f); }
Restaura trocaAvisoCarteira(FabricaAvisoCarteira f) { return troca(fabrica(), std::move(f)); }

}  // namespace kel
