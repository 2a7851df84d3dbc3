// QVIPHttp against loopback servers: verbs and bodies, per-request headers, cookies,
// authentication, attachments, time limits, TLS and the trace file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "fakes/ServidorHttp.h"
#include "qvcurl/qvip/QVIPHttp.h"
#include "src/common/Instalacao.h"
#include "src/common/Relogio.h"
#include "support/TempDir.h"

namespace kel {
namespace {

constexpr long kCaInfo = 10065;

class Parametro : public QVIPUrlParameter {
public:
    Parametro(std::string nome, std::string valor) : nome_(std::move(nome)), valor_(std::move(valor)) {}
    FuncaoCodifica GETENCODEFUNCTION() const override { return codifica_; }
    void SETENCODEFUNCTION(FuncaoCodifica f) override { codifica_ = std::move(f); }
    std::string toString() const override { return nome_ + "=" + (codifica_ ? codifica_(valor_) : valor_); }

private:
    std::string nome_, valor_;
    FuncaoCodifica codifica_;
};

class Anexo : public QVIPAttachment {
public:
    Anexo(std::optional<std::string> nome, std::optional<std::string> dados, std::optional<std::string> arquivo = {},
          std::optional<std::string> tipo = {})
        : nome_(std::move(nome)), dados_(std::move(dados)), arquivo_(std::move(arquivo)), tipo_(std::move(tipo)) {}
    std::optional<std::string> name() const override { return nome_; }
    std::optional<std::string> data() const override { return dados_; }
    std::optional<long long> lenght() const override {
        return dados_ ? std::optional<long long>(static_cast<long long>(dados_->size())) : std::nullopt;
    }
    std::optional<std::string> filename() const override { return arquivo_; }
    std::optional<std::string> type() const override { return tipo_; }

private:
    std::optional<std::string> nome_, dados_, arquivo_, tipo_;
};

// Answers every request with 200 and a body naming the method.
void ecoa(fakes::ServidorHttp& srv) {
    srv.rota("*", ".*", [](const httplib::Request& rq, httplib::Response& rs) {
        rs.set_content("{\"metodo\":\"" + rq.method + "\"}", "application/json");
    });
}

TEST(Http, PortIsAppendedToTheBaseUrl) {
    EXPECT_EQ(QVIPHttp("http://127.0.0.1", 8443).getUrl(), "http://127.0.0.1:8443");
    EXPECT_EQ(QVIPHttp("http://127.0.0.1/api").getUrl(), "http://127.0.0.1/api");
}

struct CasoVerbo {
    std::string verbo;
    std::string corpo;
    bool corpoVai;  // does the body reach the server
};
void PrintTo(const CasoVerbo& c, std::ostream* os) { *os << c.verbo << " [" << c.corpo << "]"; }

class Verbos : public ::testing::TestWithParam<CasoVerbo> {};

TEST_P(Verbos, MethodHeadersAndBodyAsTheServerSeesThem) {
    const auto& c = GetParam();
    // A GET with a body leaves bytes that cpp-httplib does not read: one request a connection.
    fakes::ServidorHttp srv(fakes::ServidorHttp::Opcoes{.fechaConexao = true});
    ecoa(srv);
    QVIPHttp http(srv.url());
    http.addHeader({"Content-Type", "application/json"}).addHeader({"X-Pdv", 7});
    bool ok = false;
    if (c.verbo == "GET") ok = http.get("/recurso", c.corpo);
    if (c.verbo == "POST") ok = http.post("/recurso", c.corpo);
    if (c.verbo == "PUT") ok = http.put("/recurso", c.corpo);
    if (c.verbo == "PATCH") ok = http.patch("/recurso", c.corpo);
    if (c.verbo == "DELETE") ok = http.delete_("/recurso", c.corpo);
    ASSERT_TRUE(ok) << http.getErrorMessage();
    EXPECT_EQ(http.getResponse().getCode(), 200);
    EXPECT_EQ(http.getResponse().getData(), "{\"metodo\":\"" + c.verbo + "\"}");

    const auto r = srv.ultima();
    EXPECT_EQ(r.metodo, c.verbo);
    EXPECT_EQ(r.alvo, "/recurso");
    EXPECT_EQ(r.cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(r.cabecalho("X-Pdv"), "7");
    if (c.corpoVai) {
        EXPECT_EQ(r.cabecalho("Content-Length"), std::to_string(c.corpo.size()));
        if (c.verbo != "GET") {
            EXPECT_EQ(r.corpo, c.corpo);  // cpp-httplib reads no GET body
        }
    } else {
        EXPECT_FALSE(r.temCabecalho("Content-Length") && r.cabecalho("Content-Length") != "0");
        EXPECT_FALSE(r.temCabecalho("Transfer-Encoding"));
        EXPECT_EQ(r.corpo, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Tabela, Verbos,
                         ::testing::Values(CasoVerbo{"GET", "", false}, CasoVerbo{"GET", "   ", false},
                                           CasoVerbo{"GET", R"({"q":1})", true},
                                           CasoVerbo{"POST", R"({"valor":"12.50"})", true},
                                           CasoVerbo{"POST", "", true}, CasoVerbo{"PUT", R"({"a":"b"})", true},
                                           CasoVerbo{"PATCH", R"({ "status": "X" })", true},
                                           CasoVerbo{"DELETE", "", false},
                                           CasoVerbo{"DELETE", R"({"motivo":"x"})", true}),
                         [](const auto& info) { return info.param.verbo + std::to_string(info.index); });

TEST(Http, BodilessRequestAfterOneWithABodySendsNoBody) {
    fakes::ServidorHttp srv(fakes::ServidorHttp::Opcoes{.fechaConexao = true});
    ecoa(srv);
    QVIPHttp http(srv.url());
    // After each request that sent a body (plain, MIME or form), a GET and a DELETE without one.
    auto semCorpo = [&](const std::string& depoisDe) {
        ASSERT_TRUE(http.get("/g")) << depoisDe;
        auto r = srv.ultima();
        EXPECT_EQ(r.metodo, "GET") << depoisDe;
        EXPECT_FALSE(r.temCabecalho("Content-Length")) << depoisDe;
        EXPECT_FALSE(r.temCabecalho("Content-Type")) << depoisDe;
        ASSERT_TRUE(http.delete_("/d")) << depoisDe;
        r = srv.ultima();
        EXPECT_EQ(r.metodo, "DELETE") << depoisDe;
        EXPECT_FALSE(r.temCabecalho("Content-Length")) << depoisDe;
        EXPECT_EQ(r.corpo, "") << depoisDe;
    };
    ASSERT_TRUE(http.put("/p", R"({"valor":"1.00"})"));
    semCorpo("PUT");
    ASSERT_TRUE(http.post("/p", R"({"a":1})"));
    semCorpo("POST");
    ASSERT_TRUE(http.patch("/p", R"({"b":2})"));
    semCorpo("PATCH");
    http.addAttachment(std::make_shared<Anexo>("campo", "dados"));
    ASSERT_TRUE(http.post("/m", ""));
    semCorpo("MIME");
    http.setUtilizaFORMADD(true);
    ASSERT_TRUE(http.post("/f", ""));
    semCorpo("form");
}

TEST(Http, HeadersAreKeptOnlyUntilNewOnesAreAdded) {
    fakes::ServidorHttp srv;
    ecoa(srv);
    QVIPHttp http(srv.url());
    http.addHeader({"authorization", "Bearer t1"}).addHeader({"X-Um", "1"});
    ASSERT_TRUE(http.get("/1"));
    ASSERT_TRUE(http.get("/2"));  // no addHeader: the first request's list stays in force
    EXPECT_EQ(srv.ultima().cabecalho("X-Um"), "1");
    EXPECT_EQ(srv.ultima().cabecalho("Authorization"), "Bearer t1");
    http.addHeader({"X-Dois", "2"});
    ASSERT_TRUE(http.get("/3"));
    EXPECT_FALSE(srv.ultima().temCabecalho("X-Um"));
    EXPECT_EQ(srv.ultima().cabecalho("X-Dois"), "2");
}

TEST(Http, UrlParametersArePerRequestAndEncoded) {
    fakes::ServidorHttp srv;
    ecoa(srv);
    QVIPHttp http(srv.url());
    http.addUrlParameter(std::make_shared<Parametro>("cnpj", "12.345/0001"))
        .addUrlParameter(std::make_shared<Parametro>("nome", "a b&c"));
    ASSERT_TRUE(http.get("/busca"));
    EXPECT_EQ(srv.ultima().alvo, "/busca?cnpj=12.345%2F0001&nome=a%20b%26c");
    EXPECT_EQ(srv.ultima().parametro("nome"), "a b&c");
    ASSERT_TRUE(http.get("/busca"));
    EXPECT_EQ(srv.ultima().alvo, "/busca");
}

TEST(Http, ResponseHeadersStatusAndRedirectNotFollowed) {
    fakes::ServidorHttp srv;
    srv.rota("GET", "/velho", [](const httplib::Request&, httplib::Response& rs) {
        rs.set_header("Date", "Mon, 05 Feb 2024 10:00:00 GMT");
        rs.set_redirect("/novo", 302);
    });
    QVIPHttp http(srv.url());
    ASSERT_TRUE(http.get("/velho"));
    const auto& r = http.getResponse();
    EXPECT_EQ(r.getCode(), 302);
    EXPECT_FALSE(r.isSuccess());
    EXPECT_EQ(srv.total(), 1u);
    bool data = false, local = false;
    for (const auto& h : r.getHeaders()) {
        EXPECT_EQ(h.getName().find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(h.getValue().find_first_of("\r\n"), std::string::npos);
        EXPECT_NE(h.getName().rfind("HTTP/", 0), 0u);  // the status line is no header
        if (h.getName() == "Date") data = h.getValue() == " Mon, 05 Feb 2024 10:00:00 GMT";
        if (h.getName() == "Location") local = h.getValue() == " /novo";
    }
    EXPECT_TRUE(data);
    EXPECT_TRUE(local);
}

TEST(Http, FailedTransferKeepsTheLastResponse) {
    fakes::ServidorMudo mudo;
    fakes::ServidorHttp srv;
    srv.responde("GET", "/ok", 201, "criado");
    srv.rota("GET", "/corte", [](const httplib::Request&, httplib::Response& rs) {
        rs.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("0123456789", 10);
            return false;
        });
    });

    QVIPHttp nunca(mudo.url());
    nunca.setTimeoutConnection(1);
    EXPECT_FALSE(nunca.get("/"));
    EXPECT_EQ(nunca.getResponse().getCode(), 0);
    EXPECT_EQ(nunca.getResponse().getData(), "");

    QVIPHttp http(srv.url());
    ASSERT_TRUE(http.get("/ok"));
    EXPECT_TRUE(http.getResponse().isSuccess());
    EXPECT_FALSE(http.get("/corte"));  // the server closes mid-body
    EXPECT_EQ(http.getErrorCode(), 18);
    EXPECT_EQ(http.getErrorMessage(), "Erro desconhecido (18)");
    EXPECT_EQ(http.getResponse().getCode(), 201);
    EXPECT_EQ(http.getResponse().getData(), "criado");
    ASSERT_TRUE(http.get("/ok"));  // the object stays usable
    EXPECT_FALSE(http.hasError());
}

// A header text that would end its line (or be cut by libcurl) never reaches the server:
// the request is refused before any transfer, and the next one is clean.
TEST(Http, HeadersWithLineBreaksOrNulAreRefused) {
    fakes::ServidorHttp srv;
    ecoa(srv);
    const struct {
        const char* nome;
        QVIPHttpHeader cabecalho;
    } casos[] = {
        {"CR LF no valor", {"X-Pedido", "abc\r\nX-Injected: yes"}},
        {"LF no valor", {"X-Pedido", "abc\nX-Injected: yes"}},
        {"CR no valor", {"X-Pedido", "abc\rX-Injected: yes"}},
        {"NUL no valor", {"Authorization", std::string("Bearer a\0X-Injected: yes", 24)}},
        {"CR LF no nome", {"X-Injected: yes\r\nX-Pedido", "abc"}},
        {"NUL no nome", {std::string("X-Pe\0dido", 10), "abc"}},
        {"valor termina em LF", {"X-Pedido", "abc\n"}},
    };
    QVIPHttp http(srv.url());
    ASSERT_TRUE(http.get("/antes"));
    for (const auto& c : casos) {
        http.addHeader({"Content-Type", "application/json"}).addHeader(c.cabecalho);
        EXPECT_FALSE(http.post("/recurso", "{}")) << c.nome;
        EXPECT_EQ(http.getErrorCode(), QVIP_ERRO_CABECALHO) << c.nome;
        EXPECT_EQ(http.getErrorMessage(), "Cabe\x87" "alho HTTP inv\xA0" "lido: CR, LF ou NUL no nome ou no valor");
        EXPECT_EQ(http.getResponse().getData(), "{\"metodo\":\"GET\"}") << "the previous response stays";
    }
    EXPECT_EQ(srv.total(), 1u) << "nothing was sent";

    http.addHeader({"X-Pedido", "abc"});
    ASSERT_TRUE(http.post("/depois", "{}")) << http.getErrorMessage();
    const auto r = srv.ultima();
    EXPECT_EQ(r.cabecalho("X-Pedido"), "abc");
    EXPECT_FALSE(r.temCabecalho("X-Injected"));
    EXPECT_FALSE(r.temCabecalho("Content-Type") && r.cabecalho("Content-Type") == "application/json")
        << "the refused request's headers were dropped";
}

TEST(Http, EveryTransferHasAWholeTransferLimit) {
    // A peer that accepts and never answers: the installation's limit ends the request.
    instalacao::define("HttpTempoLimite", "1");
    fakes::ServidorMudo mudo;
    QVIPHttp http(mudo.url());
    EXPECT_EQ(http.getTimeoutConnection(), 0);
    EXPECT_FALSE(http.post("/order", "{}"));
    EXPECT_EQ(http.getErrorCode(), 28);
    EXPECT_EQ(http.getErrorMessage(), "Timeout atingido");
    instalacao::limpa();
}

TEST(Http, CookiesRoundTrip) {
    fakes::ServidorHttp srv;
    ecoa(srv);
    srv.rota("GET", "/login", [](const httplib::Request&, httplib::Response& rs) {
        rs.set_header("Set-Cookie", "sid=abc123; Path=/");
        rs.set_content("ok", "text/plain");
    });
    QVIPHttp http(srv.url());
    http.addCookie(QVIPHttpCookie().setHostname("127.0.0.1").setPath("/").setName("pdv").setValue("007"));
    ASSERT_TRUE(http.get("/login"));
    EXPECT_EQ(srv.ultima().cabecalho("Cookie"), "pdv=007");

    const auto& cookies = http.getResponse().getCookies();
    ASSERT_EQ(cookies.size(), 2u);
    const QVIPHttpCookie* sid = nullptr;
    for (const auto& c : cookies)
        if (c.getName() == "sid") sid = &c;
    ASSERT_NE(sid, nullptr);
    EXPECT_EQ(sid->getValue(), "abc123");
    EXPECT_EQ(sid->getHostname(), "127.0.0.1");
    EXPECT_EQ(sid->getPath(), "/");
    EXPECT_FALSE(sid->getIncludeSubdomains());
    EXPECT_FALSE(sid->getSecure());
    EXPECT_EQ(sid->getExpiresIn(), 0);

    ASSERT_TRUE(http.get("/depois"));  // both go out on the next request
    const std::string enviado = srv.ultima().cabecalho("Cookie");
    EXPECT_NE(enviado.find("pdv=007"), std::string::npos);
    EXPECT_NE(enviado.find("sid=abc123"), std::string::npos);
}

TEST(Http, BasicAndAnyAuthentication) {
    fakes::ServidorHttp srv;
    const std::string esperado = "Basic dXN1YXJpbzpzM2NyM3Q=";  // usuario:s3cr3t
    srv.rota("GET", ".*", [&](const httplib::Request& rq, httplib::Response& rs) {
        if (rq.get_header_value("Authorization") != esperado) {
            rs.status = 401;
            rs.set_header("WWW-Authenticate", "Basic realm=\"kel\"");
            return;
        }
        rs.set_content("ok", "text/plain");
    });

    QVIPHttp basica(srv.url());
    basica.setBasicAuth().setAuthCredentials("usuario", "s3cr3t");
    ASSERT_TRUE(basica.get("/b"));
    EXPECT_EQ(basica.getResponse().getCode(), 200);
    EXPECT_EQ(srv.total(), 1u);  // sent with the first request

    srv.limpaRequisicoes();
    QVIPHttp qualquer(srv.url());
    qualquer.setAnyAuth().setAuthCredentials("usuario", "s3cr3t");
    ASSERT_TRUE(qualquer.get("/a"));
    EXPECT_EQ(qualquer.getResponse().getCode(), 200);
    EXPECT_EQ(srv.total(), 2u);  // asked for the method first

    QVIPHttp errada(srv.url());
    errada.setBasicAuth().setAuthCredentials("usuario", "errada");
    ASSERT_TRUE(errada.get("/b"));
    EXPECT_TRUE(errada.getResponse().isUnauthorized());
}

TEST(Http, MimeAndFormPosts) {
    fakes::ServidorHttp srv;
    ecoa(srv);
    const std::string binario("\x89PNG\0\x01", 6);
    for (bool form : {false, true}) {
        QVIPHttp http(srv.url());
        http.setUtilizaFORMADD(form);
        http.addAttachment(std::make_shared<Anexo>("descricao", "texto simples"))
            .addAttachment(std::make_shared<Anexo>("logo", binario, "logo.png", "image/png"));
        ASSERT_TRUE(http.post("/upload", "ignorado")) << form;
        const auto r = srv.ultima();
        EXPECT_EQ(r.metodo, "POST");
        EXPECT_NE(r.cabecalho("Content-Type").rfind("multipart/form-data", 0), std::string::npos) << form;
        ASSERT_EQ(r.partes.size(), 2u) << form;
        const auto* d = r.parte("descricao");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->conteudo, "texto simples");
        EXPECT_EQ(d->arquivo, "");
        const auto* l = r.parte("logo");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->conteudo, binario) << form;
        EXPECT_EQ(l->arquivo, "logo.png");
        if (!form) {
            EXPECT_EQ(l->tipo, "image/png");  // the form mode passes no type
        }

        // Attachments stay for the next request: a PUT goes multipart as well.
        ASSERT_TRUE(http.put("/upload", ""));
        EXPECT_EQ(srv.ultima().metodo, "PUT");
        EXPECT_EQ(srv.ultima().partes.size(), 2u);
        http.clearAttachments();
        ASSERT_TRUE(http.post("/upload", "{}"));
        EXPECT_TRUE(srv.ultima().partes.empty());
        EXPECT_EQ(srv.ultima().corpo, "{}");
    }
}

TEST(Http, TlsPeersAreVerified) {
    fakes::ServidorHttp srv(fakes::ServidorHttp::Opcoes{.tls = true});
    srv.responde("GET", "/seguro", 200, "ok");

    QVIPHttp semConfianca(srv.url());
    EXPECT_FALSE(semConfianca.get("/seguro"));
    EXPECT_EQ(semConfianca.getErrorCode(), 60);  // peer certificate cannot be authenticated
    EXPECT_EQ(srv.total(), 0u);

    QVIPHttp confiando(srv.url());
    confiando.setOption(kCaInfo, srv.arquivoCertificado());
    ASSERT_TRUE(confiando.get("/seguro")) << confiando.getErrorMessage();
    EXPECT_EQ(confiando.getResponse().getData(), "ok");
}

TEST(Http, UnusableObjectRefusesEveryVerb) {
    QVIPHttp http("http://127.0.0.1:1");
    http.end();
    EXPECT_FALSE(http.get("/"));
    EXPECT_FALSE(http.post("/", "{}"));
    EXPECT_FALSE(http.delete_("/"));
}

class Trace : public ::testing::Test {
protected:
    void SetUp() override {
        relogio::setAgora([] { return DataHora{Data{2024, 2, 4}, 10, 30, 0, 0}; });
        fd = ::open((dir / "HTTP_Teste.log").c_str(), O_CREAT | O_WRONLY | O_APPEND, 0600);
        ASSERT_GT(fd, 0);
    }
    void TearDown() override {
        ::close(fd);
        relogio::setAgora({});
    }
    std::string arquivo() { return teste::le(dir / "HTTP_Teste.log"); }

