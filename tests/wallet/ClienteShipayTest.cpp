// The Shipay API client against the loopback stand-in: the login and what it sends, the
// token's life (reuse, renewal, new login, midnight), the wallet list, the new order, the
// operator's error texts, the base URL, the path of an order, the transfer limit and what
// reaches the trace.
#include <gtest/gtest.h>

#include <functional>

#include "util/Json.h"
#include "wallet/AmbienteShipay.h"

namespace kel::teste {
namespace {

using namespace kel::shipay;

// Adds nothing to the base fixture beyond a suite name. Every test therefore inherits its closing
// checks: a box the test didn't look at fails it, and the service's refusals must match
// recusasEsperadas exactly. Tests that expect boxes set caixasConferidas before they end.
class ClienteShipay : public AmbienteShipay {};

TEST_F(ClienteShipay, LoginEnviaAsChavesIntactasEGuardaOsTokens) {
    ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY());
    const auto r = shipay.requisicoes("POST", "//pdvauth");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].alvo, "//pdvauth") << "base ending in / plus a path beginning with /";
    EXPECT_EQ(r[0].cabecalho("Content-Type"), "application/json");
    // the writer's own text, every "+" and "'" of the keys kept
    Json j;
    // The expected body is built with the same JSON class and key order, so this comparison covers
    // values and order but not the writer itself. The search for the raw quoted secret below
    // covers that: the apostrophe and the slash must arrive unescaped.
    j.setUtilizaAcento(true);
    j.add("access_key", Valor("ak-loja+1'"));
    j.add("secret_key", Valor("sk+segredo'/="));
    j.add("client_id", Valor("cli-001"));
    EXPECT_EQ(r[0].corpo, j.toString());
    EXPECT_NE(r[0].corpo.find("\"sk+segredo'/=\""), std::string::npos) << r[0].corpo;
    const AutenticacaoShipay& a = autenticacao();
    // Tokens are stored with the "Bearer " prefix already on, so they go into an authorization
    // header as they are.
    EXPECT_EQ(a.cAcesso, "Bearer " + shipay.tokenAcesso());
    EXPECT_EQ(a.cRenovacao, "Bearer " + shipay.tokenRenovacao());
    EXPECT_EQ(a.nVidaAcesso, 3600);
    EXPECT_EQ(a.nVidaRenovacao, 7200);
    // The login time is kept as seconds since midnight. The fixture's clock starts at 14:30:00,
    // which gives 52200.
    EXPECT_EQ(a.nLogin, 14 * 3600 + 30 * 60);
    EXPECT_TRUE(caixas->caixas.empty());
}

// Switched off, both entry points return false without a request. No box may appear either;
// TearDown checks that, since caixasConferidas stays false.
TEST_F(ClienteShipay, DesligadoNaoPedeNemAvisa) {
    config::grava("SHIPAY", "Habilitado", "N");
    EXPECT_FALSE(EFETUAAUTENTICACAOSHIPAY());
    EXPECT_FALSE(AUTENTICACAOOK());
    EXPECT_TRUE(shipay.requisicoes().empty());
    // anything but "N" is on for the client (sale type 51 needs "S")
    config::grava("SHIPAY", "Habilitado", "s");
    EXPECT_TRUE(EFETUAAUTENTICACAOSHIPAY());
    EXPECT_EQ(shipay.requisicoes().size(), 1u);
}

