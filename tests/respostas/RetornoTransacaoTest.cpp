#include <gtest/gtest.h>

#include "src/pdv/RetornoTransacao.h"

using namespace kel;
namespace rt = kel::retorno;

TEST(RetornoTransacao, AbsentAndNonTextKeysReadAsEmptyText) {
    RetornoTransacao r;
    rt::setLinhas(r, rt::CupomCliente, {"A"});
    EXPECT_EQ(rt::texto(r, rt::NSU), "");
    EXPECT_EQ(rt::texto(r, rt::CupomCliente), "");
    EXPECT_FALSE(rt::tem(r, rt::NSU));
    EXPECT_TRUE(rt::linhas(r, rt::CupomLoja).empty());
    EXPECT_FALSE(rt::tem(r, rt::CupomLoja));
}

TEST(RetornoTransacao, EachReceiptKeyOwnsItsLines) {
    RetornoTransacao r;
    const std::vector<std::string> recibo = {"SHIPAY", "VALOR: 1,00"};
    for (const char* k : {rt::CupomCliente, rt::CupomLoja, rt::CupomReduzido}) rt::setLinhas(r, k, recibo);
    // Copying the whole value of one key into another must not share the list either.
    r.set(rt::CupomPromocional, *r.find(rt::CupomCliente));

    r.find(rt::CupomLoja)->lista().emplace_back("SALDO: 5,00");
    std::vector<std::string> reduzido = rt::linhas(r, rt::CupomReduzido);
    reduzido.insert(reduzido.begin(), "TOPO");
    rt::setLinhas(r, rt::CupomReduzido, reduzido);

    EXPECT_EQ(rt::linhas(r, rt::CupomCliente), recibo);
    EXPECT_EQ(rt::linhas(r, rt::CupomPromocional), recibo);
    EXPECT_EQ(rt::linhas(r, rt::CupomLoja).size(), 3u);
    EXPECT_EQ(rt::linhas(r, rt::CupomReduzido).front(), "TOPO");
}

TEST(RetornoTransacao, ReceiptTextSplitsAtEachLineFeed) {
    struct Caso {
        std::string texto;
        std::vector<std::string> linhas;
    };
    const Caso casos[] = {
        {"", {}},
        {"VENDA", {"VENDA"}},
        {"A\nB", {"A", "B"}},
        {"A\r\nB\n", {"A\r", "B", ""}},
        {"\n\n", {"", "", ""}},
    };
    for (const auto& c : casos) EXPECT_EQ(rt::linhasDoTexto(c.texto), c.linhas) << c.texto;
}
