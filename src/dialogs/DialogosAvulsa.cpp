/*
 * Puts the reversal confirmation and the stand-alone menu behind one replaceable object, which
 * starts as a default that refuses and chooses nothing. The two free functions at the end adapt
 * the core's types to it: the amount goes in as text, and the menu's number comes back as an
 * optional.
 */
#include "src/dialogs/DialogosAvulsa.h"

#include <cstdio>

#include "src/common/NumeroTexto.h"

namespace kel {

namespace {

class SemOperador : public DialogosAvulsa {
public:
    bool confirmaEstorno(const std::string&, const std::string&, const std::string&) override {
        std::fprintf(stderr, "[sem operador] CONFIRMAESTORNO\n");
        return false;
    }
    int menu() override {
        std::fprintf(stderr, "[sem operador] SELECIONAVENDAAVULSA\n");
        return 0;
    }
};

std::shared_ptr<DialogosAvulsa>& instalados() {
    static std::shared_ptr<DialogosAvulsa> d = std::make_shared<SemOperador>();
    return d;
}

}  // namespace

DialogosAvulsa& dialogosAvulsa() { return *instalados(); }
void instalaDialogosAvulsa(std::shared_ptr<DialogosAvulsa> d) {
    instalados() = d ? std::move(d) : std::make_shared<SemOperador>();
}
Restaura trocaDialogosAvulsa(std::shared_ptr<DialogosAvulsa> d) {
    return troca(instalados(), d ? std::move(d) : std::make_shared<SemOperador>());
}

bool CONFIRMAESTORNO(const std::string& cControle, double nValor, const std::string& cData) {
    return dialogosAvulsa().confirmaEstorno(cControle, numero::fixo(nValor, 2), cData);
}

// The code is checked against the two known options, so 0 and any unexpected number both come back
// as nothing chosen.
std::optional<int> SELECIONAVENDAAVULSA() {
    const int n = dialogosAvulsa().menu();
    if (n == opcaoavulsa::Venda || n == opcaoavulsa::Estorno) return n;
    return std::nullopt;
}

}  // namespace kel
