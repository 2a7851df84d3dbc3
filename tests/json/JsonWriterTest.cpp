// The indented writer: exact layout, escapes and values that must still give JSON.
#include <cJSON.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "jsonparser/JsonParser.h"
#include "util/Json.h"

namespace kel {
namespace {

bool parseComCjson(const std::string& s) {
    cJSON* j = cJSON_Parse(s.c_str());
    const bool ok = j != nullptr;
    cJSON_Delete(j);
    return ok;
}

Json comPares(std::initializer_list<std::pair<std::string, Valor>> pares) {
    Json j;
    for (const auto& [k, v] : pares) j.add(k, v);
    return j;
}

TEST(JsonWriter, ExemploSimples) {
    Json j = comPares({{"a", "x"}, {"b", 1}});
    EXPECT_EQ(j.toString(), "{ \n   \"a\":\"x\", \n   \"b\":1\n} \n");
}

TEST(JsonWriter, ExemploComMapaListaEVazios) {
    Json j = comPares({{"a", Mapa{{"b", true}}}, {"c", Lista{1, "y"}}, {"d", Lista{}}, {"e", Mapa{}}});
    EXPECT_EQ(j.toString(),
              "{ \n"
              "   \"a\":{\n"
              "      \"b\":true\n"
              "   }, \n"
              "   \"c\":[\n"
              "      1, \n"
              "      \"y\"\n"
              "   ], \n"
              "   \"d\":[\n"
              "\n"
              "   ], \n"
              "   \"e\":{\n"
              "\n"
              "   }\n"
              "} \n");
}

TEST(JsonWriter, MapaVazio) {
    Json j;
    EXPECT_EQ(j.toString(), "{ \n\n} \n");
}

TEST(JsonWriter, UmaLinhaSo) {
    Json j = comPares({{"a", "x"}, {"b", 1}});
    j.naoQuebrarLinha();
    EXPECT_EQ(j.toString(), "{     \"a\":\"x\",     \"b\":1 }");
    Json vazio;
    vazio.naoQuebrarLinha();
    EXPECT_EQ(vazio.toString(), "{   }");
}

TEST(JsonWriter, CorpoDePedidoComListaDeMapas) {
    Json j;
    j.setUtilizaAcento(true);
    j.add("order_ref", "V1");
    j.add("wallet", "pix");
    j.add("total", Valor(12.5, 2));
    j.add("items", Lista{Mapa{{"item_title", "Pagamento"}, {"unit_price", Valor(12.5, 2)}, {"quantity", 1}}});
    EXPECT_EQ(j.toString(),
              "{ \n"
              "   \"order_ref\":\"V1\", \n"
              "   \"wallet\":\"pix\", \n"
              "   \"total\":12.50, \n"
              "   \"items\":[\n"
              "      {\n"
              "         \"item_title\":\"Pagamento\", \n"
              "         \"unit_price\":12.50, \n"
              "         \"quantity\":1\n"
              "      }\n"
              "   ]\n"
              "} \n");
}

TEST(JsonWriter, ChaveRepetidaFicaNoPrimeiroLugarComOUltimoValor) {
    Json j = comPares({{"a", 1}, {"b", 2}, {"a", 3}});
    EXPECT_EQ(j.toString(), "{ \n   \"a\":3, \n   \"b\":2\n} \n");
    ASSERT_EQ(j.getHJson().size(), 2u);
    EXPECT_EQ(j.getHJson().at(0).first, "a");
}

TEST(JsonWriter, ValoresDeCadaTipo) {
    struct Caso {
        const char* nome;
        Valor valor;
        const char* texto;
    } casos[] = {
        {"texto aparado", "  abc  ", "\"abc\""},
        {"falso", false, "false"},
        {"nulo", Valor(), "null"},
        {"inteiro negativo", -42, "-42"},
        {"duas casas", Valor(12.5, 2), "12.50"},
        {"inteiro com casas", Valor(3.0, 2), "3.00"},
        {"data", Data{2024, 2, 7}, "\"2024-02-07\""},
        {"data vazia", Data{}, "\"\""},
        {"infinito", Valor(std::numeric_limits<double>::infinity(), 2), "null"},
        {"aspas e barra", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"quebra de linha", "a\nb\tc", "\"a\\u000ab\\u0009c\""},
    };
    for (const auto& c : casos) {
        Json j;
        j.naoQuebrarLinha();
        j.add("k", c.valor);
        EXPECT_EQ(j.toString(), std::string("{     \"k\":") + c.texto + " }") << c.nome;
    }
}

TEST(JsonWriter, ListaDentroDeListaEDataNaListaDaoJson) {
    Json j = comPares({{"l", Lista{Lista{1, 2}, Data{2024, 12, 31}, Lista{}}}});
    const std::string t = j.toString();
    EXPECT_EQ(t,
              "{ \n"
              "   \"l\":[\n"
              "      [\n"
              "         1, \n"
              "         2\n"
              "      ], \n"
              "      \"2024-12-31\", \n"
              "      [\n"
              "\n"
              "      ]\n"
              "   ]\n"
              "} \n");
    EXPECT_TRUE(parseComCjson(t));
}

TEST(JsonWriter, AcentosRetiradosPorPadraoEMantidosQuandoPedido) {
    Json tira = comPares({{"n", "Ação +1 'x' 3.5"}});
    tira.naoQuebrarLinha();
    EXPECT_EQ(tira.toString(), "{     \"n\":\"Acao  1  x  3.5\" }");
    // Each letter loses its accent and keeps its case.
    Json nome = comPares({{"nome", "José AÇÃO Érica"}});
    nome.naoQuebrarLinha();
    EXPECT_EQ(nome.toString(), "{     \"nome\":\"Jose ACAO Erica\" }");

    Json mantem = comPares({{"n", "Ação +1 'x' 3.5"}});
    mantem.naoQuebrarLinha();
    mantem.setUtilizaAcento(true);
    // The text goes out in UTF-8.
    EXPECT_EQ(mantem.toString(), "{     \"n\":\"A\xC3\xA7\xC3\xA3o +1 'x' 3.5\" }");
}

TEST(JsonWriter, ObjetoAninhadoEntraComOProprioTexto) {
    Json dentro = comPares({{"x", 1}});
    Json fora;
    fora.add("o", dentro);
    fora.add("z", 2);
    const std::string t = fora.toString();
    EXPECT_EQ(t, "{ \n   \"o\":{ \n   \"x\":1\n} \n, \n   \"z\":2\n} \n");
    EXPECT_TRUE(parseComCjson(t));
    // Replacing the key with a plain value drops the nested writer.
    fora.add("o", 5);
    EXPECT_EQ(fora.toString(), "{ \n   \"o\":5, \n   \"z\":2\n} \n");
}

TEST(JsonWriter, NiveisEListaAvulsa) {
    Json j = comPares({{"a", 1}});
    j.addLevel();
    EXPECT_EQ(j.toString(), "{ \n      \"a\":1\n} \n");
    EXPECT_EQ(j.escreveLista(Lista{1, "b"}), "[\n         1, \n         \"b\"\n      ]");
    j.undoLevel();
    EXPECT_EQ(j.toString(), "{ \n   \"a\":1\n} \n");
    EXPECT_EQ(j.escreveLista(Lista{}), "[\n\n   ]");
}

TEST(JsonWriter, ChaveComAspasContinuaJson) {
    Json j = comPares({{"a\"b", 1}, {"c", 2}});
    const std::string t = j.toString();
    EXPECT_EQ(t, "{ \n   \"a\\\"b\":1, \n   \"c\":2\n} \n");
    EXPECT_TRUE(parseComCjson(t));
}

// What the writer produces must read back as the same values, whatever the text holds.
TEST(JsonWriter, DecodificadoDaOMesmoMapa) {
    Mapa m{{"texto", "linha1\nlinha2\t\"citado\" c:\\dir \x01 fim"},
           {"acento", "Açúcar"},
           {"num", Valor(1234.56, 2)},
           {"lista", Lista{Lista{true, Valor()}, Mapa{{"x", "y"}}}},
           {"vazio", Mapa{}}};
    for (bool quebra : {true, false}) {
        Json j;
        j.setUtilizaAcento(true);
        if (!quebra) j.naoQuebrarLinha();
        j.setHJson(m);
        const Valor v = QV_JSON_DECODE(j.toString());
        ASSERT_TRUE(v.isMapa()) << j.toString();
        EXPECT_EQ(v.mapa().get("texto").texto(), m.get("texto").texto());
        EXPECT_EQ(v.mapa().get("acento").texto(), "Açúcar");
        EXPECT_DOUBLE_EQ(v.mapa().get("num").numero(), 1234.56);
        EXPECT_EQ(v.mapa().get("lista"), m.get("lista"));
        EXPECT_EQ(v.mapa().get("vazio"), Valor(Mapa{}));
    }
}

}  // namespace
}  // namespace kel
