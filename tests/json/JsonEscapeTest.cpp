// STRINGJSONESCAPE: standard JSON escapes, then the accent table when asked.
#include <gtest/gtest.h>

#include <string>

#include "src/common/Util.h"

namespace kel {
namespace {

TEST(StringJsonEscape, Tabela) {
    struct Caso {
        const char* nome;
        std::string texto;
        bool tiraAcentos;
        std::string esperado;
    } casos[] = {
        {"apara brancos", "  abc \t", true, "abc"},
        {"barra", "c:\\x", true, "c:\\\\x"},
        {"aspas", "diz \"oi\"", true, "diz \\\"oi\\\""},
        {"controles", "a\nb\rc\td\x01" "e", false, "a\\u000ab\\u000dc\\u0009d\\u0001e"},
        {"zero", std::string("a") + '\0' + "b", false, "a\\u0000b"},
        {"acentos retirados", "Ação é ótima", true, "Acao e otima"},
        {"acentos mantidos", "Ação é ótima", false, "Ação é ótima"},
        {"mais e apostrofo viram branco", "a+b'c", true, "a b c"},
        {"mais e apostrofo mantidos", "a+b'c", false, "a+b'c"},
        {"ponto e virgula ficam", "1.234,56", true, "1.234,56"},
        {"paragrafo vira branco", "art\xA7" "1", true, "art 1"},
        {"sem maiusculas", "abc", true, "abc"},
        {"vazio", "   ", true, ""},
    };
    for (const auto& c : casos) EXPECT_EQ(STRINGJSONESCAPE(c.texto, c.tiraAcentos), c.esperado) << c.nome;
    EXPECT_EQ(STRINGJSONESCAPE("Ação"), "Acao");
}

}  // namespace
}  // namespace kel
