// The ICMP echo test of a host: only this machine's loopback address is ever sent to.
#include <gtest/gtest.h>

#include "platform/win/Eco.h"
#include "src/common/UtilSistema.h"

namespace kel::teste {
namespace {

TEST(Eco, EnderecoQueNaoEIpv4PontuadoNaoEnviaNada) {
    const char* const casos[] = {"256.1.1.1",  "127.0.0.256", "1.2.3",      "1.2.3.4.5",       "",
                                 "abc",        " 127.0.0.1",  "127.0.0.1 ", "127.1",           "0x7f.0.0.1",
                                 "127.0.0.-1", "::1",         "localhost",  "255.255.255.255", "1.2.3.4\n"};
    for (const char* c : casos) {
        EXPECT_EQ(win::ecoIcmp(c, 1000), win::ECO_ENDERECO_INVALIDO) << c;
        EXPECT_FALSE(PING(c)) << c;
    }
}

TEST(Eco, LoopbackResponde) {
    const int r = win::ecoIcmp("127.0.0.1", 1000);
    if (r == win::ECO_SEM_SOCKET) GTEST_SKIP() << "no ICMP socket may be opened here (ping_group_range, CAP_NET_RAW)";
    EXPECT_EQ(r, win::ECO_RESPONDIDO);
    EXPECT_TRUE(PING("127.0.0.1"));
}

}  // namespace
}  // namespace kel::teste
