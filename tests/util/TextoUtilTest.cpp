#include <gtest/gtest.h>

#include <cstring>

#include "src/common/Util.h"
#include "support/LocaleVirgula.h"

using namespace kel;

namespace {
void valores() {
    const std::pair<const char*, double> casos[] = {
        {"1234", 12.34}, {"5", 0.05}, {"7", 0.07}, {"", 0.0}, {"R$ 1.234,56", 1234.56},
        {"abc", 0.0},    {"0001", 0.01}, {"100", 1.0}, {"12345678901", 123456789.01},
    };
    for (auto [texto, valor] : casos) EXPECT_DOUBLE_EQ(RETORNAVALORNUMERICO(texto), valor) << texto;
}
}  // namespace

TEST(TextoUtil, DigitsAndAmounts) {
    EXPECT_EQ(APENASNUMEROS("  12a3-4 "), "1234");
    EXPECT_EQ(APENASNUMEROS("abc"), "");
    valores();
}

// The amounts a POS sends in cents, and the numbers written to JSON, under a shop's locale.
TEST(TextoUtil, AmountsAndNumberTextsUnderACommaLocale) {
    KEL_COM_LOCALE_VIRGULA(loc);
    valores();
    EXPECT_EQ(CONVERTEPARASTRING(Valor(12.5, 2)), "12.50");
    EXPECT_EQ(CONVERTEPARASTRING(Valor(0.25, 0)), "0.25");
    EXPECT_EQ(Transform(1234.5, "@E 999,999.99"), "  1.234,50");
    EXPECT_EQ(Transform(1234.5, "999,999.99"), "  1,234.50");
}

TEST(TextoUtil, ConvertToString) {
    EXPECT_EQ(CONVERTEPARASTRING(Valor(12)), "12");
    EXPECT_EQ(CONVERTEPARASTRING(Valor(-7)), "-7");
    EXPECT_EQ(CONVERTEPARASTRING(Valor(12.5, 2)), "12.50");
    EXPECT_EQ(CONVERTEPARASTRING(Valor(-3.456, 2)), "-3.46");
    EXPECT_EQ(CONVERTEPARASTRING(Valor(0.1 + 0.2, 0)), "0.30000000000000004");
    EXPECT_EQ(CONVERTEPARASTRING(Valor(Data{2024, 3, 5})), "05/03/2024");
    EXPECT_EQ(CONVERTEPARASTRING(Valor(std::string("  a\0b \0 ", 8))), "ab");
    EXPECT_EQ(CONVERTEPARASTRING(Valor(true)), std::nullopt);
    EXPECT_EQ(CONVERTEPARASTRING(Valor()), std::nullopt);
    EXPECT_EQ(CONVERTEPARASTRING(Valor(Lista{Valor(1)})), std::nullopt);
}

TEST(TextoUtil, BooleanTexts) {
    for (const char* t : {"TRUE", "true", "TrUe"}) EXPECT_EQ(STRINGTOBOOLEAN(t), true) << t;
    for (const char* t : {"FALSE", "false"}) EXPECT_EQ(STRINGTOBOOLEAN(t), false) << t;
    for (const char* t : {"", "S", " TRUE", "1"}) EXPECT_EQ(STRINGTOBOOLEAN(t), std::nullopt) << t;
    EXPECT_EQ(BOOLEANTOSTRING(true), "TRUE");
    EXPECT_EQ(BOOLEANTOSTRING(false), "FALSE");
}

TEST(TextoUtil, AccentsOnWindows1252Bytes) {
    struct Caso {
        std::string texto;
        bool maiusculas;
        std::string manter;
        std::string esperado;
    };
    const Caso casos[] = {
        {"ação", true, "", "ACAO"},
        {"José AÇÃO Érica", false, "", "Jose ACAO Erica"},
        {"você está à mão", false, "", "voce esta a mao"},
        // the table's letters as Windows-1252 has them, in their case
        {"\xC4\xE1\xE3\xC6\xC7\x8E\x83\xDF", false, "", "AaaACZfs"},
        {"\xEA\xC9\xCA\xD2\xED\xCD", false, "", "eEEOiI"},
        {"\xF3\xD3\xF5\xD5\xE0\xE5\xE2\xE4", false, "", "oOoOaaaa"},
        {"\xFA\xDA\xE9\xE7\xC3\xC1", false, "", "uUecAA"},
        {"\xB5", false, "", "a"},  // the micro sign has no base letter: its group's
        {"\xB3", false, "", "a"},  // not a letter: first group wins over the "A" group
        // the rest of the table: bytes that are no letter in Windows-1252
        {"\x80\x87\x82\x88\x90\xA0\xA1\xA2\xA3", false, "", "cceeeaiou"},
        {"\x84\x85\xB6\xB7\x93\x94", false, "", "aaaaoo"},
        {"\xF4\xFC", true, "", "\xF4\xFC"},  // not in the table: kept, and not upper-cased
        {"a.b,c", true, "", "A B C"},
        {"a.b,c", true, ".", "A.B C"},
        {"a.b,c", false, ".,", "a.b,c"},
        {"\xA6\xA7", false, "", "  "},  // they become "." and then a blank
        {"\xA6", false, "\xA6", "\xA6"},
        {"d'agua+1", true, "", "D AGUA 1"},
        {"d'agua", true, "'", "D'AGUA"},
        {"\xC7", false, "\xC7", "\xC7"},
    };
    for (const auto& c : casos) EXPECT_EQ(T_ACENTOS(c.texto, c.maiusculas, c.manter), c.esperado) << c.texto;
    EXPECT_EQ(T_ACENTOS("ação"), "ACAO");  // defaults: upper case, keep nothing
}

