/*
 * Checks how Transform formats numbers and texts by a picture, and how centavos turns an amount
 * into whole cents. The tests walk tables of inputs with exact expected strings or cents, so
 * padding and width count as much as the digits. A failed table row prints its input and the walk
 * goes on, while the closing sweep over the cents stops at its first failure.
 */
#include <gtest/gtest.h>

#include "src/common/Util.h"

using namespace kel;

TEST(Transform, Numbers) {
    struct Caso {
        double valor;
        const char* picture;
        const char* esperado;
    };
    // A template fixes the width: 10000.00 needs 8 characters, so 9999.99 gives 7 asterisks.
    // Rounding comes before the fit and the sign: 999.995 becomes 1000.00 and overflows 999.99,
    // while -0.001 becomes 0.00 and loses its minus.
    const Caso casos[] = {
        {1234.56, "999,999,999.99", "      1,234.56"},
        {1234.56, "@E 999,999,999.99", "      1.234,56"},
        {1234567.8, "@E 999,999,999.99", "  1.234.567,80"},
        {12.5, "@E 9999.99", "  12,50"},
        {9999.99, "@E 9999.99", "9999,99"},
        {10000, "@E 9999.99", "*******"},  // does not fit: asterisks over the whole width
        {1234.5, "@E 999,999.99", "  1.234,50"},
        {0, "999.99", "  0.00"},
        {0.5, ".99", ".50"},
        {-1234, "999,999", " -1,234"},
        {-123, "999,999", "   -123"},
        {-5.5, "99.99", "-5.50"},
        {-12.5, "99.99", "*****"},  // no room for the sign
        {-0.001, "9.99", "0.00"},
        {1.005, "9.99", "1.01"},  // rounded as written, not as the double's 1.00499...
        {2.675, "9.99", "2.68"},
        {999.995, "999.99", "******"},
        {12, "99999", "   12"},
        {12.6, "999", " 13"},
        {1234.567, "@e 9999999999999.99", "         1234,57"},
        {1234, "R$ 9,999", "R$ 1,234"},
        {12.5, "@E", "12,50"},
        {12.5, "", "12.50"},
        {0, "@Z", "    "},  // a zero as blanks
        {0.001, "@Z 99.99%", "      "},
        {1.5, "@Z", "1.50"},
        {1.5, "@EZ 999.99", "  1,50"},
    };
    for (const auto& c : casos) EXPECT_EQ(Transform(c.valor, c.picture), c.esperado) << c.valor << " " << c.picture;
}

TEST(Transform, Texts) {
    struct Caso {
        const char* texto;
        const char* picture;
        const char* esperado;
    };
    // With @R the literals stay after the text runs out: "12" fills two places of 99.999, then
    // come the point and three blanks.
    const Caso casos[] = {
        {"12345678000195", "@R 99.999.999/9999-99", "12.345.678/0001-95"},
        {"1225", "@r ##/##", "12/25"},
        {"12", "@R 99.999", "12.   "},
        {"abc", "@!", "ABC"},
        {"abc", "@!R XX-X", "AB-C"},
        {"abcdef", "XX-XX", "ab-de"},  // without @R a literal takes a character's place
        {"abc", "!XX", "Abc"},
        {"a\xE7o", "@!", "A\xE7O"},
        {"abc", "", "abc"},
    };
    for (const auto& c : casos) EXPECT_EQ(Transform(std::string(c.texto), c.picture), c.esperado) << c.texto;
}

TEST(Transform, CentsAreRoundedNeverTruncated) {
    // In binary 0.29 * 100 falls just below 29, so cutting off the decimals would lose a cent. The
    // largest amount gives 9999999999 cents, too many for 32 bits.
    const std::pair<double, long long> casos[] = {
        {12.34, 1234},  {0.29, 29},    {1.005, 101},   {0.1 + 0.2, 30}, {19.99, 1999},
        {-12.34, -1234}, {1e-9, 0},    {2.675, 268},   {1234567.89, 123456789},
        {0.0, 0},       {99999999.99, 9999999999}, {4.35, 435}, {1.115, 112},
    };
    for (auto [reais, c] : casos) EXPECT_EQ(centavos(reais), c) << reais;
    for (int i = 0; i <= 100000; ++i) {
        const double reais = i / 100.0;
        ASSERT_EQ(centavos(reais), i) << reais;
        // The digits are read as cents, so "1234" must come back as 1234 after passing through
        // 12.34.
        ASSERT_EQ(centavos(RETORNAVALORNUMERICO(std::to_string(i))), i);
    }
}