// A failed login alerts with the reason and leaves the tokens of the last good one.
TEST_F(ClienteShipay, LoginQueFalhaAvisaEGuardaOsTokensAnteriores) {
    ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY());
    // A copy, not a reference: it has to keep the good login's values while the failing logins
    // below run.
    const AutenticacaoShipay antes = autenticacao();
    // The error text uses the body's code and message when there is a code other than 200;
    // otherwise it falls back to the HTTP status in parentheses. A 2xx status alone isn't a login:
    // a truncated body or a missing refresh token fails too.
    const struct {
        const char* nome;
        std::function<void()> prepara;
        const char* erro;
    } casos[] = {
        {"chave recusada", [&] { shipay.chaves("outra", "x", "y"); }, "Erro 401 - Unauthorized"},
        {"erro sem código", [&] { shipay.falha("POST", "//pdvauth", {502, "<html>Bad gateway</html>"}); },
         "Erro de comunicação (502)"},
        {"código 200 num erro", [&] { shipay.falha("POST", "//pdvauth", {400, R"({"code":200,"message":"x"})"}); },
         "Erro de comunicação (400)"},
        {"resposta que não é JSON", [&] { shipay.falha("POST", "//pdvauth", {200, "{\"access_token\": "}); },
         "Erro de comunicação (200)"},
        {"sem o token de renovação", [&] { shipay.falha("POST", "//pdvauth", {201, R"({"access_token":"a"})"}); },
         "Erro de comunicação (201)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->caixas.clear();
        passa(1000);  // a login stored now would carry another time
        c.prepara();
        EXPECT_FALSE(EFETUAAUTENTICACAOSHIPAY());
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].icone, Icone::Exclamacao);
        EXPECT_EQ(caixas->caixas[0].titulo, "Autenticação Shipay");
        EXPECT_EQ(caixas->caixas[0].texto, std::string("Não foi possível autenticar o PDV na Shipay!\r\n") + c.erro);
        EXPECT_EQ(autenticacao().cAcesso, antes.cAcesso);
        EXPECT_EQ(autenticacao().cRenovacao, antes.cRenovacao);
        EXPECT_EQ(autenticacao().nLogin, antes.nLogin);
        shipay.chaves("ak-loja+1'", "sk+segredo'/=", "cli-001");
    }
    caixasConferidas = true;
    recusasEsperadas = {"login: Unauthorized"};
}

// Access token 3600 s, refresh token 7200 s: used as it is up to 60 s before each expiry.
TEST_F(ClienteShipay, VidaDoToken) {
    // The values sit on both sides of each limit. 3600 - 60 = 3540, so 3539 s reuses the token and
    // 3540 s renews it; 7200 - 60 = 7140, so 7139 s still renews and 7140 s needs a new login.
    const struct {
        int segundos;
        int logins, renovacoes;  // requests the check makes
    } casos[] = {{0, 0, 0}, {3539, 0, 0}, {3540, 0, 1}, {7139, 0, 1}, {7140, 1, 0}, {20000, 1, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.segundos);
        // Each case starts from a cleared client and a fresh login at 10:00:00, so the seconds
        // passed are exactly the token's age.
        shipay::detail::reinicia();
        comecaAs(10, 0, 0);
        ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY());
        // Read before the check, because the renewal must be sent with the refresh token held at
        // that moment, whatever is stored afterwards.
        const std::string renovacaoAntes = autenticacao().cRenovacao;
        const std::size_t logins = shipay.requisicoes("POST", "//pdvauth").size();
        const std::size_t renovacoes = shipay.requisicoes("POST", "//refresh-token").size();
        passa(c.segundos * 1000LL);
        EXPECT_TRUE(AUTENTICACAOOK());
        EXPECT_EQ(shipay.requisicoes("POST", "//pdvauth").size() - logins, static_cast<std::size_t>(c.logins));
        const auto r = shipay.requisicoes("POST", "//refresh-token");
        ASSERT_EQ(r.size() - renovacoes, static_cast<std::size_t>(c.renovacoes));
        if (c.renovacoes) {
            EXPECT_EQ(r.back().cabecalho("authorization"), renovacaoAntes) << "the refresh bearer";
            EXPECT_EQ(r.back().corpo, "");
            // Renewing at 3540 s, for example, must store 36000 + 3540 = 39540 as the new starting
            // time.
            EXPECT_EQ(autenticacao().nLogin, 10 * 3600 + c.segundos) << "a renewal restarts the token's age";
        }
        // Holds on all three paths: reused, renewed or logged in again, the client ends up with
        // the token the service issued last.
        EXPECT_EQ(autenticacao().cAcesso, "Bearer " + shipay.tokenAcesso());
    }
}

TEST_F(ClienteShipay, IdadeDoTokenCruzaAMeiaNoite) {
    // Times are seconds of the day, so an end smaller than the start means midnight went by: 86400
    // - 86370 + 10 = 40. Equal times must give 0, not a whole day.
    EXPECT_DOUBLE_EQ(decorrido(23 * 3600 + 59 * 60 + 30, 10), 40);
    EXPECT_DOUBLE_EQ(decorrido(100, 160.5), 60.5);
    EXPECT_DOUBLE_EQ(decorrido(0, 0), 0);
    // a token of 120 s fetched at 23:59:30 is still good at 00:00:10 (40 s < 120 - 60)
    shipay.vidaTokens(120, 240);
    comecaAs(23, 59, 30);
    ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY());
    passa(40000);
    // Makes sure the fake clock really moved to the next day; otherwise the check below would
    // prove nothing about midnight.
    EXPECT_EQ(relogio::agora().data, (Data{2024, 3, 7}));
    EXPECT_TRUE(AUTENTICACAOOK());
    EXPECT_EQ(shipay.requisicoes().size(), 1u) << "no renewal, no login";
}

