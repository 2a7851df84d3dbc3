// The libcurl binding against a loopback server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/ServidorHttp.h"
#include "qvcurl/qvip/QVCurl.h"

namespace kel {
namespace {

constexpr long kUrl = 10002;
constexpr long kHttpHeader = 10023;
constexpr long kPostFields = 10015;
constexpr long kPostFieldSizeLarge = 30120;  // an off_t option
constexpr long kCustomRequest = 10036;
constexpr long kTimeout = 13;

class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QVCURL_LIBJACARREGADA()) {
            ASSERT_TRUE(QVCURL_OPENLIBRARY_OLD());
        }
        easy = CURL_EASY_INIT_OLD();
        ASSERT_NE(easy, 0u);
        CURL_EASY_SETOPT_OLD(easy, kTimeout, 10);
    }
    void TearDown() override {
        CURL_EASY_CLEANUP_OLD(easy);
        CURL_SLIST_FREE_ALL_OLD(lista);
    }
    long executa(const std::string& caminho, std::string* corpo = nullptr, std::vector<std::string>* cabecalhos = nullptr,
                 const FuncaoTrace& trace = {}) {
        CURL_EASY_SETOPT_OLD(easy, kUrl, srv.url() + caminho);
        return CURL_EASY_PERFORM_OLD(easy, trace, [&](const std::string& c, const std::vector<std::string>& h) {
            if (corpo) *corpo = c;
            if (cabecalhos) *cabecalhos = h;
        });
    }

    fakes::ServidorHttp srv;
    HandleCurl easy = 0;
    HandleCurl lista = 0;
};

TEST_F(Binding, BodyWithZeroBytesArrivesWhole) {
    const std::string binario("a\0b\0\0c", 6);
    srv.responde("GET", "/bin", 200, binario, "application/octet-stream");
    std::string corpo;
    std::vector<std::string> cabecalhos;
    EXPECT_EQ(executa("/bin", &corpo, &cabecalhos), 0);
    EXPECT_EQ(corpo, binario);
    ASSERT_FALSE(cabecalhos.empty());
    EXPECT_EQ(cabecalhos.front().rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(cabecalhos.back(), "\r\n");  // the closing empty line is a chunk too
}

TEST_F(Binding, FailedTransferStillHandsOverWhatArrived) {
    // Declares 100 bytes, sends 10 and drops the connection.
    srv.rota("GET", "/corte", [](const httplib::Request&, httplib::Response& rs) {
        rs.set_header("X-Antes", "sim");
        rs.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("0123456789", 10);
            return false;
        });
    });
    std::string corpo;
    std::vector<std::string> cabecalhos;
    EXPECT_EQ(executa("/corte", &corpo, &cabecalhos), 18);  // partial file
    EXPECT_EQ(corpo, "0123456789");
    bool viu = false;
    for (const auto& h : cabecalhos) viu = viu || h == "X-Antes: sim\r\n";
    EXPECT_TRUE(viu);
}

TEST_F(Binding, TraceOfOnePerformDoesNotStayForTheNext) {
    srv.responde("GET", "/x", 200, "ok");
    std::vector<std::string> textos;
    FuncaoTrace trace = [&](const std::string& t) { textos.push_back(t); };
    EXPECT_EQ(executa("/x", nullptr, nullptr, trace), 0);
    EXPECT_FALSE(textos.empty());
    bool viuPedido = false;
    for (const auto& t : textos) viuPedido = viuPedido || t.rfind("GET /x HTTP/1.1\r\n", 0) == 0;
    EXPECT_TRUE(viuPedido);

    textos.clear();
    EXPECT_EQ(executa("/x"), 0);
    EXPECT_TRUE(textos.empty());
}

TEST_F(Binding, OptionWithoutValueIsLeftAsItWas) {
    srv.responde("GET", "/h", 200, "ok");
    lista = CURL_SLIST_APPEND_OLD(0, "X-Lista: primeira");
    EXPECT_EQ(CURL_EASY_SETOPT_OLD(easy, kHttpHeader, reinterpret_cast<void*>(lista)), 0);
    EXPECT_EQ(CURL_EASY_SETOPT_OLD(easy, kHttpHeader, ValorCurl{}), -1);
    EXPECT_EQ(executa("/h"), 0);
    EXPECT_EQ(srv.ultima().cabecalho("X-Lista"), "primeira");
}

