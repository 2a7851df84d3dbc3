// The MariaDB server of the tests, from the KEL_MYSQL_* variables that scripts/test (through
// scripts/mariadb) exports. Without them the server tests skip; with them, a server that
// cannot be reached fails the tests.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kel::teste {

struct Servidor {
    std::string host, user, password, database;
    int port = 0;
};

inline std::optional<Servidor> servidorDeTeste() {
    const char* host = std::getenv("KEL_MYSQL_HOST");
    if (!host || !*host) return std::nullopt;
    auto v = [](const char* n) {
        const char* s = std::getenv(n);
        return std::string(s ? s : "");
    };
    return Servidor{host, v("KEL_MYSQL_USER"), v("KEL_MYSQL_PASSWORD"), v("KEL_MYSQL_DB"),
                    std::atoi(v("KEL_MYSQL_PORT").c_str())};
}

#define KEL_REQUIRE_SERVER(var)                                                                          \
    auto var##_opt = ::kel::teste::servidorDeTeste();                                                    \
    if (!var##_opt) GTEST_SKIP() << "KEL_MYSQL_HOST is not set: run through scripts/test for a server"; \
    const ::kel::teste::Servidor& var = *var##_opt

// A loopback port with nothing listening on it.
inline int portaFechada() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

}  // namespace kel::teste