TEST_F(ClienteShipay, RenovacaoQueFalhaPerguntaSeTentaDeNovo) {
    const struct {
        std::vector<int> respostas;  // 0 Sim, 1 Não
        bool resultado;
        std::size_t tentativas;
    } casos[] = {{{1}, false, 1}, {{0}, true, 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tentativas);
        shipay::detail::reinicia();
        caixas->caixas.clear();
        comecaAs(10, 0, 0);
        ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY());
        // 4000 s lies between 3540 and 7140, where the access token is due but the refresh token
        // still serves. A longer step would log in again and never reach the renewal.
        passa(4000 * 1000LL);
        const std::size_t antes = shipay.requisicoes("POST", "//refresh-token").size();
        shipay.falha("POST", "//refresh-token", {401, R"({"code":401,"message":"Unauthorized"})"});
        // Answers must be queued before the call, since a question with no answer waiting fails
        // the test.
        for (int r : c.respostas) caixas->respostas.push_back(r);
        EXPECT_EQ(AUTENTICACAOOK(), c.resultado);
        EXPECT_EQ(shipay.requisicoes("POST", "//refresh-token").size() - antes, c.tentativas);
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].titulo, "Falha ao renovar autenticação na Shipay");
        EXPECT_EQ(caixas->caixas[0].texto, "Erro 401 - Unauthorized\r\n\r\nDeseja tentar novamente?");
    }
    caixasConferidas = true;
}

TEST_F(ClienteShipay, CarteirasAtivasNaOrdemDaResposta) {
    const struct {
        const char* corpo;
        std::vector<std::string> nomes;
    } casos[] = {
        {R"({"wallets":[{"name":"pix","active":true},{"name":"picpay","active":false},{"name":"mercadopago","active":true}]})",
         {"pix", "mercadopago"}},
        {R"({"wallets":[{"name":"pix","active":"true"},{"name":"ame","active":1}]})", {}},  // only a JSON true is active
        {R"({"wallets":[]})", {}},
        {R"({"carteiras":[{"name":"pix","active":true}]})", {}},
        {R"({"wallets":{"name":"pix","active":true}})", {}},
        {"not json", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.corpo);
        // Starts with a leftover name to show that the list is replaced, not appended to, even
        // when the body is unusable and the result is empty.
        std::vector<std::string> lista = {"antiga"};
        EXPECT_EQ(OBTEMCARTEIRASDIGITAIS(lista, c.corpo), c.nomes);
        EXPECT_EQ(lista, c.nomes);
    }
}

