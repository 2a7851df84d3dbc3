// The shop lookup by CNPJ against the management service's loopback stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "management/GerenciadorFixture.h"
#include "src/common/Util.h"
#include "src/web/LocalizaCliente.h"

namespace kel {
namespace {

// Looks a shop up by its CNPJ and checks the map built from the service's JSON reply. A test
// registers a reply for kCnpj in `servico`, calls LOCALIZARCLIENTE and compares the fields, the
// requests sent, the log or the message boxes. Failures of different kinds end in the same empty
// map, and the log tells a service or connection error from a shop that is not found. The lookup
// can also hand its web client to the caller, who then asks for the PDVs with it.
// PEGACAMPOSEEXISTE, the choice between a present field and a default, is tested on its own at the
// end.
class LocalizaCliente : public teste::GerenciadorFixture {};

TEST_F(LocalizaCliente, EveryFieldOfTheReplyInTheConfigurationsOrder) {
    // Reply and result use different names for some fields: softDescriptor becomes
    // SoftwareDescriptor, ipSitef becomes servidor_sitef and codClienteSitef becomes codigo_sitef.
    // The status text turns into the number in StatusTef, and emailSitef has no place in the
    // result.
    servico.cliente(kCnpj, fakes::objetoJson({{"codigo", "77"},
                                              {"fantasia", "Padaria São João"},
                                              {"razao_social", "Padaria São João, Comércio Ltda"},
                                              {"empresa_scope", "1234"},
                                              {"filial_scope", "0001"},
                                              {"servidor_scope", "10.0.0.5:2046"},
                                              {"porta_scope", "2046"},
                                              {"status", "1"},
                                              {"softDescriptor", "PADARIA SJ"},
                                              {"ipSitef", "10.0.0.9;10.0.0.10:4096"},
                                              {"codClienteSitef", "00001234"},
                                              {"emailSitef", "loja@exemplo.com.br"},
                                              {"accesskey", "chave-de-acesso"},
                                              {"secretkey", "chave-secreta"}}));
    // The order differs from the reply's: codigo comes first there and after porta_scope here.
    // Commas, semicolons and leading zeros inside the values pass through unchanged.
    const DadosCliente esperado{
        {"fantasia", "Padaria São João"},
        {"razao_social", "Padaria São João, Comércio Ltda"},
        {"empresa_scope", "1234"},
        {"filial_scope", "0001"},
        {"servidor_scope", "10.0.0.5:2046"},
        {"porta_scope", "2046"},
        {"codigo", "77"},
        {"StatusTef", 1},
        {"SoftwareDescriptor", "PADARIA SJ"},
        {"servidor_sitef", "10.0.0.9;10.0.0.10:4096"},
        {"codigo_sitef", "00001234"},
        {"access_key", "chave-de-acesso"},
        {"secret_key", "chave-secreta"},
    };
    EXPECT_EQ(LOCALIZARCLIENTE(kCnpj), esperado);
    semRecusas();
}

TEST_F(LocalizaCliente, MissingFieldsTakeTheirFillers) {
    servico.cliente(kCnpj, fakes::objetoJson({{"fantasia", "Loja"}}));
    // The fillers are not uniform: 40 blanks for SoftwareDescriptor, 56 for servidor_sitef, a zero
    // as text for codigo_sitef and a zero as number for StatusTef. The reply holds just a trade
    // name, which is enough for the shop to count as found.
    const DadosCliente esperado{
        {"fantasia", "Loja"},
        {"razao_social", ""},
        {"empresa_scope", ""},
        {"filial_scope", ""},
        {"servidor_scope", ""},
        {"porta_scope", ""},
        {"codigo", ""},
        {"StatusTef", 0},
        {"SoftwareDescriptor", std::string(40, ' ')},
        {"servidor_sitef", std::string(56, ' ')},
        {"codigo_sitef", "0"},
        {"access_key", ""},
        {"secret_key", ""},
    };
    EXPECT_EQ(LOCALIZARCLIENTE(kCnpj), esperado);
    // A field that is present keeps its value, even an empty one.
    servico.cliente(kCnpj, fakes::objetoJson({{"fantasia", ""}, {"softDescriptor", ""}, {"codClienteSitef", ""}}));
    const DadosCliente d = LOCALIZARCLIENTE(kCnpj);
    EXPECT_EQ(d.get("fantasia"), Valor(""));
    EXPECT_EQ(d.get("SoftwareDescriptor"), Valor(""));
    EXPECT_EQ(d.get("codigo_sitef"), Valor(""));
}

TEST_F(LocalizaCliente, BackEndCodeIsTheLeadingNumberOfTheStatus) {
    // Reading stops at the first character that is no digit, so "4 - filial" gives 4, and a
    // leading blank is skipped. Text without a leading number and a missing status both give 0,
    // which callers cannot tell from a real "0".
    const std::pair<fakes::Membro, int> casos[] = {
        {{"status", "1"}, 1},           {{"status", "0"}, 0},        {{"status", "4 - filial"}, 4},
        {{"status", " 3"}, 3},          {{"status", "SiTef"}, 0},    {{"status", ""}, 0},
        {fakes::cru("status", "1"), 1}, {{"sem_status", "1"}, 0},
    };
    for (const auto& [membro, codigo] : casos) {
        // The trade name has to be in the reply: without it the shop counts as not found and the
        // map would come back empty, with no StatusTef to compare.
        servico.cliente(kCnpj, fakes::objetoJson({{"fantasia", "Loja"}, membro}));
        const DadosCliente d = LOCALIZARCLIENTE(kCnpj);
        EXPECT_EQ(d.get("StatusTef"), Valor(codigo)) << membro.valor;
    }
}

TEST_F(LocalizaCliente, CnpjIsSentPunctuatedHoweverItWasTyped) {
    servico.cliente(kCnpj, fakes::objetoJson({{"fantasia", "Loja"}}));
    for (const char* digitado : {"12.345.678/0001-95", "12345678000195", "12 345 678 0001 95"})
        EXPECT_EQ(LOCALIZARCLIENTE(digitado).get("fantasia"), Valor("Loja")) << digitado;
    const auto rs = servico.requisicoes();
    // Stops the test here on a different count, as the lines below index three requests.
    ASSERT_EQ(rs.size(), 3u);
    // The first body is searched for the punctuated form; the other two need only equal it to
    // prove the same.
    EXPECT_NE(rs[0].corpo.find("\"cnpj\":\"12.345.678/0001-95\""), std::string::npos);
    EXPECT_EQ(rs[1].corpo, rs[0].corpo);
    EXPECT_EQ(rs[2].corpo, rs[0].corpo);
    semRecusas();
}

TEST_F(LocalizaCliente, NotFoundGivesTheEmptyMapWithoutABox) {
    // Unknown to the service.
    EXPECT_TRUE(LOCALIZARCLIENTE(kCnpj).empty());
    // A reply without a trade name.
    servico.cliente(kCnpj, fakes::objetoJson({{"codigo", "77"}, {"razao_social", "Loja Ltda"}}));
    // A code and a company name are not enough: the missing fantasia alone decides that the shop
    // is not found.
    EXPECT_TRUE(LOCALIZARCLIENTE(kCnpj).empty());
    // Not finding a shop is no error and writes no log. This has to be checked before the 500
    // below, which does write one.
    EXPECT_FALSE(teste::existe(dir / "Kelvoran04-02-2024.log"));
    // An error of the service: the client logs it.
    servico.falha(500);
    EXPECT_TRUE(LOCALIZARCLIENTE(kCnpj).empty());
    EXPECT_EQ(logTransacoes(), registroErro("consultaDadosCliente() - Erro comunicação (500)"));
    EXPECT_TRUE(caixas->caixas.empty());
    semRecusas();
}

TEST_F(LocalizaCliente, UnreachableServiceGivesTheEmptyMap) {
    {
        // The server lives just for this block. Its URL stays configured after the block ends, so
        // the lookup calls a place where nothing listens any more.
        fakes::ServidorHttp fechado;
        apontaPara(fechado.url());
    }
    EXPECT_TRUE(LOCALIZARCLIENTE(kCnpj).empty());
    EXPECT_TRUE(caixas->caixas.empty());
    // The hex escape ends at the "o", which is no hex digit, so it yields the one byte 0x84.
    EXPECT_EQ(logTransacoes(), registroErro("consultaDadosCliente() - Falha na conex\x84o"));
}

TEST_F(LocalizaCliente, TheClientComesBackForThePdvQuestions) {
    servico.cliente(kCnpj, fakes::objetoJson({{"fantasia", "Loja"}, {"codigo", "77"}}));
    // The service gives the PDVs as the numbers 1 and 2, while the client returns them as
    // three-digit texts. That is why the next reply is registered under "002".
    servico.pdvs("77", R"([{"pdv":1},{"pdv":2}])");
    servico.pdvAtivo("77", "002", fakes::objetoJson({{"liberado", "S"}, {"statusShipay", "true"}, {"selectCliID", "c2"}}));

    std::unique_ptr<ComunicacaoWebService> ws;
    // Typed without punctuation, yet the client handed back holds the punctuated CNPJ.
    const DadosCliente d = LOCALIZARCLIENTE("12345678000195", &ws);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->getCNPJ(), kCnpj);
    // The lookup leaves it to the caller to put the shop's code into the client. It must be there
    // before the PDVs are asked for, just as setPDV must come before PDVAtivo.
    ws->setCodigoCliente(d.get("codigo").texto());
    Valor lista;
    ASSERT_TRUE(CONSULTAWEBSERVICE(MetodoWebService::PDVsCliente, *ws, lista));
    EXPECT_EQ(lista, Valor(Lista{"001", "002"}));
    ws->setPDV(lista.lista().at(1).texto());
    Valor ativo;
    ASSERT_TRUE(CONSULTAWEBSERVICE(MetodoWebService::PDVAtivo, *ws, ativo));
    EXPECT_EQ(ativo, Valor(Mapa{{"liberado", "S"}, {"statusShipay", "true"}, {"selectCliID", "c2"}}));

