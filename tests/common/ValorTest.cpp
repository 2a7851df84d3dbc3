#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// Past a few tens of keys the map looks keys up through its index: the same answers as a
// plain list of pairs, whatever mix of inserts, updates, erases, copies and moves, as the
// size crosses the index threshold both ways.
TEST(OrderedMap, IndexedMapAgreesWithAPlainListOfPairs) {
    using Par = std::pair<std::string, std::string>;
    std::vector<Par> modelo;
    auto acha = [&](const std::string& k) {
        for (std::size_t i = 0; i < modelo.size(); ++i)
            if (modelo[i].first == k) return i;
        return modelo.size();
    };
    Campos m;
    bool acima = false, abaixo = false, voltou = false;
    std::uint32_t semente = 12345;
    auto sorteia = [&](std::uint32_t n) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 8) % n;
    };
    auto confere = [&](const Campos& c, int passo) {
        ASSERT_EQ(c.size(), modelo.size()) << passo;
        std::size_t i = 0;
        for (const auto& kv : c) {
            ASSERT_EQ(kv, modelo[i]) << passo;
            ++i;
        }
        for (int k = 0; k < 90; ++k) {
            std::string chave = "K";
            chave += std::to_string(k);
            const std::size_t j = acha(chave);
            ASSERT_EQ(c.contains(chave), j < modelo.size()) << passo << " " << chave;
            if (j < modelo.size()) {
                ASSERT_EQ(*c.find(chave), modelo[j].second) << passo;
            }
        }
    };
    for (int passo = 0; passo < 4000; ++passo) {
        // Growth, then mostly erases (down below the threshold), then both again.
        std::string chave = "K";
        chave += std::to_string(sorteia(90));
        const std::string valor = std::to_string(passo);
        const std::uint32_t op = passo < 1500 ? sorteia(4) : passo < 2500 ? (sorteia(5) == 0 ? 0 : 4) : sorteia(6);
        switch (op) {
            case 0:
            case 1: {
                m.set(chave, valor);
                const std::size_t j = acha(chave);
                if (j < modelo.size())
                    modelo[j].second = valor;
                else
                    modelo.emplace_back(chave, valor);
                break;
            }
            case 2: {
                m[chave] += "+";
                const std::size_t j = acha(chave);
                if (j < modelo.size())
                    modelo[j].second += "+";
                else
                    modelo.emplace_back(chave, "+");
                break;
            }
            case 3: {
                Campos copia = m;  // copied, changed, moved back: the copy stands on its own
                copia.set("K0", "copia");
                m = std::move(copia);
                const std::size_t j = acha("K0");
                if (j < modelo.size())
                    modelo[j].second = "copia";
                else
                    modelo.emplace_back("K0", "copia");
                break;
            }
            default: {
                const std::size_t j = acha(chave);
                ASSERT_EQ(m.erase(chave), j < modelo.size());
                if (j < modelo.size()) modelo.erase(modelo.begin() + static_cast<std::ptrdiff_t>(j));
                break;
            }
        }
        confere(m, passo);
        if (HasFatalFailure()) return;
        if (m.size() > Campos::kComIndice) acima = true;
        if (acima && m.size() < Campos::kComIndice / 2) abaixo = true;
        if (abaixo && m.size() > Campos::kComIndice) voltou = true;
    }
    EXPECT_TRUE(acima && abaixo && voltou) << "the sizes did not cross the threshold both ways";
    const Campos copia = m;
    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_FALSE(m.contains("K1"));
    confere(copia, -1);
    m.set("K1", "x");
    EXPECT_EQ(m.get("K1"), "x");
    EXPECT_EQ(m.size(), 1u);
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
