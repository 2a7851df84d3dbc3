// The operator's keyboard for the real program in end-to-end tests: the program runs on Qt's
// VNC platform (QT_QPA_PLATFORM=vnc:port=N, headless like offscreen) and this client of the
// remote framebuffer protocol types keys into the window that has the focus, as the operator
// at the shop would. It asks for no picture, so the server sends nothing after its greeting.
//
//   const int porta = kel::teste::TecladoVnc::portaLivre();
//   ... start the program with QT_QPA_PLATFORM=vnc:port=<porta> ...
//   kel::teste::TecladoVnc teclado;
//   ASSERT_TRUE(teclado.conecta(porta, 10s));
//   teclado.tecla(kel::teste::TecladoVnc::Enter);
//
// Bounded: connecting gives up after its limit, and every read or write has a 5 s limit.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace kel::teste {

class TecladoVnc {
public:
    static constexpr std::uint32_t Enter = 0xff0d;  // X keysyms
    static constexpr std::uint32_t F11 = 0xffc8;

    TecladoVnc() = default;
    ~TecladoVnc() {
        if (fd_ >= 0) ::close(fd_);
    }
    TecladoVnc(const TecladoVnc&) = delete;
    TecladoVnc& operator=(const TecladoVnc&) = delete;

    // A loopback port nobody listens on now (the kernel's pick).
    static int portaLivre() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int porta = -1;
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            porta = ntohs(a.sin_port);
        if (s >= 0) ::close(s);
        return porta;
    }

    // Connects (trying again while the program is starting) and does the greeting: protocol
    // version, no security, a shared session. False when the limit passed first.
    bool conecta(int porta, std::chrono::milliseconds limite) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fim) {
            if (tenta(porta)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // A key pressed and released.
    bool tecla(std::uint32_t keysym) { return evento(keysym, true) && evento(keysym, false); }

private:
    bool tenta(int porta) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return false;
        timeval t{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(porta));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        char versao[12];
        if (!le(versao, sizeof versao) || std::memcmp(versao, "RFB 003.", 8) != 0) return false;
        if (!escreve("RFB 003.003\n", 12)) return false;
        unsigned char seguranca[4];
        if (!le(seguranca, 4) || seguranca[3] != 1) return false;  // 1: none
        const unsigned char compartilhada = 1;
        if (!escreve(&compartilhada, 1)) return false;
        unsigned char inicio[24];  // size, pixel format, name length
        if (!le(inicio, sizeof inicio)) return false;
        std::uint32_t n = 0;
        for (int i = 20; i < 24; ++i) n = (n << 8) | inicio[i];
        if (n > 4096) return false;
        std::string nome(n, '\0');
        return le(nome.data(), n);
    }
    bool evento(std::uint32_t keysym, bool desce) {
        const unsigned char m[8] = {4,
                                    static_cast<unsigned char>(desce ? 1 : 0),
                                    0,
                                    0,
                                    static_cast<unsigned char>(keysym >> 24),
                                    static_cast<unsigned char>(keysym >> 16),
                                    static_cast<unsigned char>(keysym >> 8),
                                    static_cast<unsigned char>(keysym)};
        return escreve(m, sizeof m);
    }
    bool le(void* p, std::size_t n) {
        auto* c = static_cast<char*>(p);
        while (n > 0) {
            const ssize_t r = ::recv(fd_, c, n, 0);
            if (r <= 0) return false;
            c += r;
            n -= static_cast<std::size_t>(r);
        }
        return true;
    }
    bool escreve(const void* p, std::size_t n) {
        const auto* c = static_cast<const char*>(p);
        while (n > 0) {
            const ssize_t r = ::send(fd_, c, n, MSG_NOSIGNAL);
            if (r <= 0) return false;
            c += r;
            n -= static_cast<std::size_t>(r);
        }
        return true;
    }

    int fd_ = -1;
};

}  // namespace kel::teste
