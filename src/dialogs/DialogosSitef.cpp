/*
 * Keeps the one installed implementation in a function-local static and hands it out, replaces it
 * or swaps it for a scope; a null pointer puts in the fallback, so the accessor has an object to
 * dereference.
 */
#include "src/dialogs/DialogosSitef.h"

#include <cstdio>

#include "src/common/Texto.h"

namespace kel {

namespace {

// No operator: the menu is left with Encerrar (the function stops), the notice only printed.
class SemOperador : public DialogosSitef {
public:
    EscolhaMenuSitef menu(const std::string& cTitulo, const std::vector<OpcaoMenuSitef>&) override {
        std::fprintf(stderr, "[sem operador] BROWSESELECAOOPCOES %s\n", cp1252ParaUtf8(cTitulo).c_str());
        return {SaidaMenuSitef::Encerrar, 0};
    }
    void avisoMultilinha(const std::vector<std::string>& aLinhas, const std::string& cTitulo, long) override {
        std::string t;
        for (const auto& l : aLinhas) t += " " + l;
        std::fprintf(stderr, "[sem operador] AVISOMULTILINHA %s:%s\n", cp1252ParaUtf8(cTitulo).c_str(),
                     cp1252ParaUtf8(t).c_str());
    }
};

std::shared_ptr<DialogosSitef>& instalados() {
    // Built on first use, so the order of static initialisation does not matter.
    static std::shared_ptr<DialogosSitef> d = std::make_shared<SemOperador>();
    return d;
}

}  // namespace

DialogosSitef& dialogosSitef() { return *instalados(); }

void instalaDialogosSitef(std::shared_ptr<DialogosSitef> d) {
    instalados() = d ? std::move(d) : std::make_shared<SemOperador>();
}
Restaura trocaDialogosSitef(std::shared_ptr<DialogosSitef> d) {
    // Works on the slot the accessor reads; the guard must be held for as long as the replacement
    // is wanted.
    return troca(instalados(), d ? std::move(d) : std::make_shared<SemOperador>());
}

}  // namespace kel
