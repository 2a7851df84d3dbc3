// Compact encoder and decoder: number forms, escape order, decoding rules, bad input.
#include <cJSON.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "jsonparser/JsonParser.h"
#include "support/LocaleVirgula.h"

namespace kel {
namespace {

// Decoding reports failure through its return value, as a text equal to QV_JSON_ERRO_DECODE. Both
// parts are checked in this order because the text may only be read once the type is known.
bool ehErro(const Valor& v) { return v.isTexto() && v.texto() == QV_JSON_ERRO_DECODE; }

// The second argument of Valor is the number of decimals to write: 12.5 with 2 gives 12.50. A
// large number with 0 decimals is written out in digits, without an exponent. JSON has no infinity
// or NaN, so both become null whatever their decimals, and an empty date becomes an empty text.
TEST(JsonEncode, TextosDeCadaTipo) {
    struct Caso {
        const char* nome;
        Valor valor;
        const char* json;
    } casos[] = {
        {"lista vazia", Lista{}, "[]"},
        {"mapa vazio", Mapa{}, "{}"},
        {"exemplo", Mapa{{"action", "DEBCRED"}, {"n", 12}}, "{\"action\":\"DEBCRED\",\"n\":12}"},
        {"lista", Lista{1, "a", true, Valor(), Lista{}}, "[1,\"a\",true,null,[]]"},
        {"aninhado", Mapa{{"a", Mapa{{"b", Lista{false, Mapa{}}}}}}, "{\"a\":{\"b\":[false,{}]}}"},
        {"inteiro negativo", -7, "-7"},
        {"duas casas", Valor(12.5, 2), "12.50"},
        {"inteiro com casas", Valor(12.0, 2), "12.00"},
        {"dezesseis casas", Valor(2.5, 16), "2.5000000000000000"},
        {"negativo com casas", Valor(-0.5, 1), "-0.5"},
        {"grande", Valor(1e20, 0), "100000000000000000000"},
        {"infinito", Valor(std::numeric_limits<double>::infinity(), 0), "null"},
        {"nan", Valor(std::numeric_limits<double>::quiet_NaN(), 2), "null"},
        {"data", Data{2024, 2, 7}, "\"2024-02-07\""},
        {"data vazia", Data{}, "\"\""},
        {"nulo", Valor(), "null"},
        {"verdadeiro", true, "true"},
    };
    for (const auto& c : casos) EXPECT_EQ(QV_JSON_ENCODE(c.valor), c.json) << c.nome;
}

// Text in memory is Windows-1252 and is written as UTF-8, so byte 80 becomes the euro sign and
// byte 81, which has no character, the replacement character. Two things are lost on purpose:
// apostrophes are dropped, and a cedilla that is already UTF-8 becomes a plain c or C.
TEST(JsonEncode, Escapes) {
    struct Caso {
        const char* nome;
        // A std::string, because one row contains a zero byte, which would end a plain literal.
        // That row is also joined from pieces, since "\x01b" would be read as a single hexadecimal
        // escape.
        std::string texto;
        std::string json;
    } casos[] = {
        {"ordem de aparecimento", "a\nb\tc\"d", "\"a\\nb\\tc\\\"d\""},
        {"retorno de carro", "a\rb", "\"a\\rb\""},
        {"barra dobrada", "c:\\dir", "\"c:\\\\dir\""},
        {"barra seguida de n", "\\n", "\"\\\\n\""},
        {"apostrofo some", "d'agua", "\"dagua\""},
        {"cedilhas UTF-8", "a\xC3\xA7\xC3\x87o", "\"acCo\""},
        {"acentos em UTF-8", "ação", "\"a\xC3\xA7\xC3\xA3o\""},
        {"euro e sem par em UTF-8", "\x80\x81", "\"\xE2\x82\xAC\xEF\xBF\xBD\""},
        {"outros controles", std::string("a\x01") + "b" + std::string(1, '\0') + "c", "\"a\\u0001b\\u0000c\""},
        {"DEL passa", "a\x7F", "\"a\x7F\""},
        {"brancos mantidos", "  x  ", "\"  x  \""},
    };
    for (const auto& c : casos) EXPECT_EQ(QV_JSON_ENCODE(c.texto), c.json) << c.nome;
    // Keys go through the same escaping.
    EXPECT_EQ(QV_JSON_ENCODE(Mapa{{"it's \"k\"", 1}}), "{\"its \\\"k\\\"\":1}");
    EXPECT_EQ(QV_JSON_ENCODE(Mapa{{"ação", "é"}}), "{\"a\xC3\xA7\xC3\xA3o\":\"\xC3\xA9\"}");
}

// The decimals of a decoded number depend on its value: whole numbers get 0 and fractions 16. The
// comparisons include them, so 2.5 has to equal Valor(2.5, 16).
TEST(JsonDecode, TiposECasasDecimais) {
    const Valor v = QV_JSON_DECODE("[1, 2.5, -0.5, true, null, \"a\"]");
    ASSERT_TRUE(v.isLista());
    const Lista& l = v.lista();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], Valor(1.0, 0));
    EXPECT_EQ(l[1], Valor(2.5, 16));
    EXPECT_EQ(l[2], Valor(-0.5, 16));
    EXPECT_EQ(l[3], Valor(true));
    EXPECT_TRUE(l[4].nulo());
    EXPECT_EQ(l[5], Valor("a"));
    // A decoded fraction writes back with its 16 decimals.
    EXPECT_EQ(QV_JSON_ENCODE(l[1]), "2.5000000000000000");
    // An exponent is resolved on reading: -3e2 is the whole number -300 and is written without
    // decimals.
    EXPECT_EQ(QV_JSON_ENCODE(QV_JSON_DECODE("-3e2")), "-300");
}