    teste::TempDir dir;
    int fd = -1;
};

TEST_F(Trace, RecordsHeadersWithoutCredentialsCookiesOrBodies) {
    fakes::ServidorHttp srv;
    srv.rota("POST", ".*", [](const httplib::Request&, httplib::Response& rs) {
        rs.set_header("Set-Cookie", "sessao=cookie-do-servidor; Path=/");
        rs.set_content(R"({"access_token":"token-da-resposta"})", "application/json");
    });
    QVIPHttp http(srv.url());
    http.setHandleFileDebug(fd);
    http.setBasicAuth().setAuthCredentials("login-secreto", "senha-secreta");
    http.addCookie(QVIPHttpCookie().setHostname("127.0.0.1").setPath("/").setName("c").setValue("cookie-do-pdv"));
    http.addHeader({"Content-Type", "application/json"});
    ASSERT_TRUE(http.post("/pdvauth", R"({"secret_key":"chave-do-corpo"})"));
    http.addHeader({"authorization", "Bearer token-do-cabecalho"});
    ASSERT_TRUE(http.post("/pdvauth", "{}"));

    const std::string t = arquivo();
    EXPECT_EQ(t.rfind("20240204 10:30:00   ", 0), 0u);
    EXPECT_NE(t.find("POST /pdvauth HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(t.find("Authorization: ********\r\n"), std::string::npos);
    EXPECT_NE(t.find("authorization: ********\r\n"), std::string::npos);
    EXPECT_NE(t.find("Content-Type: application/json\r\n"), std::string::npos);
    for (const char* segredo : {"bG9naW4tc2VjcmV0bzpzZW5oYS1zZWNyZXRh", "login-secreto", "senha-secreta",
                                "token-do-cabecalho", "cookie-do-pdv", "cookie-do-servidor", "chave-do-corpo",
                                "token-da-resposta"})
        EXPECT_EQ(t.find(segredo), std::string::npos) << segredo;
}

TEST_F(Trace, StaysOnOnceSwitchedOnAndAppendsAtTheEnd) {
    teste::escreve(dir / "HTTP_Teste.log", "anterior\n");
    fakes::ServidorHttp srv;
    ecoa(srv);
    QVIPHttp http(srv.url());
    ASSERT_TRUE(http.get("/sem-trace"));
    http.setHandleFileDebug(fd);
    ASSERT_TRUE(http.get("/com-trace"));
    ASSERT_TRUE(http.get("/de-novo"));
    const std::string t = arquivo();
    EXPECT_EQ(t.rfind("anterior\n20240204 10:30:00   ", 0), 0u);
    EXPECT_EQ(t.find("/sem-trace"), std::string::npos);
    EXPECT_NE(t.find("GET /com-trace"), std::string::npos);
    EXPECT_NE(t.find("GET /de-novo"), std::string::npos);
    EXPECT_EQ(t.find("{\"metodo\""), std::string::npos);  // no body bytes
}

TEST(MascaraTrace, ReplacesEveryCredential) {
    const std::pair<std::string, std::string> casos[] = {
        {"Authorization: Basic dTpw\r\n", "Authorization: ********\r\n"},
        {"POST / HTTP/1.1\r\nHost: h\r\nauthorization: Bearer abc\r\nAccept: */*\r\n\r\n",
         "POST / HTTP/1.1\r\nHost: h\r\nauthorization: ********\r\nAccept: */*\r\n\r\n"},
        {"Proxy-Authorization: Basic eDp5\r\n", "Proxy-Authorization: ********\r\n"},
        {"Cookie: a=1; b=2\r\n", "Cookie: ********\r\n"},
        {"Set-Cookie: sid=abc; Path=/\r\n", "Set-Cookie: ********\r\n"},
        {"h2h3 [authorization: Bearer abc]\n", "h2h3 [authorization: ********]\n"},
        {"[HTTP/2] [1] [cookie: a=1]\n", "[HTTP/2] [1] [cookie: ********]\n"},
        {"Server auth using Basic with user 'login'\n", "Server auth using Basic with user '********'\n"},
        {"Proxy auth using Basic with user 'px'\n", "Proxy auth using Basic with user '********'\n"},
        {"Added cookie sid=\"abc\" for domain 127.0.0.1, path /, expire 0\n",
         "Added cookie sid=\"********\" for domain 127.0.0.1, path /, expire 0\n"},
        {"Replaced cookie pdv=\"007\" for domain h, path /, expire 0\n",
         "Replaced cookie pdv=\"********\" for domain h, path /, expire 0\n"},
        {"Content-Type: application/json\r\n", "Content-Type: application/json\r\n"},
        {"X-Authorization-Hint: nada\r\n", "X-Authorization-Hint: nada\r\n"},
        {"Connected to 127.0.0.1 (127.0.0.1) port 80 (#0)\n", "Connected to 127.0.0.1 (127.0.0.1) port 80 (#0)\n"},
    };
    for (const auto& [entrada, saida] : casos) EXPECT_EQ(detail::mascaraTrace(entrada), saida) << entrada;
}

}  // namespace
}  // namespace kel
