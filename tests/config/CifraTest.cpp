#include <gtest/gtest.h>

#include <random>

#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"

using namespace kel;

namespace {
const std::string kChave = "KWOPLFATIRMVB";
}

TEST(Cifra, KeyOrderRestartsOnEveryExchange) {
    // A stable sort would give 4,0,1,2,3 here.
    EXPECT_EQ(cifra::ordem("\x03\x03\x03\x03\x02", 5), (std::vector<std::size_t>{4, 1, 2, 3, 0}));
    EXPECT_EQ(cifra::ordem(kChave, 13), (std::vector<std::size_t>{6, 12, 5, 8, 0, 4, 10, 2, 3, 9, 7, 11, 1}));
    EXPECT_EQ(cifra::ordem(kChave, 3), (std::vector<std::size_t>{0, 2, 1}));
}

TEST(Cifra, FixedVectorsWithTheInstalledKey) {
    instalacao::limpa();
    struct Caso {
        std::string plano, armazenado;
    } casos[] = {
        {"", ""},
        {"S", "CE"},
        {"N", "26"},
        {"0", "D5"},
        {"\"teste\"", "7DD74EE7B726CC"},
        {"1234567890123", "FD5D2C059D1E5672E962AC5CB1"},
        {"12345678901234", "FD5D2C059D1E5672E962AC5CB140"},
        {"\"C:\\Kelvoran\\REQ\"", "0E275EB70556CCF1AB7076BF3A709AA704"},
        {"\"99.999.999/9999-99\"", "9D0D9C05E54ECE32392ADCB4E9289944477CE6DF"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CRIPTOGRAFA(c.plano), c.armazenado) << c.plano;
        std::string semAspas;
        for (char ch : c.plano)
            if (ch != '"') semAspas += ch;
        EXPECT_EQ(DESCRIPTOGRAFA(c.armazenado), semAspas) << c.armazenado;
    }
}

TEST(Cifra, RoundTripsRandomBytesAndKeys) {
    std::mt19937 rng(12345);
    auto bytes = [&](std::size_t n, int alfabeto) {
        std::string s(n, '\0');
        for (auto& ch : s) ch = static_cast<char>(rng() % static_cast<unsigned>(alfabeto));
        return s;
    };
    // Small alphabets make repeated key bytes, where the order rule matters.
    for (std::size_t k = 1; k <= 20; ++k)
        for (std::size_t n : {0u, 1u, 11u, 12u, 13u, 14u, 24u, 25u, 26u, 27u, 40u, 300u}) {
            const std::string chave = bytes(k, k % 2 ? 4 : 256);
            const std::string plano = bytes(n, 256);
            const std::string c = cifra::cifra(plano, chave);
            EXPECT_EQ(c.size(), plano.size());
            EXPECT_EQ(cifra::decifra(c, chave), plano) << "k=" << k << " n=" << n;
        }
    const std::string longa = bytes(300, 256);  // longer than 256: only the first 256 count
    instalacao::define("ChaveCifra", longa);
    const std::string v = "valor de teste";
    instalacao::define("ChaveCifra", longa.substr(0, 256));
    const std::string com256 = CRIPTOGRAFA(v);
    instalacao::define("ChaveCifra", longa);
    EXPECT_EQ(CRIPTOGRAFA(v), com256);
    instalacao::limpa();
}

TEST(Cifra, HexDecodingIsLenient) {
    instalacao::limpa();
    EXPECT_EQ(DESCRIPTOGRAFA("ce"), "S");
    EXPECT_EQ(DESCRIPTOGRAFA("C-E"), "S");   // a non-hex character is skipped
    EXPECT_EQ(DESCRIPTOGRAFA("CE7"), "S");   // a last unpaired digit is dropped
    EXPECT_EQ(DESCRIPTOGRAFA("zz"), "");
}

TEST(Cifra, EmptyKeyIsRefused) {
    instalacao::define("ChaveCifra", "");
    EXPECT_FALSE(config::chaveValida());
    instalacao::limpa();
    EXPECT_TRUE(config::chaveValida());
}
