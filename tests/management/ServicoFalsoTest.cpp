// The stand-in of the management service refuses what the real one refuses, so that the
// client's tests cannot pass on a lenient peer.
#include <gtest/gtest.h>

#include <string>

#include "fakes/Gerenciador.h"
#include "qvcurl/qvip/QVIPHttp.h"
#include "src/common/Hash.h"

namespace kel {
namespace {

// The request key is the hex SHA-256 of the inputs, the date and a fixed constant joined by
// colons. The date must equal the one given to the service with g.data, or the good request would
// be refused as well.
std::string chave(const std::string& entradas) { return sha256Hex(entradas + ":2024/02/04:k3y0constante17xy"); }

// One request and the answer it must get. The default on resposta lets the refusal cases leave it
// out and check the status alone.
struct CasoServico {
    const char* nome;
    std::string verbo;
    std::string caminho;
    std::string tipo;         // Content-Type; "" sends none
    std::string credenciais;  // "login:senha"
    std::string corpo;
    int status;
    std::string resposta = "";  // "" when not checked
};
// GoogleTest finds this by the argument's namespace and prints the case name; without it a failure
// would show the parameter as raw bytes.
void PrintTo(const CasoServico& c, std::ostream* os) { *os << c.nome; }

class ServicoFalso : public ::testing::TestWithParam<CasoServico> {};

const std::string kCredenciais = "12345678901:Senha#Servico1";
// The key is computed over the CNPJ exactly as the body writes it, punctuation included.
const std::string kCorpoBom = R"({"cnpj":"12.345.678/0001-95","key":")" + chave("12.345.678/0001-95") + "\"}";

TEST_P(ServicoFalso, AnswersOrRefusesAsTheServiceWould) {
    const auto& c = GetParam();
    fakes::Gerenciador g;
    g.data("2024/02/04");
    // The status goes in raw, so the reply carries the number 1 and not the text "1"; the accepted
    // case compares the reply to the letter.
    g.cliente("12.345.678/0001-95", fakes::objetoJson({{"fantasia", "Loja"}, fakes::cru("status", "1")}));
    QVIPHttp http(g.url());
    if (!c.tipo.empty()) http.addHeader({"Content-Type", c.tipo});
    // The split is at the first colon. Empty credentials have none, so no authentication is set at
    // all, which is how the 401 without credentials is reached.
    const auto dois = c.credenciais.find(':');
    if (dois != std::string::npos)
        http.setBasicAuth().setAuthCredentials(c.credenciais.substr(0, dois), c.credenciais.substr(dois + 1));
    const bool feito = c.verbo == "POST" ? http.post(c.caminho, c.corpo) : http.put(c.caminho, c.corpo);
    // A refusal by the service still counts as a completed exchange, so this must hold for the 4xx
    // cases too. It is an ASSERT because the checks below need a response to read.
    ASSERT_TRUE(feito) << http.getErrorMessage();
    EXPECT_EQ(http.getResponse().getCode(), c.status);
    if (!c.resposta.empty()) {
        EXPECT_EQ(http.getResponse().getData(), c.resposta);
    }
    // Every status other than 200 must leave exactly one refusal on record. An unknown CNPJ is no
    // refusal: it is answered with 200 and an empty list.
    EXPECT_EQ(g.recusas().size(), c.status == 200 ? 0u : 1u);
}

// Each refused case departs from a good request in one respect, so its status can be put down to
// that. A wrong shape gives 400: swapped members, an extra member, or the number 77 where a text
// is due, even though the key matches. A well-formed body whose key was made from the bare digits
// 12345678000195 instead of the punctuated CNPJ gives 403. The case names become test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Gerenciador, ServicoFalso,
    ::testing::Values(
        CasoServico{"aceita", "POST", "/dadosScopeESitef", "application/json", kCredenciais, kCorpoBom, 200,
                    R"([{"fantasia":"Loja","status":1}])"},
        CasoServico{"semCredenciais", "POST", "/dadosScopeESitef", "application/json", "", kCorpoBom, 401},
        CasoServico{"senhaErrada", "POST", "/dadosScopeESitef", "application/json", "12345678901:outra", kCorpoBom,
                    401},
        CasoServico{"outroVerbo", "PUT", "/dadosScopeESitef", "application/json", kCredenciais, kCorpoBom, 405},
        CasoServico{"caminhoDesconhecido", "POST", "/dadosScope", "application/json", kCredenciais, kCorpoBom, 404},
        CasoServico{"semTipo", "POST", "/dadosScopeESitef", "", kCredenciais, kCorpoBom, 400},
        CasoServico{"corpoQuebrado", "POST", "/dadosScopeESitef", "application/json", kCredenciais, "{\"cnpj\":", 400},
        CasoServico{"semKey", "POST", "/dadosScopeESitef", "application/json", kCredenciais,
                    R"({"cnpj":"12.345.678/0001-95"})", 400},
        CasoServico{"ordemTrocada", "POST", "/dadosScopeESitef", "application/json", kCredenciais,
                    R"({"key":")" + chave("12.345.678/0001-95") + R"(","cnpj":"12.345.678/0001-95"})", 400},
        CasoServico{"membroAMais", "POST", "/dadosScopeESitef", "application/json", kCredenciais,
                    R"({"cnpj":"12.345.678/0001-95","pdv":"1","key":")" + chave("12.345.678/0001-95") + "\"}", 400},
        CasoServico{"numeroEmVezDeTexto", "POST", "/obterPDV", "application/json", kCredenciais,
                    R"({"codigoCliente":77,"key":")" + chave("77") + "\"}", 400},
        CasoServico{"keyErrada", "POST", "/dadosScopeESitef", "application/json", kCredenciais,
                    R"({"cnpj":"12.345.678/0001-95","key":")" + chave("12345678000195") + "\"}", 403},
        CasoServico{"cnpjDesconhecido", "POST", "/dadosScopeESitef", "application/json", kCredenciais,
                    R"({"cnpj":"99.999.999/9999-99","key":")" + chave("99.999.999/9999-99") + "\"}", 200, "[]"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace kel