    // Also when the shop is not found.
    servico.esquece();
    std::unique_ptr<ComunicacaoWebService> outro;
    // The client is handed over even though the map is empty, so a caller must test the map, not
    // the pointer, to know whether the shop exists.
    EXPECT_TRUE(LOCALIZARCLIENTE(kCnpj, &outro).empty());
    EXPECT_NE(outro, nullptr);
    semRecusas();
}

// Presence of the key decides, not its value: a null stored under "nulo" comes back as null
// instead of the default. Keys compare by exact case, so "A" does not find "a", and the default is
// returned with its own type, here also a number.
TEST(PegaCamposeExiste, PresentKeyWinsOverTheDefault) {
    const Mapa m{{"a", "1"}, {"vazio", ""}, {"nulo", Valor()}};
    EXPECT_EQ(PEGACAMPOSEEXISTE(m, "a", Valor("x")), Valor("1"));
    EXPECT_EQ(PEGACAMPOSEEXISTE(m, "vazio", Valor("x")), Valor(""));
    EXPECT_EQ(PEGACAMPOSEEXISTE(m, "nulo", Valor("x")), Valor());
    EXPECT_EQ(PEGACAMPOSEEXISTE(m, "A", Valor("x")), Valor("x"));
    EXPECT_EQ(PEGACAMPOSEEXISTE(Mapa{}, "a", Valor(0)), Valor(0));
}

}  // namespace
}  // namespace kel
