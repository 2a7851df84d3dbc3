// The management web service client against its loopback stand-in: request bodies and keys,
// the dispatcher's failures and what it logs, the trace and its secrets.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "management/GerenciadorFixture.h"
#include "src/common/Hash.h"
#include "src/common/Texto.h"
#include "src/web/ComunicacaoWebService.h"

namespace kel {
namespace {

using teste::existe;
using teste::le;

using teste::GerenciadorFixture;

// Open descriptors of this process on the file.
std::size_t descritoresDe(const std::string& arquivo) {
    std::size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) {
            char alvo[4096];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t t = readlink(link.c_str(), alvo, sizeof alvo - 1);
            if (t > 0 && std::string(alvo, static_cast<std::size_t>(t)) == arquivo) ++n;
        }
        closedir(d);
    }
    return n;
}

std::size_t conta(const std::string& texto, const std::string& trecho) {
    std::size_t n = 0;
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

// The indented body the client writes for these members.
std::string corpo(const std::vector<std::pair<std::string, std::string>>& membros) {
    std::string t = "{ \n";
    for (std::size_t i = 0; i < membros.size(); ++i)
        t += "   \"" + membros[i].first + "\":\"" + membros[i].second + "\"" + (i + 1 < membros.size() ? ", \n" : "\n");
    return t + "} \n";
}

class Gerenciador : public GerenciadorFixture {
protected:
    void SetUp() override {
        GerenciadorFixture::SetUp();
        servico.cliente(kCnpj, fakes::objetoJson({{"fantasia", "Padaria São João"},
                                                  {"codigo", "77"},
                                                  fakes::cru("status", "1"),
                                                  {"secretkey", "segredo-da-shipay"}}));
        servico.pdvs("77", R"([{"pdv":1},{"pdv":12}])");
        servico.pdvAtivo("77", "003",
                         fakes::objetoJson({fakes::cru("liberado", "true"), {"statusShipay", "true"}, {"selectCliID", "cli-9"}}));
        servico.imagem(kCnpj, fakes::objetoJson({{"md5_imagem", "0123abcd"}, {"imagem_logo", "ffd8ffe0"}}));
        ws = std::make_unique<ComunicacaoWebService>();
        ws->setCNPJ(kCnpj);
        ws->setCodigoCliente("77");
        ws->setPDV("003");
    }
    void TearDown() override {
        ws.reset();
        GerenciadorFixture::TearDown();
    }
    bool consulta(int codigo, Valor& resposta) { return CONSULTAWEBSERVICE(codigo, *ws, resposta); }

    std::unique_ptr<ComunicacaoWebService> ws;
};

struct CasoRequisicao {
    int codigo;
    std::string caminho;
    std::string corpo;
    Valor resposta;
};

TEST_F(Gerenciador, EachRequestPostsItsBodyWithTheKeyAndBasicAuthentication) {
    const CasoRequisicao casos[] = {
        {1, "/dadosScopeESitef",
         corpo({{"cnpj", kCnpj}, {"key", "a47598e688717f5ffa1606850c5a0699bac4cead52e5b8d12093ffe5466d8744"}}),
         Valor(Mapa{{"fantasia", "Padaria São João"}, {"codigo", "77"}, {"status", "1"}, {"secretkey", "segredo-da-shipay"}})},
        {2, "/obterPDV",
         corpo({{"codigoCliente", "77"}, {"key", "50a41226b5b46e001046193453fd2692c2aec7167da6e0a87b0e58748a352a83"}}),
         Valor(Lista{"001", "012"})},
        {5, "/ativoPDV",
         corpo({{"codigoCliente", "77"},
                {"pdv", "003"},
                {"key", "d23f8e53b9f357534e93535c1488419b1adfe6671b16091ac2abe9805baa69f7"}}),
         Valor(Mapa{{"liberado", "true"}, {"statusShipay", "true"}, {"selectCliID", "cli-9"}})},
        {6, "/imagemCliente",
         corpo({{"cnpj", kCnpj}, {"key", "a47598e688717f5ffa1606850c5a0699bac4cead52e5b8d12093ffe5466d8744"}}),
         Valor(Mapa{{"md5_imagem", "0123abcd"}, {"imagem_logo", "ffd8ffe0"}})},
    };
    for (const auto& c : casos) {
        Valor resposta;
        EXPECT_TRUE(consulta(c.codigo, resposta)) << c.codigo;
        EXPECT_EQ(resposta, c.resposta) << c.codigo;
        const auto r = servico.servidor().ultima();
        EXPECT_EQ(r.metodo, "POST");
        EXPECT_EQ(r.caminho, "/gerenciador/api/gerenciador" + c.caminho);
        EXPECT_EQ(r.corpo, c.corpo) << c.codigo;
        EXPECT_EQ(r.cabecalho("Content-Type"), "application/json");
        EXPECT_EQ(r.cabecalho("Authorization"), "Basic MTIzNDU2Nzg5MDE6U2VuaGEjU2VydmljbzE=");
    }
    semRecusas();
    EXPECT_FALSE(existe(dir / "Kelvoran04-02-2024.log"));
}

TEST_F(Gerenciador, AccentsAreKeptAndTheKeyCoversTheTextAsSent) {
    ws->setCodigoCliente("Ação 7");
    servico.pdvs(cp1252ParaUtf8("Ação 7"), R"([{"pdv":4}])");
    Valor resposta;
    ASSERT_TRUE(consulta(2, resposta));
    EXPECT_EQ(resposta, Valor(Lista{"004"}));
    EXPECT_NE(servico.servidor().ultima().corpo.find("\"codigoCliente\":\"A\xC3\xA7\xC3\xA3o 7\""), std::string::npos);
    semRecusas();
}

TEST_F(Gerenciador, TheKeyCarriesTheDateTheObjectWasMadeOn) {
    EXPECT_EQ(ws->getData(), (Data{2024, 2, 4}));
    EXPECT_EQ(ws->formataData(), "2024/02/04");
    ws->setData(Data{2024, 2, 9});
    EXPECT_EQ(ws->formataData(), "2024/02/09");
    ws->setData(Data{999, 12, 1});
    EXPECT_EQ(ws->formataData(), "0999/12/01");

    servico.data("2024/02/09");
    ws->setData(Data{2024, 2, 9});
    Valor resposta;
    EXPECT_TRUE(consulta(1, resposta));
    semRecusas();
}

TEST_F(Gerenciador, CredentialsAndConstantComeFromTheInstallation) {
    EXPECT_EQ(ws->getLogin(), servico.opcoes().login);
    EXPECT_EQ(ws->getSenha(), servico.opcoes().senha);
    EXPECT_EQ(ws->getChave(), servico.opcoes().chave);
    instalacao::limpa();
    ComunicacaoWebService semAjustes;
    EXPECT_EQ(semAjustes.getLogin(), "");
    EXPECT_EQ(semAjustes.getSenha(), "");
    EXPECT_EQ(semAjustes.getChave(), "");
}

enum class Endereco { Servico, PortaFechada, Vazio };

struct CasoFalha {
    const char* nome;
    std::function<void(fakes::Gerenciador&)> prepara;
    int codigo;
    std::string registro;  // "" when nothing is logged
    Endereco endereco = Endereco::Servico;
    std::optional<Valor> resposta = {};  // a fresh reply of the service; none: the caller's stays
};
void PrintTo(const CasoFalha& c, std::ostream* os) { *os << c.nome; }

class Falhas : public Gerenciador, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(Falhas, FailKeepingTheCallersReplyAndLogAsTheCaseSays) {
    const auto& c = GetParam();
    c.prepara(servico);
    if (c.endereco == Endereco::Vazio) apontaPara("");
    if (c.endereco == Endereco::PortaFechada) {
        fakes::ServidorHttp fechado;
        apontaPara(fechado.url());
    }
    ws = std::make_unique<ComunicacaoWebService>();  // after the settings of the case
    ws->setCNPJ(kCnpj);
    ws->setCodigoCliente("77");
    ws->setPDV("003");
    const Valor anterior(Mapa{{"fantasia", "resposta anterior"}, {"liberado", "true"}, {"md5_imagem", "x"}});
    Valor resposta = anterior;
    EXPECT_FALSE(consulta(c.codigo, resposta));
    EXPECT_EQ(resposta, c.resposta.value_or(anterior));
    if (c.registro.empty())
        EXPECT_FALSE(existe(dir / "Kelvoran04-02-2024.log"));
    else
        EXPECT_EQ(logTransacoes(), registroErro(c.registro));
}

void define(const char* chave, const char* valor) { instalacao::define(chave, valor); }

INSTANTIATE_TEST_SUITE_P(
    Gerenciador, Falhas,
    ::testing::Values(
        CasoFalha{"status500", [](auto& s) { s.falha(500, R"({"erro":"interno"})"); }, 1,
                  "consultaDadosCliente() - Erro comunicação (500)"},
        CasoFalha{"status404DoPdv", [](auto& s) { s.falha(404); }, 5, "consultaPDVAtivo() - Erro comunicação (404)"},
        CasoFalha{"status202NaoBasta", [](auto& s) { s.falha(202, R"([{"md5_imagem":"x"}])"); }, 6,
                  "consultaImagemCliente() - Erro comunicação (202)"},
        CasoFalha{"loginErrado", [](auto&) { define("GerenciadorLogin", "10987654321"); }, 1,
                  "consultaDadosCliente() - Erro comunicação (401)"},
        CasoFalha{"senhaErrada", [](auto&) { define("GerenciadorSenha", "outra-senha-14"); }, 5,
                  "consultaPDVAtivo() - Erro comunicação (401)"},
        CasoFalha{"semCredenciais",
                  [](auto&) {
                      define("GerenciadorLogin", "");
                      define("GerenciadorSenha", "");
                  },
                  1, "consultaDadosCliente() - Erro comunicação (401)"},
        CasoFalha{"constanteErrada", [](auto&) { define("GerenciadorChave", "outraconstante17x"); }, 1,
                  "consultaDadosCliente() - Erro comunicação (403)"},
        CasoFalha{"outroDia", [](auto& s) { s.data("2024/02/05"); }, 6,
                  "consultaImagemCliente() - Erro comunicação (403)"},
        CasoFalha{"cnpjDesconhecido", [](auto& s) { s.esquece(); }, 1, "", Endereco::Servico, Valor(Mapa{})},
        CasoFalha{"semFantasia", [](auto& s) { s.cliente(GerenciadorFixture::kCnpj, R"({"codigo":"77"})"); }, 1,
                  "", Endereco::Servico, Valor(Mapa{{"codigo", "77"}})},
        CasoFalha{"pdvDesconhecido", [](auto& s) { s.esquece(); }, 5, "", Endereco::Servico, Valor(Mapa{})},
        CasoFalha{"imagemDesconhecida", [](auto& s) { s.esquece(); }, 6, "", Endereco::Servico, Valor(Mapa{})},
        CasoFalha{"jsonQuebrado", [](auto& s) { s.respostaCrua(R"([{"fantasia":"Loja","codigo":"7)"); }, 1, "",
                  Endereco::Servico, Valor(Mapa{})},
        CasoFalha{"naoJson", [](auto& s) { s.respostaCrua("<html>fantasia:Loja</html>"); }, 1, "", Endereco::Servico,
                  Valor(Mapa{})},
        CasoFalha{"codigoSemRequisicao", [](auto&) {}, 3, ""},
        CasoFalha{"portaFechada", [](auto&) {}, 1, "consultaDadosCliente() - Falha na conex\x84o",
                  Endereco::PortaFechada},
        CasoFalha{"lento",
                  [](auto& s) {
                      define("HttpTempoLimite", "1");
                      s.demora(5000);
                  },
                  5, "consultaPDVAtivo() - Timeout atingido"},
        CasoFalha{"urlVazia", [](auto&) {}, 1, "consultaDadosCliente() - Formato da URL desconhecido",
                  Endereco::Vazio}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Gerenciador, AFailureIsNotTakenForTheNextRequestsOwn) {
    servico.falha(500);
    Valor resposta;
    EXPECT_FALSE(consulta(1, resposta));
    EXPECT_EQ(ws->cMensagemUltimoErro, "Erro comunicação (500)");
    servico.normal();
    EXPECT_TRUE(consulta(5, resposta));
    EXPECT_EQ(resposta.mapa().get("selectCliID"), Valor("cli-9"));
    EXPECT_TRUE(ws->cMensagemUltimoErro.empty());
    // The request methods clear it as well, without a new connection.
    servico.falha(503);
    EXPECT_FALSE(ws->consultaImagemCliente(resposta));
    servico.normal();
    EXPECT_TRUE(ws->consultaImagemCliente(resposta));
    EXPECT_TRUE(ws->cMensagemUltimoErro.empty());
    EXPECT_EQ(logTransacoes(), registroErro("consultaDadosCliente() - Erro comunicação (500)"));
}

TEST_F(Gerenciador, PdvListCountsOnlyAFreshNonEmptyList) {
    Valor lista;
    ASSERT_TRUE(consulta(2, lista));
    EXPECT_EQ(lista, Valor(Lista{"001", "012"}));

    // A failed request with the earlier list still in the caller's variable.
    servico.falha(500);
    EXPECT_FALSE(consulta(2, lista));
    EXPECT_EQ(lista, Valor(Lista{"001", "012"}));

    servico.normal();
    servico.pdvs("77", "[]");
    EXPECT_FALSE(consulta(2, lista));
    EXPECT_EQ(lista, Valor(Lista{}));
    // Nothing is logged for the PDV list.
    EXPECT_FALSE(existe(dir / "Kelvoran04-02-2024.log"));
    semRecusas();
}

TEST_F(Gerenciador, RequestMadeBeforeAnyConnectionOpensOne) {
    ComunicacaoWebService novo;
    novo.setCNPJ(kCnpj);
    EXPECT_EQ(novo.oQVIPHttp, nullptr);
    Valor resposta;
    ASSERT_TRUE(novo.consultaDadosCliente(resposta));
    EXPECT_EQ(resposta.mapa().get("fantasia"), Valor("Padaria São João"));
    semRecusas();
}

TEST_F(Gerenciador, MethodNamesOfTheLog) {
    const std::pair<int, std::string> casos[] = {
        {1, "consultaDadosCliente()"}, {2, "obtemPDVsCliente()"},   {5, "consultaPDVAtivo()"},
        {6, "consultaImagemCliente()"}, {3, "Método desconhecido"}, {0, "Método desconhecido"},
    };
    for (const auto& [codigo, nome] : casos) EXPECT_EQ(RETORNAMETODOEXECUTADO(codigo), nome) << codigo;
    Valor resposta;
    EXPECT_FALSE(consulta(4, resposta));
    EXPECT_TRUE(servico.requisicoes().empty());
}

TEST_F(Gerenciador, SecretsReachNeitherTheTraceNorTheLog) {
    Valor resposta;
    ASSERT_TRUE(consulta(1, resposta));
    EXPECT_EQ(resposta.mapa().get("secretkey"), Valor("segredo-da-shipay"));
    servico.falha(500, R"({"detalhe":"segredo-da-shipay"})");
    EXPECT_FALSE(consulta(1, resposta));

    const std::string t = trace();
    EXPECT_EQ(t.rfind("20240204 10:30:00   ", 0), 0u);
    EXPECT_EQ(conta(t, "POST /gerenciador/api/gerenciador/dadosScopeESitef HTTP/1.1\r\n"), 2u);
    EXPECT_EQ(conta(t, "Authorization: ********\r\n"), 2u);
    const std::string log = logTransacoes();
    EXPECT_FALSE(log.empty());
    const std::string segredos[] = {servico.opcoes().login,
                                    servico.opcoes().senha,
                                    servico.opcoes().chave,
                                    base64Codifica(servico.opcoes().login + ":" + servico.opcoes().senha),
                                    "a47598e688717f5ffa1606850c5a0699bac4cead52e5b8d12093ffe5466d8744",
                                    "segredo-da-shipay"};
    for (const auto& segredo : segredos) {
        EXPECT_EQ(t.find(segredo), std::string::npos) << segredo;
        EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
    }
}

TEST_F(Gerenciador, EveryConnectionAppendsToTheDaysTraceAndReleasesItsHandle) {
    const std::string arquivo = dir / "http_gerenciador04-02-2024.log";
    teste::escreve(arquivo, "anterior\n");
    {
        ComunicacaoWebService cliente;
        cliente.setCodigoCliente("77");
        cliente.setPDV("003");
        Valor resposta;
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(CONSULTAWEBSERVICE(5, cliente, resposta)) << i;
            ASSERT_EQ(descritoresDe(arquivo), 1u) << i;
        }
    }
    EXPECT_EQ(descritoresDe(arquivo), 0u);
    const std::string t = trace();
    EXPECT_EQ(t.rfind("anterior\n20240204 10:30:00   ", 0), 0u);
    EXPECT_EQ(conta(t, "POST /gerenciador/api/gerenciador/ativoPDV HTTP/1.1\r\n"), 50u);
    semRecusas();
}

TEST_F(Gerenciador, TlsPeersAreVerified) {
    fakes::Gerenciador seguro(fakes::Gerenciador::Opcoes{.tls = true});
    apontaPara(seguro.url());
    ComunicacaoWebService cliente;
    cliente.setCNPJ(kCnpj);
    Valor resposta;
    EXPECT_FALSE(CONSULTAWEBSERVICE(1, cliente, resposta));
    EXPECT_TRUE(seguro.requisicoes().empty());
    // libcurl's code 60: the peer's certificate cannot be authenticated.
    EXPECT_EQ(logTransacoes(), registroErro("consultaDadosCliente() - Erro desconhecido (60)"));
}

}  // namespace
}  // namespace kel