TEST_F(Binding, NumbersReachOffTOptionsAsOffT) {
    srv.rota("POST", "/p", [](const httplib::Request&, httplib::Response& rs) { rs.set_content("ok", "text/plain"); });
    static const char dados[] = "abcdef";
    CURL_EASY_SETOPT_OLD(easy, kPostFields, dados);
    EXPECT_EQ(CURL_EASY_SETOPT_OLD(easy, kPostFieldSizeLarge, 3), 0);
    EXPECT_EQ(executa("/p"), 0);
    EXPECT_EQ(srv.ultima().corpo, "abc");
}

TEST_F(Binding, InformationByKind) {
    srv.responde("GET", "/i", 201, "ok");
    ASSERT_EQ(executa("/i"), 0);

    InfoCurl codigo;
    EXPECT_EQ(CURL_EASY_GETINFO_OLD(easy, 0x200002, codigo), 0);
    EXPECT_EQ(std::get<long>(codigo), 201);

    InfoCurl url;  // CURLINFO_EFFECTIVE_URL
    EXPECT_EQ(CURL_EASY_GETINFO_OLD(easy, 0x100001, url), 0);
    EXPECT_EQ(std::get<std::string>(url), srv.url() + "/i");

    InfoCurl cookies;  // no cookie engine: an empty list
    EXPECT_EQ(CURL_EASY_GETINFO_OLD(easy, 0x40001C, cookies), 0);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(cookies));
    EXPECT_TRUE(std::get<std::vector<std::string>>(cookies).empty());

    InfoCurl nada;
    EXPECT_FALSE(CURL_EASY_GETINFO_OLD(easy, 0x700001, nada).has_value());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(nada));
    // Pointer information that is not a list (the certificate chain) is not read as one.
    EXPECT_FALSE(CURL_EASY_GETINFO_OLD(easy, 0x400022, nada).has_value());
}

TEST_F(Binding, EscapeAndUnescape) {
    EXPECT_EQ(CURL_EASY_ESCAPE_OLD(easy, "a b&c=d/é"), "a%20b%26c%3Dd%2F%E9");
    EXPECT_EQ(CURL_EASY_ESCAPE_OLD(easy, std::string("a\0b", 3), 3), "a%00b");
    EXPECT_EQ(CURL_EASY_ESCAPE_OLD(easy, "abcdef", 3), "abc");
    long n = 0;
    EXPECT_EQ(CURL_EASY_UNESCAPE_OLD(easy, "a%20b%26c", 0, &n), "a b&c");
    EXPECT_EQ(n, 5);
    // The decoded text ends at its first zero byte; the length says what libcurl decoded.
    EXPECT_EQ(CURL_EASY_UNESCAPE_OLD(easy, "a%00b", 0, &n), "a");
    EXPECT_EQ(n, 3);
}

TEST_F(Binding, DateText) {
    EXPECT_EQ(CURL_GETDATE_OLD("2024 Feb 4 10:30:00"), 1707042600);
    EXPECT_EQ(CURL_GETDATE_OLD("Sun, 04 Feb 2024 10:30:00 GMT"), 1707042600);
    EXPECT_EQ(CURL_GETDATE_OLD("não é data"), -1);
}

TEST(LeituraMail, CopiesEachTextInPiecesNeverBeyondTheRoom) {
    const std::vector<std::string> linhas = {"From: a\r\n", "", "Subject: teste\r\n", "\r\ncorpo\r\n"};
    std::string todas;
    for (const auto& l : linhas) todas += l;
    for (std::size_t espaco : {std::size_t{1}, std::size_t{5}, std::size_t{1000}}) {
        detail::LeituraMail estado;
        estado.linhas = &linhas;
        std::string lido;
        std::vector<char> buf(espaco + 1, '#');
        for (int voltas = 0; voltas < 1000; ++voltas) {
            const std::size_t n = detail::leMail(buf.data(), espaco, estado);
            ASSERT_LE(n, espaco);
            EXPECT_EQ(buf[espaco], '#');
            if (n == 0) break;
            lido.append(buf.data(), n);
        }
        EXPECT_EQ(lido, todas) << "room " << espaco;
    }
    detail::LeituraMail semEspaco;
    semEspaco.linhas = &linhas;
    char c;
    EXPECT_EQ(detail::leMail(&c, 0, semEspaco), 0u);
}

}  // namespace
}  // namespace kel
