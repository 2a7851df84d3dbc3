// Reading the management service's replies: the data map, the PDV list and the check of
// the key each request needs.
#include <gtest/gtest.h>

#include <string>

#include "src/common/Texto.h"
#include "src/web/ComunicacaoWebService.h"

namespace kel {
namespace {

// One raw reply with the map it must give. An empty esperado stands both for a reply without
// members and for one that cannot be read, because trataResposta returns an empty map in either
// case.
struct CasoMapa {
    const char* nome;
    std::string resposta;
    Mapa esperado;
};

// The objects of the list merge into a single map, so [{"a":"1","b":"2"},{"a":"3"}] gives a=3 and
// b=2: the later value wins. Control characters, escaped or not, drop out of values, which keeps
// "Loja\r\n[CNXSRV]" on one line. A reply cut off midway gives nothing, not even the members that
// were complete before the break.
TEST(RespostaGerenciador, MembersBecomeTextsInTheirOrder) {
    const CasoMapa casos[] = {
        {"virgulaNoValor", R"([{"fantasia":"Padaria Silva, Filial 2","codigo":"77"}])",
         Mapa{{"fantasia", "Padaria Silva, Filial 2"}, {"codigo", "77"}}},
        {"doisPontosNoValor", R"([{"servidor_scope":"10.0.0.5:2046","ipSitef":"sitef.exemplo:4096"}])",
         Mapa{{"servidor_scope", "10.0.0.5:2046"}, {"ipSitef", "sitef.exemplo:4096"}}},
        {"escapes", R"([{"fantasia":"Bar \"do Z\u00e9\" \\ Cia","url":"http:\/\/x"}])",
         Mapa{{"fantasia", "Bar \"do Zé\" \\ Cia"}, {"url", "http://x"}}},
        {"acentosUtf8", "[{\"razao_social\":\"P\xC3\xA3o & A\xC3\xA7\xC3\xBA" "car Ltda\"}]",
         Mapa{{"razao_social", "Pão & Açúcar Ltda"}}},
        {"colchetesNoValor", R"([{"a":"x}]y[{z","b":"c"}])", Mapa{{"a", "x}]y[{z"}, {"b", "c"}}},
        {"apostrofos", R"([{"fantasia":"Joe's, Bar","codigo":"1"}])", Mapa{{"fantasia", "Joe's, Bar"}, {"codigo", "1"}}},
        {"tiposComoEscritos", R"([{"status":1,"ativo":true,"nada":null,"taxa":2.5,"neg":-3,"nao":false}])",
         Mapa{{"status", "1"}, {"ativo", "true"}, {"nada", "null"}, {"taxa", "2.5"}, {"neg", "-3"}, {"nao", "false"}}},
        {"quebrasDeLinha", R"([{"fantasia":"Loja\r\n[CNXSRV]\r\nStatusTef=1","b":"x\ty\u0007z"}])",
         Mapa{{"fantasia", "Loja[CNXSRV]StatusTef=1"}, {"b", "xyz"}}},
        {"brancosEntreTokens", "[ {\n \"a\" : \"1\" ,\n \"b\" : 2 } ]", Mapa{{"a", "1"}, {"b", "2"}}},
        {"objetoSemLista", R"({"a":"1"})", Mapa{{"a", "1"}}},
        {"chaveRepetida", R"([{"a":"1","b":"2"},{"a":"3"}])", Mapa{{"a", "3"}, {"b", "2"}}},
        {"valorAninhado", R"([{"o":{"x":1},"l":[1,"a"]}])", Mapa{{"o", "{\"x\":1}"}, {"l", "[1,\"a\"]"}}},
        {"vazia", "[]", Mapa{}},
        {"objetoVazio", "[{}]", Mapa{}},
        {"nada", "", Mapa{}},
        {"quebrado", R"([{"fantasia":"Loja","codigo":"7)", Mapa{}},
        {"naoJson", "fantasia:Loja,codigo:7", Mapa{}},
        {"listaDeNumeros", "[1,2]", Mapa{}},
        {"texto", R"("fantasia")", Mapa{}},
    };
    for (const auto& c : casos) {
        const Mapa m = ComunicacaoWebService::trataResposta(c.resposta);
        EXPECT_EQ(m, c.esperado) << c.nome;
        // Numbers, booleans, null and nested values must also be held as text: status 1 is "1" and
        // {"x":1} is its own JSON source.
        for (const auto& kv : m) EXPECT_TRUE(kv.second.isTexto()) << c.nome << " " << kv.first;
    }
}

struct CasoLista {
    const char* nome;
    std::string resposta;
    Lista esperado;
};

// Each member of each object gives one entry whatever its key, so {"pdv":1,"caixa":2} yields "001"
// and "002". Numbers and numeric texts are padded to three digits, while "abc", null and true
// become "000" rather than being skipped. A broken reply loses the whole list, even the first PDV
// that was complete.
TEST(RespostaGerenciador, PdvListGivesThreeDigitTexts) {
    const CasoLista casos[] = {
        {"numeros", R"([{"pdv":1},{"pdv":12}])", Lista{"001", "012"}},
        {"textos", R"([{"pdv":"7"},{"pdv":"123"}])", Lista{"007", "123"}},
        {"naoNumeros", R"([{"pdv":"abc"},{"pdv":null},{"pdv":true}])", Lista{"000", "000", "000"}},
        {"cadaMembro", R"([{"pdv":1,"caixa":2}])", Lista{"001", "002"}},
        {"umObjeto", R"({"pdv":5})", Lista{"005"}},
        {"vazia", "[]", Lista{}},
        {"quebrada", R"([{"pdv":1},{"pdv")", Lista{}},
        {"semObjetos", "[1,2]", Lista{}},
    };
    for (const auto& c : casos) EXPECT_EQ(ComunicacaoWebService::retornaArrayPDVs(c.resposta), c.esperado) << c.nome;
}

TEST(RespostaGerenciador, EachCodeNeedsItsKey) {
    const Valor dados(Mapa{{"fantasia", "Loja"}});
    // The text "false" still passes for code 5: what counts is that the key is there, not what it
    // says.
    const Valor ativo(Mapa{{"liberado", "false"}});
    const Valor imagem(Mapa{{"md5_imagem", ""}});
    const Valor pdv(Mapa{{"pdv", "001"}});
    // Code 1 needs fantasia, 2 needs pdv, 5 needs liberado and 6 needs md5_imagem. Codes 3 and 0
    // refuse a map that code 1 accepts. A value that is not a map fails too, including a list of
    // PDVs under code 2.
    const struct {
        Valor resposta;
        int codigo;
        bool valida;
    } casos[] = {
        {dados, 1, true},  {dados, 5, false},       {ativo, 5, true},         {ativo, 1, false},
        {imagem, 6, true}, {pdv, 2, true},          {dados, 3, false},        {dados, 0, false},
        {Valor(Mapa{}), 1, false},                  {Valor(Lista{"001"}), 2, false},
        {Valor("fantasia"), 1, false},              {Valor(), 1, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ComunicacaoWebService::validaResposta(c.resposta, c.codigo), c.valida) << c.codigo;
}

}  // namespace
}  // namespace kel
