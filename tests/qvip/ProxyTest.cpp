// The development proxy file of the current folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "fakes/ServidorHttp.h"
#include "qvcurl/qvip/QVIPHttp.h"
#include "support/TempDir.h"

namespace kel {
namespace {

class Proxy : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[PATH_MAX];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        anterior = buf;
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        destino.responde("GET", ".*", 200, "direto", "text/plain");
        // The proxy sees the absolute-form target and answers for the destination.
        proxy.responde("*", ".*", 200, "via proxy", "text/plain");
    }
    void TearDown() override { ASSERT_EQ(chdir(anterior.c_str()), 0); }
    void arquivo(const std::string& json) { teste::escreve(dir / "proxy-desenvolvimento.json", json); }
    std::string completo(const std::string& porta) {
        return R"({"host":"127.0.0.1","port":)" + porta + R"(,"username":"dev","password":"senha-do-proxy","x":1})";
    }

    teste::TempDir dir;
    std::string anterior;
    fakes::ServidorHttp destino;
    fakes::ServidorHttp proxy;
};

TEST_F(Proxy, AppliedWhenAllFourKeysArePresent) {
    for (const std::string& porta : {std::to_string(proxy.porta()), "\"" + std::to_string(proxy.porta()) + "\""}) {
        arquivo(completo(porta));
        proxy.limpaRequisicoes();
        QVIPHttp http(destino.url());
        ASSERT_TRUE(http.get("/recurso")) << http.getErrorMessage();
        EXPECT_EQ(http.getResponse().getData(), "via proxy") << porta;
        ASSERT_EQ(proxy.total(), 1u);
        EXPECT_EQ(proxy.ultima().alvo, destino.url() + "/recurso");
        EXPECT_EQ(proxy.ultima().cabecalho("Proxy-Authorization"), "Basic ZGV2OnNlbmhhLWRvLXByb3h5");  // dev:senha-do-proxy
    }
    EXPECT_EQ(destino.total(), 0u);
    const std::string trace = teste::le(dir / "trace.log");
    EXPECT_NE(trace.find("127.0.0.1:" + std::to_string(proxy.porta())), std::string::npos);
    EXPECT_NE(trace.find("dev"), std::string::npos);
    EXPECT_EQ(trace.find("senha-do-proxy"), std::string::npos);
}

TEST_F(Proxy, IgnoredWhenAbsentIncompleteOrNotAnObject) {
    const std::string p = std::to_string(proxy.porta());
    const std::string casos[] = {
        "",  // no file
        R"({"host":"127.0.0.1","port":)" + p + R"(,"username":"dev"})",
        R"({"host":"127.0.0.1","port":"porta","username":"dev","password":"x"})",
        R"({"host":"127.0.0.1","port":)" + p + R"(,"username":"dev","password":null})",
        R"(["127.0.0.1",)" + p + "]",
        "{host: 127.0.0.1",
    };
    for (const auto& c : casos) {
        std::remove((dir / "proxy-desenvolvimento.json").c_str());
        if (!c.empty()) arquivo(c);
        QVIPHttp http(destino.url());
        ASSERT_TRUE(http.get("/")) << c;
        EXPECT_EQ(http.getResponse().getData(), "direto") << c;
    }
    EXPECT_EQ(proxy.total(), 0u);
    EXPECT_FALSE(teste::existe(dir / "trace.log"));
}

TEST_F(Proxy, PasswordNeverReachesTheHttpTrace) {
    arquivo(completo(std::to_string(proxy.porta())));
    const int fd = ::open((dir / "HTTP_Teste.log").c_str(), O_CREAT | O_WRONLY | O_APPEND, 0600);
    ASSERT_GT(fd, 0);
    {
        QVIPHttp http(destino.url());
        http.setHandleFileDebug(fd);
        ASSERT_TRUE(http.get("/"));
    }
    ::close(fd);
    const std::string t = teste::le(dir / "HTTP_Teste.log");
    EXPECT_NE(t.find("Proxy-Authorization: ********"), std::string::npos);
    EXPECT_EQ(t.find("ZGV2OnNlbmhhLWRvLXByb3h5"), std::string::npos);
    EXPECT_EQ(t.find("senha-do-proxy"), std::string::npos);
    EXPECT_EQ(t.find("'dev'"), std::string::npos);
}

}  // namespace
}  // namespace kel
