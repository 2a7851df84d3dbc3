#include <gtest/gtest.h>

#include "src/common/Texto.h"

using namespace kel;

TEST(Texto, LiteralsAreWindows1252Bytes) {
    // The build compiles narrow literals as Windows-1252.
    const std::string s = "OPERAÇÃO";
    EXPECT_EQ(s, "OPERA\xC7\xC3O");
}

TEST(Texto, RoundTripsAllAssignedBytes) {
    std::string todos;
    for (int b = 1; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) todos += static_cast<char>(b);
    EXPECT_EQ(utf8ParaCp1252(cp1252ParaUtf8(todos)), todos);
}

TEST(Texto, KnownCharacters) {
    EXPECT_EQ(cp1252ParaUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(cp1252ParaUtf8("\xE7"), "\xC3\xA7");      // c cedilla
    EXPECT_EQ(utf8ParaCp1252("\xE2\x82\xAC"), "\x80");
    EXPECT_EQ(utf8ParaCp1252("\xE4\xB8\xAD"), "?");     // no Windows-1252 byte
    EXPECT_EQ(utf8ParaCp1252("a\xC3"), "a\xC3");        // truncated sequence kept as bytes
}

TEST(Texto, UrlValuesPercentEncoded) {
    const struct {
        std::string entrada, esperada;
    } casos[] = {
        {"", ""},
        {"ABCxyz019-._~", "ABCxyz019-._~"},
        {"a b", "a%20b"},
        {"a&code=x#f?g/h%+", "a%26code%3Dx%23f%3Fg%2Fh%25%2B"},
        {"\xC3\xA9", "%C3%A9"},  // UTF-8 of e acute
        {std::string("a\0b\r\n", 5), "a%00b%0D%0A"},
    };
    for (const auto& c : casos) EXPECT_EQ(codificaUrl(c.entrada), c.esperada) << c.entrada;
}

// The HTTP client's error texts are OEM bytes; the operator reads them as Windows-1252.
TEST(Texto, OemParaAnsi) {
    const struct {
        const char* oem;
        const char* ansi;
    } casos[] = {
        {"Falha na conex\x84o", "Falha na conexão"},
        {"Erro de inicializa\x87\x84o", "Erro de inicialização"},
        {"\x80\x90\x8E\x99\xA0\x82\x93\x94\xA3", "ÇÉÃÕáéôõú"},
        {"Timeout atingido", "Timeout atingido"},
        {"\xC4\xE0\x9E", "???"},  // box drawing, Greek, peseta: no Windows-1252 byte
        {"\xFF", "\xA0"},          // no-break space
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(oemParaAnsi(c.oem), c.ansi) << c.ansi;
}
