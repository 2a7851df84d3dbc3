// The products a ValeCard fleet sale pays for: the rules of their selection (the marked
// products joined to the selected ones, the checks before confirming) and the product-list
// text that the Scope flow hands to the card library. Plain C++, no Qt: the selection
// dialog (src/dialogs/DialogosPagamento.h) applies these rules as the operator goes.
// Thread: GUI thread for SELECIONAPRODUTOS (a modal dialog); the rest is plain functions.
// Failure: leaving the selection, or a card without products, is an empty text.
#pragma once
#include <string>
#include <vector>

#include "src/common/Valor.h"

namespace kel {

// One selected product: its quantity and the value of its line (the total for that
// product) in hundredths, two decimals each.
struct ProdutoSelecionado {
    int nCodigo = 0;
    std::string cNome;  // 16 characters, as the product table holds it
    long long nQuantidade = 0;
    long long nValor = 0;
    bool operator==(const ProdutoSelecionado&) const = default;
};
using ProdutosSelecionados = std::vector<ProdutoSelecionado>;

// The product selection of the Scope flow (card name = its TituloTransacao, the amount as
// the transaction screen shows it, e.g. "R$ 150,00"): the product-list text, or "" when
// the operator left, the time-out closed the dialog, or the card has no products (after a
// stop box captioned with the card name). Only "VALECARD" has products.
std::string SELECIONAPRODUTOS(const std::string& cCartao, const std::string& cValorTela);

namespace produtos {

// The product-list text: "LP01", the count in three digits, then for each product in
// ascending code order the code in two digits, quantity and value in twelve digits each
// with two implied decimals.
std::string lista(const ProdutosSelecionados& aSelecionados);

// Going to the second page: every product row (mark, code, name) marked "*" and not yet
// selected joins with quantity 1 and value 0, every unmarked one leaves; the rest keep what
// was typed. The result is in code order.
void juntaMarcados(const Lista& aProdutos, ProdutosSelecionados& aSelecionados);

// The value column's picture for the amount shown: a point decimal mark when the third
// character from the end of the text is a point, else a comma.
std::string pictureValor(const std::string& cValorTela);

// The caption of a product's alerts: code, "-" and name, trimmed ("5-GASOLINA ADITIVA").
std::string tituloProduto(const ProdutoSelecionado& p);

// What confirming finds: the first product with no quantity, then the first with no value,
// then a total that differs from the sale's amount. `ok` false: the alert to show and, for
// a product, its row (1-based) and the column to go to (3 quantity, 4 value; 0 none).
struct Conferencia {
    bool ok = true;
    std::string cTexto, cTitulo;
    int nLinha = 0, nColuna = 0;
};
Conferencia confere(const ProdutosSelecionados& aSelecionados, const std::string& cValorTela);

}  // namespace produtos

}  // namespace kel
