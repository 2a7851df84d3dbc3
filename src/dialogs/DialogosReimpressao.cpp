#include "src/dialogs/DialogosReimpressao.h"

#include <cstdio>

namespace kel {

namespace {

class SemOperador : public DialogosReimpressao {
public:
    int ultimaOuSelecionada() override {
        std::fprintf(stderr, "[sem operador] SELECIONAREIMPRESSAOULTIMOCUPOM\n");
        return 0;
    }
    int via() override {
        std::fprintf(stderr, "[sem operador] SELECIONAVIAREIMPRESSAO\n");
        return -1;
    }
};

std::shared_ptr<DialogosReimpressao>& instalados() {
    static std::shared_ptr<DialogosReimpressao> d = std::make_shared<SemOperador>();
    return d;
}

}  // namespace

DialogosReimpressao& dialogosReimpressao() { return *instalados(); }
void instalaDialogosReimpressao(std::shared_ptr<DialogosReimpressao> d) {
    instalados() = d ? std::move(d) : std::make_shared<SemOperador>();
}
Restaura trocaDialogosReimpressao(std::shared_ptr<DialogosReimpressao> d) {
    return troca(instalados(), d ? std::move(d) : std::make_shared<SemOperador>());
}

bool ESCOLHESEREIMPRIMEULTIMOCARTAO(int& nEscolha) {
    nEscolha = dialogosReimpressao().ultimaOuSelecionada();
    if (nEscolha != 1 && nEscolha != 2) nEscolha = 0;
    return nEscolha != 0;
}

bool SCOPE_SELECIONAVIAREIMPRESSAO(int& nVia) {
    const int n = dialogosReimpressao().via();
    if (n < 0 || n > 2) return false;
    nVia = n;
    return true;
}

}  // namespace kel
