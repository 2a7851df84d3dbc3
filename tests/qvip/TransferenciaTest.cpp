// The transfer object QVIP: errors and their messages, trimming of the body, lists.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "fakes/ServidorHttp.h"
#include "qvcurl/qvip/QVIP.h"

namespace kel {
namespace {

constexpr long kTimeout = 13;
constexpr long kUrl = 10002;
constexpr long kHttpHeader = 10023;

// A loopback port that nobody listens on.
int portaFechada() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

struct CasoErro {
    long codigo;
    std::string mensagem;  // code page 860 bytes
};
void PrintTo(const CasoErro& c, std::ostream* os) { *os << c.codigo; }

class MensagemDeErro : public ::testing::TestWithParam<CasoErro> {};

TEST_P(MensagemDeErro, ComesFromTheTable) {
    QVIP t;
    t.setErrorCode(GetParam().codigo);
    EXPECT_EQ(t.getErrorMessage(), GetParam().mensagem);
}

INSTANTIATE_TEST_SUITE_P(Tabela, MensagemDeErro,
                         ::testing::Values(CasoErro{-1, "Erro de inicializa\x87\x84o"},
                                           CasoErro{-2,
                                                    "Erro de abertura da LIB. Verifique a existencia do arquivo "
                                                    "(libcurl.so.4)"},
                                           CasoErro{1, "Protocolo n\x84o suportado"},
                                           CasoErro{2, "Falha na inicializa\x87\x84o"},
                                           CasoErro{3, "Formato da URL desconhecido"},
                                           CasoErro{7, "Falha na conex\x84o"}, CasoErro{9, "Acesso remoto negado"},
                                           CasoErro{28, "Timeout atingido"},
                                           CasoErro{48, "Op\x87\x84o desconhecida"},
                                           CasoErro{0, "Erro desconhecido (0)"},
                                           CasoErro{6, "Erro desconhecido (6)"},
                                           CasoErro{18, "Erro desconhecido (18)"}));

TEST(Transferencia, TimeOutThenTheNextTransferIsAttempted) {
    fakes::ServidorMudo mudo;
    fakes::ServidorHttp srv;
    srv.responde("GET", "/ok", 200, "ok");

    QVIP t;
    ASSERT_FALSE(t.hasError());
    t.setOption(kTimeout, 1);
    t.setOption(kUrl, mudo.url() + "/");
    EXPECT_FALSE(t.perform());
    EXPECT_EQ(t.getErrorCode(), 28);
    EXPECT_EQ(t.getErrorMessage(), "Timeout atingido");

    t.setOption(kUrl, srv.url() + "/ok");
    EXPECT_TRUE(t.perform());
    EXPECT_FALSE(t.hasError());
    EXPECT_EQ(t.getPerformData(), "ok");
}

TEST(Transferencia, RefusedConnection) {
    QVIP t;
    t.setOption(kUrl, "http://127.0.0.1:" + std::to_string(portaFechada()) + "/");
    EXPECT_FALSE(t.perform());
    EXPECT_EQ(t.getErrorCode(), 7);
    EXPECT_EQ(t.getErrorMessage(), "Falha na conex\x84o");
}

TEST(Transferencia, HttpErrorStatusIsNoTransferError) {
    fakes::ServidorHttp srv;
    srv.responde("GET", "/x", 500, "falhou");
    QVIP t;
    t.setOption(kUrl, srv.url() + "/x");
    EXPECT_TRUE(t.perform());
    EXPECT_FALSE(t.hasError());
}

TEST(Transferencia, BodyIsTrimmedOnTheLeftOfAllBlanksAndOnTheRightOfSpaces) {
    struct Caso {
        std::string recebido, guardado;
    };
    const Caso casos[] = {{"  x\n", "x\n"}, {"x   ", "x"}, {"\t\r\nx", "x"}, {" \r\n ", ""}, {"a b\t ", "a b\t"}};
    fakes::ServidorHttp srv;
    QVIP t;
    for (const auto& c : casos) {
        srv.responde("GET", "/t", 200, c.recebido, "text/plain");
        t.setOption(kUrl, srv.url() + "/t");
        ASSERT_TRUE(t.perform());
        EXPECT_EQ(t.getPerformData(), c.guardado) << "[" << c.recebido << "]";
    }
}

TEST(Transferencia, EmptyNewListLeavesTheEarlierListInForce) {
    fakes::ServidorHttp srv;
    srv.responde("GET", "/h", 200, "ok");
    QVIP t;
    t.setOption(kUrl, srv.url() + "/h");
    t.newList().addList("X-Um: 1").addList("X-Dois: 2").addConnectionList(kHttpHeader);
    ASSERT_TRUE(t.perform());
    t.newList().addConnectionList(kHttpHeader);
    ASSERT_TRUE(t.perform());
    EXPECT_EQ(srv.ultima().cabecalho("X-Um"), "1");
    EXPECT_EQ(srv.ultima().cabecalho("X-Dois"), "2");
    t.newList().addList("X-Tres: 3").addConnectionList(kHttpHeader);
    ASSERT_TRUE(t.perform());
    EXPECT_FALSE(srv.ultima().temCabecalho("X-Um"));
    EXPECT_EQ(srv.ultima().cabecalho("X-Tres"), "3");
}

TEST(Transferencia, EndReleasesOnceAndForgetsTheHandle) {
    QVIP t;
    t.newList().addList("X: 1");
    EXPECT_NE(t.getPonteiro(), 0u);
    t.end();
    EXPECT_EQ(t.getPonteiro(), 0u);
    t.end();
    EXPECT_EQ(t.getPonteiro(), 0u);
}

TEST(Transferencia, EncodeAndDecode) {
    QVIP t;
    EXPECT_EQ(t.encodeString("client id+/="), "client%20id%2B%2F%3D");
    EXPECT_EQ(t.decodeString("client%20id%2B%2F%3D"), "client id+/=");
}

TEST(Datas, EnglishMonthAbbreviation) {
    const std::pair<int, const char*> casos[] = {{1, "Jan"}, {2, "Feb"}, {11, "Nov"}, {12, "Dec"}, {0, "Dec"}, {13, "Dec"}};
    for (const auto& [n, nome] : casos) {
        std::string mes = "x";
        RETORNAMESABREVIADOINGLES(mes, n);
        EXPECT_EQ(mes, nome) << n;
    }
}

TEST(Datas, DateToTimestamp) {
    QVIP t;
    EXPECT_EQ(DATETOTIMESTAMP(Data{2024, 2, 4}, std::string("10:30:00"), &t), 1707042600);
    EXPECT_EQ(DATETOTIMESTAMP(Data{2024, 12, 31}, std::string("23:59:59")), 1735689599);
    EXPECT_EQ(t.getTimeStamp("qualquer coisa"), -1);
}

TEST(Comando, OutputIsTrimmedAndRunsWithoutAShell) {
    EXPECT_EQ(EXECUTACOMANDO("echo  um   dois "), "um dois");
    // No shell: the semicolon is an argument of echo, not a second command.
    EXPECT_EQ(EXECUTACOMANDO("echo a ; echo b"), "a ; echo b");
    EXPECT_EQ(EXECUTACOMANDO("programa-que-nao-existe-kel"), "");
    EXPECT_EQ(EXECUTACOMANDO("head -c 20000 /dev/zero").size(), 15000u);
}

}  // namespace
}  // namespace kel
