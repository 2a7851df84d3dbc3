/*
 * Keeps one factory slot for the whole program and opens the payment screen through it; while the
 * slot is empty, the caption goes to stderr and the caller gets a screen that answers every poll
 * with a button press.
 */
#include "src/dialogs/TelaCarteira.h"

#include <cstdio>

#include "src/common/Texto.h"

namespace kel {

namespace {

// No operator: nothing is shown and Encerrar is pressed at once.
class SemOperador : public TelaCarteira {
public:
    void mostraSituacao(const std::string&, long) override {}
    void habilitaEncerrar(bool) override {}
    void mostraOpcoesOffline(bool lMostra) override { offline_ = lMostra; }
    void legendaEncerrar(const std::string&) override {}
    // With the off-line choice on, Encerrar is not offered, so the press becomes Cancelar.
    BotaoCarteira botaoPressionado() override { return offline_ ? BotaoCarteira::Cancelar : BotaoCarteira::Encerrar; }
    bool aberta() const override { return true; }

private:
    bool offline_ = false;
};

FabricaTelaCarteira& fabrica() {
    static FabricaTelaCarteira f;
    return f;
}

}  // namespace

std::unique_ptr<TelaCarteira> abreTelaCarteira(const AberturaTelaCarteira& a) {
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (fabrica()) return fabrica()(a);
    std::fprintf(stderr, "[sem operador] %s\n", cp1252ParaUtf8(a.cLegenda).c_str());
    return std::make_unique<SemOperador>();
}

void instalaTelaCarteira(FabricaTelaCarteira f) { fabrica() = std::move(f); }
Restaura trocaTelaCarteira(FabricaTelaCarteira f) { return troca(fabrica(), std::move(f)); }

}  // namespace kel