TEST_F(ClienteShipay, TextoDoErro) {
    // The code may be a number or a string, and a missing message leaves the text ending in "Erro
    // 404 - ". A top-level array has no code to read, so the HTTP status is used.
    const struct {
        const char* corpo;
        long status;
        const char* texto;
    } casos[] = {
        {R"({"code":401,"message":"Unauthorized"})", 401, "Erro 401 - Unauthorized"},
        {R"({"code":"E-42","message":"Carteira inválida"})", 400, "Erro E-42 - Carteira inválida"},
        {R"({"message":"Bad gateway"})", 502, "Erro de comunicação (502)"},
        {R"({"code":200,"message":"x"})", 400, "Erro de comunicação (400)"},
        {R"(["code", 401])", 500, "Erro de comunicação (500)"},
        {R"({"code":404})", 404, "Erro 404 - "},
        {"", 503, "Erro de comunicação (503)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.corpo);
        // Nothing is sent to this address. The response is set by hand, so the text depends only
        // on the body and status given.
        QVIPHttp h("http://127.0.0.1:1/");
        QVIPHttpResponse r;
        r.setData(c.corpo).setCode(c.status);
        h.setResponse(r);
        EXPECT_EQ(MENSAGEMERRO(h), c.texto);
    }
}

TEST_F(ClienteShipay, PedidoEnviaOCorpoNaOrdemEGuardaARespostaInteira) {
    // The order carries the stored access token, so a login has to come first.
    ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY());
    // Declared before the client that uses its handle, so it is destroyed after it.
    TraceShipay trace;
    auto http = novoHttp(trace.handle());
    const Mapa pedido = PROCESSACOMPRA(*http, "+55 11 'loja'", 12.5, "pix");
    const auto r = shipay.requisicoes("POST", "//order");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].cabecalho("authorization"), "Bearer " + shipay.tokenAcesso());
    EXPECT_EQ(r[0].cabecalho("Content-Type"), "application/json");
    Mapa item;
    item.set("item_title", Valor("Pagamento"));
    // The second argument is the number of decimals: 12.5 goes out as 12.50. With a quantity of 1,
    // the unit price equals the total.
    item.set("unit_price", Valor(12.5, 2));
    item.set("quantity", Valor(1));
    Json j;
    j.setUtilizaAcento(true);
    j.add("order_ref", Valor("+55 11 'loja'"));
    j.add("wallet", Valor("pix"));
    j.add("total", Valor(12.5, 2));
    j.add("items", Valor(Lista{Valor(item)}));
    EXPECT_EQ(r[0].corpo, j.toString());
    EXPECT_NE(r[0].corpo.find("12.50"), std::string::npos);
    ASSERT_EQ(shipay.pedidos().size(), 1u);
    EXPECT_EQ(shipay.pedidos()[0].ref, "+55 11 'loja'");
    // every key of the answer, and the sale's identification
    std::vector<std::string> chaves;
    for (const auto& kv : pedido) chaves.push_back(kv.first);
    // Order counts here: order_ref comes after the keys the service returned, and holds the
    // reference passed to the call.
    EXPECT_EQ(chaves, (std::vector<std::string>{"order_id", "qr_code", "qr_code_text", "wallet", "status", "pix_psp",
                                                 "order_ref"}));
    EXPECT_EQ(pedido.get("order_id").texto(), "ord-1");
    EXPECT_EQ(pedido.get("order_ref").texto(), "+55 11 'loja'");
    EXPECT_EQ(pedido.get("qr_code").texto(), fakes::ShipayFalso::dataUriPng());
}

TEST_F(ClienteShipay, PedidoRecusadoPerguntaSeTentaDeNovo) {
    ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY());
    const struct {
        const char* nome;
        int status;
        const char* corpo;
        std::vector<int> respostas;
        bool criado;
        const char* texto;
    } casos[] = {
        {"recusado, desiste", 400, R"({"code":400,"message":"Wallet not available"})", {1}, false,
         "Erro 400 - Wallet not available\r\n\r\nDeseja tentar novamente?"},
        {"500, tenta de novo", 500, "oops", {0}, true, "Erro de comunicação (500)\r\n\r\nDeseja tentar novamente?"},
        {"sem order_id", 201, R"({"qr_code":"x"})", {1}, false, "Erro de comunicação (201)\r\n\r\nDeseja tentar novamente?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->caixas.clear();
        fakes::RespostaCrua falha;
        falha.status = c.status;
        falha.corpo = c.corpo;
        shipay.falha("POST", "//order", falha);
        for (int r : c.respostas) caixas->respostas.push_back(r);
        auto http = novoHttp(0);
        const Mapa pedido = PROCESSACOMPRA(*http, "1", 10, "pix");
        // An empty map is how the caller learns that no order was created.
        EXPECT_EQ(pedido.empty(), !c.criado);
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].titulo, "Falha ao processar compra na Shipay");
        EXPECT_EQ(caixas->caixas[0].texto, c.texto);
    }
    caixasConferidas = true;
}

TEST_F(ClienteShipay, UrlPeloAmbienteFixadaNoPrimeiroUso) {
    // Only an exact "H" selects staging; lowercase, empty and unset all go to production. The
    // unset case must stay first, because each round leaves a value behind in the configuration.
    const struct {
        const char* ambiente;  // nullptr: not set
        bool homologacao;
    } casos[] = {{nullptr, false}, {"P", false}, {"H", true}, {"h", false}, {"", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ambiente ? c.ambiente : "(none)");
        shipay::detail::reinicia();
        if (c.ambiente) config::gravaPlano("SHIPAY", "Ambiente", c.ambiente);
        EXPECT_EQ(URL_SHIPAY(), c.homologacao ? homologacao.base() : shipay.base());
        // later changes wait for the next start
        config::gravaPlano("SHIPAY", "Ambiente", c.homologacao ? "P" : "H");
        EXPECT_EQ(URL_SHIPAY(), c.homologacao ? homologacao.base() : shipay.base());
    }
    // Without this reset the URL fixed by the last case would still be in use and the new address
    // would be ignored.
    shipay::detail::reinicia();
    instalacao::define("ShipayUrlProducao", "https://api.exemplo.test/v1");
    config::gravaPlano("SHIPAY", "Ambiente", "P");
    EXPECT_EQ(URL_SHIPAY(), "https://api.exemplo.test/v1/") << "the base always ends in /";
}