// A shop's decimal-comma locale changes neither the numbers read nor those written.
TEST(JsonDecode, NumerosSobLocaleVirgula) {
    // Under such a locale the C library expects a comma, so a plain conversion would stop at the
    // dot and read 0.25 as 0.
    KEL_COM_LOCALE_VIRGULA(loc);
    const Valor v = QV_JSON_DECODE("[0.25, -1.5e3, 12]");
    ASSERT_TRUE(v.isLista());
    ASSERT_EQ(v.lista().size(), 3u);
    EXPECT_EQ(v.lista()[0].numero(), 0.25);
    EXPECT_EQ(v.lista()[1].numero(), -1500);
    // Zero decimals does not cut a fraction: 0.25 is written in full. The decoded 0.25 further
    // down carries 16 decimals and so gets its trailing zeros.
    EXPECT_EQ(QV_JSON_ENCODE(Mapa{{"total", Valor(12.5, 2)}, {"taxa", Valor(0.25, 0)}}),
              "{\"total\":12.50,\"taxa\":0.25}");
    EXPECT_EQ(QV_JSON_ENCODE(v.lista()[0]), "0.2500000000000000");
}

// The later value replaces the earlier one but keeps its position: a stays ahead of b and now
// holds the object, and the map has two members, not three.
TEST(JsonDecode, MembroRepetidoFicaNoPrimeiroLugar) {
    const Valor v = QV_JSON_DECODE("{\"a\":1,\"b\":2,\"a\":{\"c\":[]}}");
    ASSERT_TRUE(v.isMapa());
    ASSERT_EQ(v.mapa().size(), 2u);
    EXPECT_EQ(v.mapa().at(0).first, "a");
    EXPECT_EQ(v.mapa().at(0).second, Valor(Mapa{{"c", Lista{}}}));
    EXPECT_EQ(v.mapa().at(1).first, "b");
}

TEST(JsonDecode, Textos) {
    struct Caso {
        const char* nome;
        std::string json;
        std::string texto;
    } casos[] = {
        {"escapes resolvidos", "\"a\\nb\\\"c\\\\d\\/e\"", "a\nb\"c\\d/e"},
        {"UTF-8 vira Windows-1252", "\"a\xC3\xA7\xC3\xA3o\"", "ação"},
        {"escape unicode", "\"\\u00e7\\u20ac\"", "ç€"},
        {"sem equivalente", "\"\\u4e2d\"", "?"},
        {"Windows-1252 cru fica", "\"a\xE7\xE3o\"", "a\xE7\xE3o"},
        {"ate o primeiro zero", "\"a\\u0000b\"", "a"},
        {"brancos antes", " \n\t\"x\"", "x"},
    };
    for (const auto& c : casos) EXPECT_EQ(QV_JSON_DECODE(c.json), Valor(c.texto)) << c.nome;
    // Member names are converted too.
    const Valor v = QV_JSON_DECODE("{\"n\xC3\xA3o\":1}");
    ASSERT_TRUE(v.isMapa());
    EXPECT_TRUE(v.mapa().contains("não"));
}

// Decoding stops after the first complete value, so even an opening brace left behind it is no
// error.
TEST(JsonDecode, TextoDepoisDoPrimeiroValorEIgnorado) {
    EXPECT_EQ(QV_JSON_DECODE("[1] lixo"), Valor(Lista{1}));
    EXPECT_EQ(QV_JSON_DECODE("{} {"), Valor(Mapa{}));
}

// Empty and blank input, cut values, missing separators, unquoted names, bad escapes and trailing
// commas all give the same error text. The last row starts with a zero byte and fails although a
// valid list follows it.
TEST(JsonDecode, EntradasInvalidasDaoOTextoDeErro) {
    const std::string casos[] = {
        "",
        "abc",
        "   ",
        "{",
        "[1,",
        "[1 2]",
        "{\"a\":}",
        "{\"a\" 1}",
        "{a:1}",
        "\"sem fim",
        "\"escape \\x\"",
        "\"\\u12\"",
        "tru",
        "-",
        "{\"a\":1,}",
        "[1,]",
        std::string(1, '\0') + "[]",
    };
    for (const auto& c : casos) EXPECT_TRUE(ehErro(QV_JSON_DECODE(c))) << "[" << c << "]";
}

