#include <gtest/gtest.h>

#include "src/common/Valor.h"

using namespace kel;

TEST(OrderedMap, KeepsInsertionOrderAndIsCaseSensitive) {
    Campos c;
    c.set("009-000", "0");
    c.set("000-000", "CRT");
    c.set("001-000", "1");
    c.set("000-000", "ATV");  // an existing key keeps its place
    c.set("abc", "x");
    c.set("ABC", "y");
    std::vector<std::string> chaves;
    for (const auto& kv : c) chaves.push_back(kv.first);
    EXPECT_EQ(chaves, (std::vector<std::string>{"009-000", "000-000", "001-000", "abc", "ABC"}));
    EXPECT_EQ(c.get("000-000"), "ATV");
    EXPECT_EQ(c.get("missing", "def"), "def");
    EXPECT_TRUE(c.erase("001-000"));
    EXPECT_FALSE(c.contains("001-000"));
    EXPECT_EQ(c.size(), 4u);
}

TEST(Valor, HoldsEachKindAndNests) {
    Mapa m;
    m.set("texto", "abc");
    m.set("numero", Valor(12.5, 2));
    m.set("logico", true);
    m.set("data", Data{2024, 3, 5});
    Lista interna{Valor(1), Valor("x")};
    m.set("lista", Lista{Valor(interna), Valor()});
    Valor v(m);
    ASSERT_TRUE(v.isMapa());
    EXPECT_EQ(v.mapa().get("texto").texto(), "abc");
    EXPECT_EQ(v.mapa().get("numero").decimais(), 2);
    EXPECT_DOUBLE_EQ(v.mapa().get("numero").numero(), 12.5);
    EXPECT_TRUE(v.mapa().get("logico").logico());
    EXPECT_EQ(v.mapa().get("data").data(), (Data{2024, 3, 5}));
    EXPECT_EQ(v.mapa().get("lista").lista()[0].lista()[1].texto(), "x");
    EXPECT_TRUE(v.mapa().get("lista").lista()[1].nulo());
    // Wrong-type access gives the empty value of the type.
    EXPECT_EQ(Valor(3).texto(), "");
    EXPECT_TRUE(Valor("a").lista().empty());
}
