#include "src/dialogs/SelecaoDados.h"

#include <cstdio>

#include "src/common/Texto.h"

namespace kel {

namespace selecao {

namespace {
bool bandeiras(const std::string& cTipo) { return cTipo == kBandeiras; }
}  // namespace

std::string titulo(const std::string& cTipo) {
    return bandeiras(cTipo) ? "Sele\xE7\xE3o de Bandeiras" : "Sele\xE7\xE3o de Produtos - " + cTipo;
}

std::string colunaNome(const std::string& cTipo) {
    return bandeiras(cTipo) ? "Nome da Bandeira" : "Descri\xE7\xE3o do Produto";
}

bool marcada(const Valor& linha) {
    if (!linha.isLista()) return false;
    const Lista& l = linha.lista();
    return !l.empty() && l[0].isTexto() && l[0].texto() == "*";
}

Confirmacao CONFIRMADADOS(const Lista& aLista, const std::string& cTipo) {
    for (const Valor& linha : aLista)
        if (marcada(linha)) return {};
    if (bandeiras(cTipo)) return {false, "Nenhuma Bandeira marcada!", "Sele\xE7\xE3o de Bandeiras"};
    return {false, "Nenhum Produto marcado!", "Sele\xE7\xE3o de Produtos"};
}

}  // namespace selecao

namespace {

// No operator: nothing is chosen.
class SemOperador : public DialogoSelecaoDados {
public:
    std::optional<Lista> seleciona(const Lista&, const std::string& cTipo) override {
        std::fprintf(stderr, "[sem operador] SELECIONADADOS %s\n", cp1252ParaUtf8(cTipo).c_str());
        return std::nullopt;
    }
};

std::shared_ptr<DialogoSelecaoDados>& instalado() {
    static std::shared_ptr<DialogoSelecaoDados> d = std::make_shared<SemOperador>();
    return d;
}

}  // namespace

DialogoSelecaoDados& dialogoSelecaoDados() { return *instalado(); }

void instalaDialogoSelecaoDados(std::shared_ptr<DialogoSelecaoDados> d) {
    instalado() = d ? std::move(d) : std::make_shared<SemOperador>();
}

Restaura trocaDialogoSelecaoDados(std::shared_ptr<DialogoSelecaoDados> d) {
    return troca(instalado(), d ? std::move(d) : std::make_shared<SemOperador>());
}

void SELECIONADADOS(Lista& aLista, const std::string& cTipo) {
    if (std::optional<Lista> r = dialogoSelecaoDados().seleciona(aLista, cTipo)) aLista = std::move(*r);
}

}  // namespace kel