TEST(TextoUtil, Utf8AccentPairs) {
    const std::pair<const char*, const char*> pares[] = {
        {"\xC3\xA1", "a"}, {"\xE2", "a"},     {"\xC3\x81", "A"}, {"\xC3\xA9", "e"}, {"\xC3\x89", "E"},
        {"\xC3\xA3", "a"}, {"\xC3\x83", "A"}, {"\xC3\xAD", "i"}, {"\xC3\x8D", "I"}, {"\xC3\xB3", "o"},
        {"\xC3\x93", "O"}, {"\xC3\xBA", "u"}, {"\xC3\x9A", "U"}, {"\xC3\xA2", "a"}, {"\xC3\x82", "A"},
        {"\xC3\xAA", "e"}, {"\xC3\x8A", "E"}, {"\xC3\xB4", "o"}, {"\xC3\x94", "O"}, {"\xC3\xA7", "c"},
        {"\xC3\x87", "C"},
    };
    for (auto [de, para] : pares) EXPECT_EQ(RETIRAACENTOUTF8(de, "", false), para) << de;

    EXPECT_EQ(RETIRAACENTOUTF8("a\xC3\xA7\xC3\xA3o"), "ACAO");
    // Defaults keep ",", "." and "'".
    EXPECT_EQ(RETIRAACENTOUTF8("d'\xC3\xA1gua R$ 1.234,56"), "D'AGUA R$ 1.234,56");
    EXPECT_EQ(RETIRAACENTOUTF8("1.234,56", ""), "1 234 56");
    // The lone E2 rule also hits the lead byte of other three-byte characters.
    EXPECT_EQ(RETIRAACENTOUTF8("\xE2\x82\xAC", "", false), "ae\xAC");
}

TEST(TextoUtil, TrimPadAndZeros) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a \r\n"), "  a");
    EXPECT_EQ(Upper("a\xE7z9"), "A\xE7Z9");
    EXPECT_EQ(MaiusculasCp1252("Padaria São João, comunicação"), "PADARIA SÃO JOÃO, COMUNICAÇÃO");
    EXPECT_EQ(MaiusculasCp1252("éíóúâêôàüñ \x9A\x9C\x9E\xFF"), "ÉÍÓÚÂÊÔÀÜÑ \x8A\x8C\x8E\x9F");
    EXPECT_EQ(MaiusculasCp1252("\xF7\xDF\xB5 1,5 ÇÃ"), "\xF7\xDF\xB5 1,5 ÇÃ") << "no capital of its own";
    EXPECT_EQ(MULT_PATH("C:\\Kelvoran\\REQ\\\xC7"), "c:\\kelvoran\\req\\\xC7");
    EXPECT_EQ(PadR("abc", 5), "abc  ");
    EXPECT_EQ(PadR("abcdef", 3), "abc");
    EXPECT_EQ(PadL("abc", 5, '0'), "00abc");
    EXPECT_EQ(PadL("abcdef", 3), "abc");
    EXPECT_EQ(PadC("ab", 5), " ab  ");
    EXPECT_EQ(PadC("ab", 6, '*'), "**ab**");
    EXPECT_EQ(StrZero(5, 3), "005");
    EXPECT_EQ(StrZero(0, 2), "00");
    EXPECT_EQ(StrZero(-5, 3), "-05");
    EXPECT_EQ(StrZero(1234, 3), "***");
    EXPECT_EQ(StrZero(-99, 3), "-99");
    EXPECT_EQ(StrZero(-100, 3), "***");
}

TEST(TextoUtil, ValReadsTheLeadingNumber) {
    const std::pair<const char*, double> casos[] = {
        {"        90", 90}, {"90", 90}, {" 12.50", 12.5}, {"12ab", 12}, {"-3.25x", -3.25},
        {"+7", 7}, {"X", 0}, {"", 0}, {"1.2.3", 1.2}, {"\t5", 5},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_DOUBLE_EQ(kel::Val(texto), esperado) << texto;
}
