// The Itau API client against the loopback stand-in: the token request and what it sends,
// the token's life (reuse, renewal, midnight), the environments, the charge and refund ids,
// the operator's error texts and what reaches the trace.
#include <gtest/gtest.h>

#include <functional>

#include "itau/AmbienteItau.h"

namespace kel::teste {
namespace {

using namespace kel::itau;

class ClienteItau : public AmbienteItau {};

TEST_F(ClienteItau, TokenEnviaOFormularioCodificadoEGuardaOToken) {
    ASSERT_TRUE(AUTENTICACAOOK(false));
    const auto r = itau.requisicoes("POST", "token");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].alvo, "/auth/api/oauth/token");
    EXPECT_EQ(r[0].cabecalho("Content-Type"), "application/x-www-form-urlencoded");
    // "+", "&", "=", "/", " " and "%" of the secret encoded, so the bank reads it whole
    EXPECT_EQ(r[0].corpo, "grant_type=client_credentials&client_id=cli-itau-01&client_secret=seg%2Bredo%26%3D%2F%20%25");
    EXPECT_EQ(autenticacao().cBearer, "Bearer " + itau.ultimoToken());
    EXPECT_EQ(autenticacao().nVida, 300);
    EXPECT_EQ(autenticacao().nHora, 14 * 3600 + 30 * 60);
    // neither the secret nor the token reaches the trace
    const std::string t = traceItau();
    EXPECT_NE(t.find("/api/oauth/token"), std::string::npos) << t;
    EXPECT_EQ(t.find("seg%2Bredo"), std::string::npos);
    EXPECT_EQ(t.find(itau.ultimoToken()), std::string::npos);
}

TEST_F(ClienteItau, DesligadoNaoPedeNemAvisa) {
    config::grava("ITAUCASH", "Habilitado", "N");
    EXPECT_FALSE(AUTENTICACAOOK(false));
    EXPECT_FALSE(AUTENTICACAOOK(true));
    EXPECT_TRUE(itau.requisicoes().empty());
}

// A token fetched at 10:00:00 with expires_in 300 is used until 10:03:59; the sale, the
// refund and the reprint ask for a new one every time.
TEST_F(ClienteItau, VidaDoToken) {
    const struct {
        int h, m, s;  // when the token is fetched
        int segundos;  // later check
        bool verifica;
        int pedidos;  // token requests the check makes
    } casos[] = {
        {10, 0, 0, 0, true, 0},     {10, 0, 0, 239, true, 0}, {10, 0, 0, 240, true, 1},
        {10, 0, 0, 5000, true, 1},  {10, 0, 0, 10, false, 1},
        {23, 59, 0, 120, true, 0},  // 00:01:00: 120 s old, across midnight
        {23, 59, 0, 240, true, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + " +" + std::to_string(c.segundos));
        itau::detail::reinicia();
        comecaAs(c.h, c.m, c.s);
        ASSERT_TRUE(AUTENTICACAOOK(true));
        const std::size_t antes = itau.requisicoes("POST", "token").size();
        passa(c.segundos * 1000LL);
        EXPECT_TRUE(AUTENTICACAOOK(c.verifica));
        EXPECT_EQ(itau.requisicoes("POST", "token").size() - antes, static_cast<std::size_t>(c.pedidos));
        EXPECT_EQ(autenticacao().cBearer, "Bearer " + itau.ultimoToken());
    }
}

// A failed token request alerts with the reason and leaves the token of the last good one.
TEST_F(ClienteItau, TokenQueFalhaAvisaEGuardaOAnterior) {
    instalacao::define("HttpTempoLimite", "1");
    ASSERT_TRUE(AUTENTICACAOOK(false));
    const AutenticacaoItau antes = autenticacao();
    const struct {
        const char* nome;
        std::function<void()> prepara;
        const char* erro;
    } casos[] = {
        {"segredo recusado", [&] { itau.credenciais("cli-itau-01", "outro"); }, "Erro de comunicação (401)"},
        {"erro com código", [&] { itau.falha("POST", "token", {400, R"({"codigo":"400","mensagem":"Requisição inválida"})"}); },
         "Erro 400 - Requisicao invalida"},
        {"sem access_token", [&] { itau.falha("POST", "token", {200, R"({"token_type":"Bearer"})"}); },
         "Erro de comunicação (200)"},
        {"lento demais", [&] { itau.falha("POST", "token", {200, "{}", 1500}); }, "Timeout atingido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->caixas.clear();
        passa(1000);
        c.prepara();
        EXPECT_FALSE(AUTENTICACAOOK(false));
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].icone, Icone::Exclamacao);
        EXPECT_EQ(caixas->caixas[0].titulo, "Autenticação Itaú");
        EXPECT_EQ(caixas->caixas[0].texto, std::string("Não foi possível obter o token de acesso!\r\n") + c.erro);
        EXPECT_EQ(autenticacao().cBearer, antes.cBearer);
        EXPECT_EQ(autenticacao().nHora, antes.nHora);
        itau.credenciais("cli-itau-01", "seg+redo&=/ %");
    }
    caixasConferidas = true;
    recusasItau = {"token: invalid_client"};
}

