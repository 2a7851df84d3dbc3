/*
 * Opens the SiTef screen through one factory slot; while that is empty, the title goes to stderr
 * and the stop callback runs during the opening itself.
 */
#include "src/dialogs/TelaSitef.h"

#include <cstdio>

#include "src/common/Texto.h"

namespace kel {

namespace {

// No operator: nothing is shown and the function is asked to stop at once.
class SemOperador : public TelaSitef {
public:
    void mostraLinha1(const std::string&) override {}
    void mostraLinha2(const std::string&) override {}
    void pedeCampo(const CampoTelaSitef&) override {}
    void encerraCampo() override {}
};

FabricaTelaSitef& fabrica() {
    static FabricaTelaSitef f;
    return f;
}

}  // namespace

std::unique_ptr<TelaSitef> abreTelaSitef(const AberturaTelaSitef& a) {
    if (fabrica()) return fabrica()(a);
    std::fprintf(stderr, "[sem operador] %s\n", cp1252ParaUtf8(a.cTitulo).c_str());
    auto t = std::make_unique<SemOperador>();
    // Runs before the caller has received the screen, so the callback must not count on holding
    // it; an unset callback is skipped.
    if (a.aoEncerrar) a.aoEncerrar();
    return t;
}

void instalaTelaSitef(FabricaTelaSitef f) { fabrica() = std::move(f); }
Restaura trocaTelaSitef(FabricaTelaSitef f) { return troca(fabrica(), std::move(f)); }

}  // namespace kel
