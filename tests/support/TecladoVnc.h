// The operator's keyboard for the real program in end-to-end tests: the program runs on Qt's
// VNC platform (`QT_QPA_PLATFORM` set to plataformaVnc()) and this client, a minimal
// RFB one, presses keys on it as a person at the screen would. The key goes to the window in
// front (a message box: Enter presses its default button).
//
//   const int porta = kel::teste::portaLivre();
//   ... start the program with QT_QPA_PLATFORM=plataformaVnc(porta) ...
//   kel::teste::TecladoVnc teclado(porta);             // connects (bounded), handshakes
//   teclado.tecla(kel::teste::TecladoVnc::kEnter);
//
// Only the loopback address is used. Thread: one object per thread. Failure: ok() false when
// it could not connect or the handshake failed; tecla() false once the connection broke.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kel::teste {

// A TCP port of the loopback address that nobody holds now.
inline int portaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

// The Qt platform for a program started now: VNC on `porta`.
inline std::string plataformaVnc(int porta) { return "vnc:size=1024x768:port=" + std::to_string(porta); }

class TecladoVnc {
public:
    static constexpr std::uint32_t kEnter = 0xff0d;  // the X keysym of Return

    explicit TecladoVnc(int porta, std::chrono::milliseconds limite = std::chrono::seconds(10)) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (fd_ < 0 && std::chrono::steady_clock::now() < fim) {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(porta));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                fd_ = s;
            } else {
                ::close(s);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        if (fd_ >= 0 && !aperta()) fecha();
    }
    ~TecladoVnc() { fecha(); }
    TecladoVnc(const TecladoVnc&) = delete;
    TecladoVnc& operator=(const TecladoVnc&) = delete;

    bool ok() const { return fd_ >= 0; }

    // Presses and releases the key.
    bool tecla(std::uint32_t keysym) {
        for (std::uint8_t baixo : {std::uint8_t{1}, std::uint8_t{0}}) {
            const std::uint8_t m[8] = {4,
                                       baixo,
                                       0,
                                       0,
                                       static_cast<std::uint8_t>(keysym >> 24),
                                       static_cast<std::uint8_t>(keysym >> 16),
                                       static_cast<std::uint8_t>(keysym >> 8),
                                       static_cast<std::uint8_t>(keysym)};
            if (!envia(m, sizeof m)) return false;
        }
        descarta();
        return true;
    }

private:
    // The handshake: version, no security, a shared session, the server's description.
    bool aperta() {
        std::string versao(12, '\0');
        if (!recebe(versao.data(), 12) || versao.rfind("RFB 003.", 0) != 0) return false;
        const int menor = std::atoi(versao.substr(8, 3).c_str());
        const std::string minha = menor >= 8 ? "RFB 003.008\n" : menor == 7 ? "RFB 003.007\n" : "RFB 003.003\n";
        if (!envia(minha.data(), minha.size())) return false;
        if (menor >= 7) {
            std::uint8_t n = 0;
            if (!recebe(&n, 1) || n == 0) return false;
            std::vector<std::uint8_t> tipos(n);
            if (!recebe(tipos.data(), n)) return false;
            const std::uint8_t nenhuma = 1;
            if (!envia(&nenhuma, 1)) return false;
            if (menor >= 8 && ler32() != 0) return false;
        } else if (ler32() != 1) {
            return false;
        }
        const std::uint8_t compartilhada = 1;
        if (!envia(&compartilhada, 1)) return false;
        std::uint8_t init[20];
        if (!recebe(init, sizeof init)) return false;
        const std::uint32_t nome = ler32();
        std::string n(nome, '\0');
        return nome < 4096 && recebe(n.data(), nome);
    }
    std::uint32_t ler32() {
        std::uint8_t b[4] = {0xff, 0xff, 0xff, 0xff};
        if (!recebe(b, 4)) return 0xffffffffu;
        return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    }
    bool envia(const void* p, std::size_t n) {
        const char* c = static_cast<const char*>(p);
        while (n > 0) {
            const ssize_t k = ::send(fd_, c, n, MSG_NOSIGNAL);
            if (k <= 0) return false;
            c += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    }
    bool recebe(void* p, std::size_t n) {
        char* c = static_cast<char*>(p);
        while (n > 0) {
            pollfd pf{fd_, POLLIN, 0};
            if (::poll(&pf, 1, 5000) <= 0) return false;
            const ssize_t k = ::recv(fd_, c, n, 0);
            if (k <= 0) return false;
            c += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    }
    // Whatever the server sent meanwhile (bell, screen updates) is not read by anyone.
    void descarta() {
        char b[4096];
        pollfd pf{fd_, POLLIN, 0};
        while (::poll(&pf, 1, 0) > 0 && ::recv(fd_, b, sizeof b, MSG_DONTWAIT) > 0) {
        }
    }
    void fecha() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
};

}  // namespace kel::teste