// An order id from the service or a stored row never changes the request's path.
TEST_F(ClienteShipay, IdDoPedidoCodificadoNoCaminho) {
    // Separators inside an id are escaped, so it stays a single path segment: "/" becomes %2F, "?"
    // %3F and "#" %23. The "ç" becomes %E7, its single Windows-1252 byte, not the two bytes of
    // UTF-8.
    const struct {
        const char* id;
        const char* caminho;
    } casos[] = {
        {"ord-1", "/order/ord-1"},
        {"a/../../wallets", "/order/a%2F..%2F..%2Fwallets"},
        {"x?y=1#z", "/order/x%3Fy%3D1%23z"},
        {"id com espaço", "/order/id%20com%20espa%E7o"},
    };
    QVIPHttp h("http://127.0.0.1:1/");
    for (const auto& c : casos) EXPECT_EQ(caminhoPedido(h, c.id), c.caminho) << c.id;
}

// A transfer that fails shows the client's text in Windows-1252; a peer that accepts and
// never answers holds the GUI thread no longer than the whole-transfer limit.
TEST_F(ClienteShipay, LoginSemServidorOuComServidorMudo) {
    fakes::ServidorMudo mudo;
    // A short limit, so the silent server's case ends quickly by timeout.
    instalacao::define("HttpTempoLimite", "1");
    const struct {
        std::string url;
        const char* erro;
    } casos[] = {{"http://127.0.0.1:1/", "Falha na conexão"}, {mudo.url() + "/", "Timeout atingido"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.erro);
        caixas->caixas.clear();
        instalacao::define("ShipayUrlProducao", c.url);
        // Has to follow the change of address, since the URL is fixed on first use.
        shipay::detail::reinicia();
        EXPECT_FALSE(EFETUAAUTENTICACAOSHIPAY());
        EXPECT_EQ(textosCaixas(), (std::vector<std::string>{std::string("Não foi possível autenticar o PDV na Shipay!\r\n") + c.erro}));
    }
    caixasConferidas = true;
}

// No key, secret or token reaches the day's trace or the transaction log.
TEST_F(ClienteShipay, CredenciaisForaDoTraceEDoLog) {
    shipay.chaves("ak-loja+1'", "sk+segredo'/=", "cli-001");
    ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY());
    // Taken before the renewal so that both generations of tokens can be searched for at the end.
    const std::string acesso1 = shipay.tokenAcesso(), renovacao1 = shipay.tokenRenovacao();
    passa(4000 * 1000LL);
    ASSERT_TRUE(AUTENTICACAOOK());  // a renewal with the refresh token
    const std::string acesso2 = shipay.tokenAcesso(), renovacao2 = shipay.tokenRenovacao();
    {
        // The inner block ends the trace and its client before the file is read below.
        TraceShipay t;
        auto http = novoHttp(t.handle());
        http->addHeader({"authorization", autenticacao().cAcesso});
        ASSERT_TRUE(http->get("/wallets"));
        EXPECT_FALSE(PROCESSACOMPRA(*http, "1", 10, "pix").empty());
    }
    const std::string t = trace();
    // These checks come first because an empty trace would pass all the absence checks below. The
    // masked header shows that the authorization line was logged without its value.
    EXPECT_NE(t.find("//pdvauth"), std::string::npos) << "the trace was written";
    EXPECT_NE(t.find("//refresh-token"), std::string::npos);
    EXPECT_NE(t.find("authorization: ********"), std::string::npos) << t;
    // The keys are searched by their plain leading part, so a leak is still found if the symbols
    // after it were written in another form.
    for (const std::string& segredo : {std::string("ak-loja"), std::string("sk+segredo"), std::string("cli-001"), acesso1,
                                       renovacao1, acesso2, renovacao2}) {
        EXPECT_EQ(t.find(segredo), std::string::npos) << segredo << " in the trace";
        EXPECT_EQ(logTransacoes().find(segredo), std::string::npos) << segredo << " in the log";
    }
}

}  // namespace
}  // namespace kel::teste