// Exactly "P" is production (its own token and API hosts); anything else the sandbox, for
// both. The choice is kept for the run.
TEST_F(ClienteItau, AmbienteEscolhidoNoPrimeiroUso) {
    const struct {
        const char* ambiente;
        const char* token;
        const char* api;
    } casos[] = {
        {"P", "/auth/api/oauth/token", "/api/pix_recebimentos/v2/cob/x"},
        {"p", "/sandbox/api/oauth/token", "/sandbox/pix_recebimentos/v2/cob/x"},
        {"", "/sandbox/api/oauth/token", "/sandbox/pix_recebimentos/v2/cob/x"},
        {"H", "/sandbox/api/oauth/token", "/sandbox/pix_recebimentos/v2/cob/x"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ambiente);
        itau::detail::reinicia();
        config::gravaPlano("ITAUCASH", "Ambiente", c.ambiente);
        ASSERT_TRUE(AUTENTICACAOOK(false));
        EXPECT_EQ(itau.requisicoes("POST", "token").back().alvo, c.token);
        auto http = novoHttp(0);
        EXPECT_EQ(http->getUrl() + caminhoCobranca(*http, "x"), itau.servidor().url() + c.api);
        http->end();
        config::gravaPlano("ITAUCASH", "Ambiente", std::string(c.ambiente) == "P" ? "S" : "P");
        EXPECT_EQ(URL_ITAU(true) + "/api/oauth/token", itau.servidor().url() + c.token) << "kept for the run";
    }
}

TEST_F(ClienteItau, IdDaTransacao) {
    const DataHora d{Data{2024, 3, 6}, 14, 30, 0, 600};
    const struct {
        const char* id;
        const char* fim;
    } casos[] = {
        {"123", "00000000123"},
        {"ABCDEFGHIJKLMNOP", "FGHIJKLMNOP"},
        {"12345678901", "12345678901"},
        {"", "0603202452201"},  // today and the seconds since midnight, rounded
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        const std::string id = itau::detail::idFormatado(c.id, d);
        EXPECT_EQ(id, std::string("11222333000181Tolvane") + c.fim);
    }
    EXPECT_EQ(itau::detail::idFormatado("123", d).size(), 32u);
    EXPECT_EQ(itau::detail::idFormatado("", d).size(), 34u);
    std::string id = "9";
    OBTEMTRANSACAOFORMATADA(id);
    EXPECT_EQ(id, "11222333000181Tolvane00000000009");
}

TEST_F(ClienteItau, MensagemDeErro) {
    const struct {
        int status;
        const char* corpo;
        const char* texto;
    } casos[] = {
        {401, R"({"errorCode":"AUTH-01","message":"Acesso não autorizado"})", "Erro AUTH-01 - Acesso não autorizado"},
        {400, R"({"codigo_erro":1001,"mensagem":"Cobrança inválida"})", "Erro 1001 - Cobranca invalida"},
        {422, R"({"codigo":"E22","mensagem":"Chave não pertence à conta"})", "Erro E22 - Chave nao pertence a conta"},
        {404, R"({"status":404,"detail":"Cobrança não encontrada"})", "Erro 404 - Cobranca nao encontrada"},
        {400, R"({"status":400,"message":"Bad request","detail":"x"})", "Erro 400 - Bad request"},
        {403, R"({"status":403})", "Erro 403"},
        {500, R"({"status":"500","detail":"x"})", "Erro de comunicação (500)"},
        {409, R"({"status":399,"detail":"x"})", "Erro de comunicação (409)"},
        {502, "<html>Bad gateway</html>", "Erro de comunicação (502)"},
        {503, R"(["codigo"])", "Erro de comunicação (503)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.corpo);
        itau.servidor().responde("GET", "/erro", c.status, c.corpo);
        QVIPHttp http(itau.servidor().url());
        ASSERT_TRUE(http.get("/erro"));
        EXPECT_EQ(MENSAGEMERRO(http), c.texto);
        http.end();
    }
}

}  // namespace
}  // namespace kel::teste
