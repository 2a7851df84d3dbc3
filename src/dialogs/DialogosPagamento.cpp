/*
 * Keeps the one object that answers the payment questions: both menus, the payment terms, the card
 * type and the product selection. The core reaches it through the accessor, and the program or a
 * test replaces it for good or for a scope. Until then a default object writes a line to standard
 * error and answers as if the operator had left.
 */
#include "src/dialogs/DialogosPagamento.h"

#include <cstdio>

#include "src/common/Texto.h"

namespace kel {

namespace {

// No operator: nothing is chosen.
class SemOperador : public DialogosPagamento {
public:
    int menuPagamento(const std::vector<EntradaMenuPagamento>&) override {
        aviso("SELECIONAFORMADEPAGAMENTO", "");
        return 0;
    }
    int menuAdministrativo(const std::vector<EntradaMenuPagamento>&) override {
        aviso("SELECIONAADMINISTRATIVO", "");
        return 0;
    }
    EscolhaPrazo aVistaOuPrazo(bool lCredito) override {
        aviso("SELECIONAVISTAPRAZO", lCredito ? "CREDITO" : "DEBITO");
        return EscolhaPrazo::Encerra;
    }
    int debitoOuCredito() override {
        aviso("SELECIONADEBITOCREDITO", "");
        return 0;
    }
    ProdutosSelecionados selecionaProdutos(const std::string& cCartao, const std::string&, const Lista&) override {
        aviso("SELECIONAPRODUTOS", cCartao);
        return {};
    }

private:
    static void aviso(const char* cDialogo, const std::string& cTexto) {
        std::fprintf(stderr, "[sem operador] %s %s\n", cDialogo, cp1252ParaUtf8(cTexto).c_str());
    }
};

// Holds a usable object from the first call on; the two functions that replace it turn nullptr
// into a new SemOperador, so the accessor can dereference without a test.
std::shared_ptr<DialogosPagamento>& instalados() {
    static std::shared_ptr<DialogosPagamento> d = std::make_shared<SemOperador>();
    return d;
}

}  // namespace

DialogosPagamento& dialogosPagamento() { return *instalados(); }

void instalaDialogosPagamento(std::shared_ptr<DialogosPagamento> d) {
    instalados() = d ? std::move(d) : std::make_shared<SemOperador>();
}

Restaura trocaDialogosPagamento(std::shared_ptr<DialogosPagamento> d) {
    return troca(instalados(), d ? std::move(d) : std::make_shared<SemOperador>());
}

}  // namespace kel