// Nesting is bounded, because a parser that calls itself for each level would exhaust the stack on
// input like this.
TEST(JsonDecode, AninhamentoProfundoNaoDerruba) {
    const std::string fundo(200000, '[');
    EXPECT_TRUE(ehErro(QV_JSON_DECODE(fundo)));
    // Here each bracket is closed, so the error can only come from the depth and not from a
    // missing end.
    EXPECT_TRUE(ehErro(QV_JSON_DECODE(fundo + std::string(200000, ']'))));
    std::string objetos;
    for (int i = 0; i < 50000; ++i) objetos += "{\"a\":";
    EXPECT_TRUE(ehErro(QV_JSON_DECODE(objetos)));

    // The other side of the bound: 500 levels are accepted, and the encoder can write them back
    // too.
    const std::string raso = std::string(500, '[') + std::string(500, ']');
    const Valor v = QV_JSON_DECODE(raso);
    EXPECT_TRUE(v.isLista());
    EXPECT_EQ(QV_JSON_ENCODE(v), raso);
}

TEST(JsonDecode, EntradaGrandeETruncada) {
    std::string grande = "{\"lista\":[";
    // Adds the comma before each item except the first, giving "0","1","2" and so on.
    for (int i = 0; i < 100000; ++i) grande += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    grande += "],\"texto\":\"" + std::string(4 << 20, 'x') + "\"}";

    const Valor v = QV_JSON_DECODE(grande);
    ASSERT_TRUE(v.isMapa());
    EXPECT_EQ(v.mapa().get("lista").lista().size(), 100000u);
    EXPECT_EQ(v.mapa().get("texto").texto().size(), std::size_t{4 << 20});

    // Each cut leaves something open: without the last byte the outer brace is missing, half the
    // length ends inside the long text, 12 bytes end inside the first item ({"lista":["0), and 1
    // byte is only the opening brace.
    for (std::size_t corte : {grande.size() - 1, grande.size() / 2, std::size_t{12}, std::size_t{1}})
        EXPECT_TRUE(ehErro(QV_JSON_DECODE(grande.substr(0, corte)))) << corte;
}

// A peer's JSON decoded and encoded again is the same text, accents included.
TEST(JsonIdaEVolta, TextoDoParVoltaIgual) {
    // The samples keep to what survives both conversions: whole numbers, characters that exist in
    // Windows-1252, and no apostrophes. A fraction would come back with 16 decimals and differ as
    // text.
    const std::string textos[] = {
        "{\"nome\":\"Jos\xC3\xA9 A\xC3\x87\xC3\x83O \xC3\x89rica\",\"valor\":12,\"itens\":[\"p\xC3\xA3o\",true,null]}",
        "[\"\xE2\x82\xAC 5\",\"linha\\r\\nnova\",{\"chave \xC3\xBA\":{}}]",
        "\"S\xC3\xA3o Paulo\"",
    };
    for (const auto& t : textos) EXPECT_EQ(QV_JSON_ENCODE(QV_JSON_DECODE(t)), t);
}

// Whatever the encoder writes reads back as the same value.
TEST(JsonIdaEVolta, ValoresVoltamIguais) {
    // Numbers here are whole, because the comparison includes the decimals and a fraction written
    // with 2 would return with 16. The control characters 01 and 1F go out as escapes and come
    // back as single bytes.
    const Valor casos[] = {
        Mapa{{"action", "DEBCRED"}, {"request", "eyJhIjoxfQ=="}},
        Lista{1, -2, 0, Valor(1e15, 0), true, false, Valor()},
        Mapa{{"texto", "linha\r\nnova\tcom \"aspas\" e \\barra\\ \x01\x1F"}},
        Mapa{{"acentos", "Ação ÇÃ é ü"}, {"vazio", ""}},
        Mapa{{"a", Mapa{{"b", Mapa{{"c", Lista{Lista{}, Mapa{}, Lista{Mapa{{"d", 1}}, Valor()}}}}}}}},
        Valor("só texto"),
        Valor(42),
        Valor(),
    };
    for (const auto& v : casos) {
        const std::string json = QV_JSON_ENCODE(v);
        EXPECT_EQ(QV_JSON_DECODE(json), v) << json;
    }
    // Dates come back as their text; fractions with 16 decimals but the same value.
    EXPECT_EQ(QV_JSON_DECODE(QV_JSON_ENCODE(Data{2023, 1, 5})), Valor("2023-01-05"));
    const Valor n = QV_JSON_DECODE(QV_JSON_ENCODE(Valor(1234.56, 2)));
    // The value is compared as a double and the decimals separately, since comparing the two Valor
    // objects would fail on 2 against 16.
    EXPECT_DOUBLE_EQ(n.numero(), 1234.56);
    EXPECT_EQ(n.decimais(), 16);
}

}  // namespace
}  // namespace kel
