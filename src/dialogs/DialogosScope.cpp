#include "src/dialogs/DialogosScope.h"

#include <cstdio>

#include "src/common/Texto.h"

namespace kel {

namespace {

// No operator: nothing is chosen.
class SemOperador : public DialogosScope {
public:
    bool tentarNovamente(const std::string& cTexto) override {
        std::fprintf(stderr, "[sem operador] MENSAGEMTENTARNOVAMENTE %s\n", cp1252ParaUtf8(cTexto).c_str());
        return false;
    }
    EscolhaBandeira escolheBandeira(const std::vector<std::pair<int, std::string>>&) override {
        std::fprintf(stderr, "[sem operador] SELECIONOUBANDEIRA\n");
        return {};
    }
    int menuCarteiras(const std::vector<std::string>&) override {
        std::fprintf(stderr, "[sem operador] MENUCARTEIRASDIGITAIS\n");
        return 0;
    }
};

std::shared_ptr<DialogosScope>& instalados() {
    static std::shared_ptr<DialogosScope> d = std::make_shared<SemOperador>();
    return d;
}

}  // namespace

DialogosScope& dialogosScope() { return *instalados(); }

void instalaDialogosScope(std::shared_ptr<DialogosScope> d) {
    instalados() = d ? std::move(d) : std::make_shared<SemOperador>();
}
Restaura trocaDialogosScope(std::shared_ptr<DialogosScope> d) {
    return troca(instalados(), d ? std::move(d) : std::make_shared<SemOperador>());
}

}  // namespace kel
