/*
 * Turns the operator's choice of fleet products into the text sent with the sale.
 * SELECIONAPRODUTOS fetches the product table, runs the selection dialog and encodes its answer
 * with lista. The other functions are the rules for that dialog: juntaMarcados keeps the selection
 * in step with the marks, and confere checks quantities, values and the total.
 */
#include "src/dialogs/Produtos.h"

#include <algorithm>

#include "src/common/Alertas.h"
#include "src/common/Util.h"
#include "src/dialogs/Bandeiras.h"
#include "src/dialogs/DialogosPagamento.h"

namespace kel {

std::string SELECIONAPRODUTOS(const std::string& cCartao, const std::string& cValorTela) {
    const Lista aProdutos = cCartao == "VALECARD" ? OBTEMPRODUTOSVALECARD() : Lista{};
    if (aProdutos.empty()) {
        MSGSTOP("Não há Produtos definidos para este tipo de Cartão!\r\nTransação cancelada. Contate o suporte técnico.",
                cCartao);
        return "";
    }
    const ProdutosSelecionados aSelecionados = dialogosPagamento().selecionaProdutos(cCartao, cValorTela, aProdutos);
    return aSelecionados.empty() ? std::string() : produtos::lista(aSelecionados);
}

namespace produtos {

std::string lista(const ProdutosSelecionados& aSelecionados) {
    // Sorts a copy, since the caller's selection is const. One product with code 5, quantity 100
    // and value 15000 gives "LP01", "001", "05", "000000000100" and "000000015000" joined
    // together.
    ProdutosSelecionados v = aSelecionados;
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.nCodigo < b.nCodigo; });
    std::string r = "LP01" + StrZero(static_cast<long long>(v.size()), 3);
    for (const ProdutoSelecionado& p : v)
        r += StrZero(p.nCodigo, 2) + StrZero(p.nQuantidade, 12) + StrZero(p.nValor, 12);
    return r;
}

void juntaMarcados(const Lista& aProdutos, ProdutosSelecionados& aSelecionados) {
    for (const Valor& linha : aProdutos) {
        const Lista& l = linha.lista();
        // A row without mark, code and name is skipped, so it neither adds nor removes a product.
        if (l.size() < 3) continue;
        const int codigo = static_cast<int>(l[1].numero());
        auto it = std::find_if(aSelecionados.begin(), aSelecionados.end(),
                               [codigo](const ProdutoSelecionado& p) { return p.nCodigo == codigo; });
        const bool marcado = l[0].texto() == "*";
        if (marcado && it == aSelecionados.end())
            aSelecionados.push_back({codigo, l[2].texto(), 100, 0});
        else if (!marcado && it != aSelecionados.end())
            aSelecionados.erase(it);
    }
    std::stable_sort(aSelecionados.begin(), aSelecionados.end(),
                     [](const auto& a, const auto& b) { return a.nCodigo < b.nCodigo; });
}

std::string pictureValor(const std::string& cValorTela) {
    // "R$ 150.00" has a point third from the end and takes the first picture; "R$ 150,00" takes
    // the @E one.
    const bool ponto = cValorTela.size() >= 3 && cValorTela[cValorTela.size() - 3] == '.';
    return ponto ? "999,999,999.99" : "@E 999,999,999.99";
}

std::string tituloProduto(const ProdutoSelecionado& p) { return Trim(std::to_string(p.nCodigo) + "-" + Trim(p.cNome)); }

Conferencia confere(const ProdutosSelecionados& aSelecionados, const std::string& cValorTela) {
    const int n = static_cast<int>(aSelecionados.size());
    // Quantities get a loop of their own, so a missing quantity in row 3 is reported before a
    // missing value in row 1.
    for (int i = 0; i < n; ++i) {
        const ProdutoSelecionado& p = aSelecionados[static_cast<std::size_t>(i)];
        if (p.nQuantidade <= 0) return {false, "Quantidade do Produto inválida!", tituloProduto(p), i + 1, 3};
    }
    for (int i = 0; i < n; ++i) {
        const ProdutoSelecionado& p = aSelecionados[static_cast<std::size_t>(i)];
        if (p.nValor <= 0) return {false, "Valor do Produto inválido!", tituloProduto(p), i + 1, 4};
    }
    long long total = 0;
    for (const ProdutoSelecionado& p : aSelecionados) total += p.nValor;
    // The comparison is between texts, so the total must be formatted just like the screen amount:
    // 15000 becomes "150,00" and matches the part of "R$ 150,00" after its last blank.
    const std::string cTotal = Trim(Transform(static_cast<double>(total) / 100.0, pictureValor(cValorTela)));
    const std::size_t branco = cValorTela.rfind(' ');
    const std::string cVenda = branco == std::string::npos ? cValorTela : cValorTela.substr(branco + 1);
    if (cTotal != cVenda)
        return {false, "Total dos Produtos (" + cTotal + ") diferente do Valor da Venda (" + cVenda + ")!",
                "Venda inválida", 0, 0};
    return {};
}

}  // namespace produtos

}  // namespace kel
