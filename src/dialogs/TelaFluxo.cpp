/*
 * Opens the transaction-flow screen through one replaceable factory slot; while that is empty, the
 * caption goes to stderr and the flow gets a screen that ignores its messages and reports a
 * cancel.
 */
#include "src/dialogs/TelaFluxo.h"

#include <cstdio>

#include "src/common/Texto.h"

namespace kel {

namespace {

// No operator: nothing is shown and the flow is asked to cancel at once.
class SemOperador : public TelaFluxo {
public:
    void mostraLinha1(const std::string&) override {}
    void mostraLinha2(const std::string&) override {}
    void pedeDado() override {}
    void limpaDado() override {}
    void mostraQrCode(const std::string&) override {}
    bool qrCodePago() const override { return false; }
    void escondeQrCode() override {}
    // True from the first poll, while qrCodePago stays false, so a wait that checks both ends as
    // cancelled.
    bool cancelamentoPedido() const override { return true; }
    void registraTempo() override {}
};

FabricaTelaFluxo& fabrica() {
    static FabricaTelaFluxo f;
    return f;
}

}  // namespace

std::unique_ptr<TelaFluxo> abreTelaFluxo(const AberturaTelaFluxo& a) {
    if (fabrica()) return fabrica()(a);
    std::fprintf(stderr, "[sem operador] %s\n", cp1252ParaUtf8(a.cLegenda).c_str());
    return std::make_unique<SemOperador>();
}

void instalaTelaFluxo(FabricaTelaFluxo f) { fabrica() = std::move(f); }
// The caller must keep the guard: dropping it puts the former factory back.
Restaura trocaTelaFluxo(FabricaTelaFluxo f) { return troca(fabrica(), std::move(f)); }

}  // namespace kel
