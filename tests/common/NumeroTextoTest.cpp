// Numbers as boundary text: the same table in the C locale and under a decimal-comma locale,
// where printf and strtod would write and read "0,25".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "src/common/NumeroTexto.h"
#include "support/LocaleVirgula.h"

using namespace kel;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

void formas() {
    const struct {
        double v;
        const char* texto;
    } curtos[] = {
        {0.25, "0.25"}, {-3, "-3"}, {0, "0"}, {1e20, "1e+20"}, {0.1, "0.1"}, {1234.5, "1234.5"},
        {0.1 + 0.2, "0.30000000000000004"}, {kInf, "inf"}, {-kInf, "-inf"},
    };
    for (const auto& c : curtos) EXPECT_EQ(numero::curto(c.v), c.texto) << c.texto;
    EXPECT_EQ(numero::curto(std::nan("")), "nan");

    const struct {
        double v;
        int decimais, largura;
        const char* texto;
    } fixos[] = {
        {12.5, 2, 0, "12.50"},  {-0.25, 1, 0, "-0.2"},    {1234.5, 0, 0, "1234"},  {1235.5, 0, 0, "1236"},
        {1.5, 2, 6, "  1.50"},  {90, 0, 10, "        90"}, {123456.789, 2, 4, "123456.79"},
        {2.5, 10, 0, "2.5000000000"}, {0.005, 2, 0, "0.01"}, {-7, -3, 0, "-7"}, {1e300, 2, 0, nullptr},
    };
    for (const auto& c : fixos) {
        const std::string r = numero::fixo(c.v, c.decimais, c.largura);
        if (c.texto)
            EXPECT_EQ(r, c.texto) << c.v;
        else
            EXPECT_EQ(r.substr(r.size() - 3), ".00") << r;  // 301 digits, then the point
    }
}

void leituras() {
    const struct {
        const char* texto;
        std::optional<double> v;
    } inteiros[] = {
        {"12.5", 12.5},   {"-.5", -0.5},     {"+7", 7},          {"1.5E+03", 1500}, {"1e-2", 0.01},
        {"5.", 5},        {"0012.340", 12.34}, {"", std::nullopt}, {"12,5", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1e", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt},
        {"--1", std::nullopt}, {"1e999", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& c : inteiros) EXPECT_EQ(numero::le(c.texto), c.v) << '"' << c.texto << '"';

    const struct {
        const char* texto;
        double v;
        std::size_t usados;
    } prefixos[] = {
        {"  12.5kg", 12.5, 6}, {"-3.25xyz", -3.25, 5}, {"+7", 7, 2},    {"1e", 1, 1},  {"1,5", 1, 1},
        {"abc", 0, 0},         {"", 0, 0},             {"--5", 0, 0},   {"\t\n-0.5", -0.5, 6},
        {"1e999", kInf, 5},    {"-1e999", -kInf, 6},   {"1e-999", 0, 6},
    };
    for (const auto& c : prefixos) {
        std::size_t n = 99;
        EXPECT_EQ(numero::lePrefixo(c.texto, &n), c.v) << '"' << c.texto << '"';
        EXPECT_EQ(n, c.usados) << '"' << c.texto << '"';
    }
}

TEST(NumeroTexto, FormasNoLocaleC) { formas(); }
TEST(NumeroTexto, LeiturasNoLocaleC) { leituras(); }

TEST(NumeroTexto, FormasSobVirgula) {
    KEL_COM_LOCALE_VIRGULA(loc);
    formas();
}

TEST(NumeroTexto, LeiturasSobVirgula) {
    KEL_COM_LOCALE_VIRGULA(loc);
    leituras();
}

// The helper of the tests: the locale really bites the C library, and goes away after.
TEST(NumeroTexto, LocaleVirgulaMudaPrintfEVolta) {
    char b[32];
    {
        KEL_COM_LOCALE_VIRGULA(loc);
        std::snprintf(b, sizeof b, "%.2f", 0.25);
        EXPECT_STREQ(b, "0,25");
        EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);
        EXPECT_EQ(std::string(std::getenv("LC_ALL")), kel::teste::localeVirgula()->nome);
    }
    std::snprintf(b, sizeof b, "%.2f", 0.25);
    EXPECT_STREQ(b, "0.25");
}

}  // namespace
