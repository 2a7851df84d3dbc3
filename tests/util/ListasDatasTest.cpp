#include <gtest/gtest.h>

#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "support/AlertasGravados.h"

using namespace kel;
using kel::teste::ComAlertas;

namespace {
int refrescos = 0;
void refresca() { ++refrescos; }
Lista L(std::initializer_list<Valor> v) { return Lista(v); }
}  // namespace

TEST(Datas, Formats) {
    const Data d{2024, 3, 5};
    EXPECT_EQ(DDMMAAAA(d), "05/03/2024");
    EXPECT_EQ(DDMMAAAA(d, "-"), "05-03-2024");
    EXPECT_EQ(DDMMAAAA(d, ""), "05032024");
    EXPECT_EQ(DDMMAA(d), "050324");
    EXPECT_EQ(DDMMAA(Data{2000, 12, 31}, "/"), "31/12/00");
}

TEST(Datas, DaysAddedAcrossMonthsYearsAndLeapDays) {
    const struct {
        Data d;
        int dias;
        Data esperada;
    } casos[] = {
        {{2024, 1, 12}, -10, {2024, 1, 2}},  {{2024, 1, 11}, -10, {2024, 1, 1}}, {{2024, 3, 1}, -1, {2024, 2, 29}},
        {{2023, 3, 1}, -1, {2023, 2, 28}},   {{2024, 1, 1}, -1, {2023, 12, 31}}, {{2024, 2, 4}, -30, {2024, 1, 5}},
        {{2023, 12, 31}, 1, {2024, 1, 1}},   {{2024, 5, 10}, 0, {2024, 5, 10}},  {{2000, 3, 1}, -1, {2000, 2, 29}},
        {{1900, 3, 1}, -1, {1900, 2, 28}},
        // dates that do not exist stay as they are
        {{}, -30, {}},                        {{2024, 2, 30}, 1, {2024, 2, 30}},  {{2024, 13, 1}, -1, {2024, 13, 1}},
    };
    for (const auto& c : casos) {
        const Data r = somaDias(c.d, c.dias);
        EXPECT_EQ(r, c.esperada) << DDMMAAAA(c.d) << " " << c.dias << " gave " << DDMMAAAA(r);
    }
    EXPECT_TRUE(dataExiste(Data{2024, 2, 29}));
    EXPECT_FALSE(dataExiste(Data{2023, 2, 29}));
    EXPECT_FALSE(dataExiste(Data{2024, 4, 31}));
    EXPECT_FALSE(dataExiste(Data{0, 1, 1}));
    EXPECT_FALSE(dataExiste(Data{2024, 0, 1}));
    EXPECT_FALSE(dataExiste(Data{2024, -1, 1}));
}

TEST(Datas, ChecksAlertAndRefresh) {
    relogio::setAgora([] { return DataHora{Data{2024, 3, 5}, 10, 0, 0, 0}; });
    refrescos = 0;
    {
        ComAlertas caixas;
        EXPECT_FALSE(DATAVALIDA(Data{}, refresca));
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, "Data n\xE3o preenchida!");
        EXPECT_EQ(refrescos, 0);
        EXPECT_TRUE(DATAVALIDA(Data{2024, 1, 1}, refresca));
        EXPECT_TRUE(DATAVALIDA(Data{2024, 1, 1}));
        EXPECT_EQ(refrescos, 1);
        EXPECT_EQ(caixas->caixas.size(), 1u);
    }
    {
        ComAlertas caixas;
        EXPECT_FALSE(DATAMAIORVALIDA(Data{2024, 3, 2}, Data{2024, 3, 1}, refresca));
        EXPECT_FALSE(DATAMAIORVALIDA(Data{2024, 3, 6}));  // end defaults to today
        EXPECT_FALSE(DATAMAIORVALIDA(Data{2024, 1, 1}, Data{2023, 12, 31}));
        ASSERT_EQ(caixas->caixas.size(), 3u);
        for (const auto& c : caixas->caixas) EXPECT_EQ(c.texto, "Data final menor que data inicial!");
        EXPECT_EQ(refrescos, 1);
        EXPECT_TRUE(DATAMAIORVALIDA(Data{2024, 3, 1}, Data{2024, 3, 1}, refresca));
        EXPECT_TRUE(DATAMAIORVALIDA(Data{2024, 3, 5}));
        EXPECT_TRUE(DATAMAIORVALIDA(Data{2023, 12, 31}, Data{2024, 1, 1}));
        EXPECT_EQ(refrescos, 2);
        EXPECT_EQ(caixas->caixas.size(), 3u);
    }
    EXPECT_EQ(hoje(), (Data{2024, 3, 5}));
    relogio::setAgora({});
}

TEST(Listas, InArray) {
    const Lista l = L({Valor("abc"), Valor(12.5, 1), Valor(true), Valor(Data{2024, 3, 5})});
    EXPECT_TRUE(INARRAY(Valor("abc"), l));
    EXPECT_FALSE(INARRAY(Valor("ab"), l));
    EXPECT_FALSE(INARRAY(Valor("abc "), l));
    EXPECT_TRUE(INARRAY(Valor(12.5, 2), l));  // same amount, other count of decimals
    EXPECT_FALSE(INARRAY(Valor(12), l));
    EXPECT_TRUE(INARRAY(Valor(true), l));
    EXPECT_FALSE(INARRAY(Valor(false), l));
    EXPECT_TRUE(INARRAY(Valor(Data{2024, 3, 5}), l));
    EXPECT_FALSE(INARRAY(Valor(), l));
    EXPECT_FALSE(INARRAY(Valor("abc"), Lista{}));
}

TEST(Listas, Transpose) {
    const Valor n;
    struct Caso {
        const char* nome;
        Lista entrada;
        bool quadrada;
        Lista esperado;
    };
    const Caso casos[] = {
        {"ragged", L({L({1, 2, 3}), L({4, 5})}), false, L({L({1, 4}), L({2, 5}), L({3, n})})},
        {"non-list row goes to the first column", L({L({1, 2}), Valor("x"), L({3})}), false,
         L({L({1, "x", 3}), L({2, n, n})})},
        {"square takes the first row's length", L({L({1, 2}), L({3, 4, 5})}), true, L({L({1, 3}), L({2, 4})})},
        {"square with a short first row", L({L({1}), L({3, 4})}), true, L({L({1, 3})})},
        {"no list rows", L({Valor("a"), Valor("b")}), false, L({L({"a", "b"})})},
        {"empty", Lista{}, false, L({Lista{}})},
        {"empty square", Lista{}, true, Lista{}},
    };
    for (const auto& c : casos) EXPECT_EQ(ARRAYTRANSPOSE(c.entrada, c.quadrada), c.esperado) << c.nome;
}
