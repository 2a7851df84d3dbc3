/*
 * Sends one ICMP echo request and waits until a matching reply arrives or the time runs out. The
 * socket kind chosen at the start decides how replies are read: a raw socket delivers the IP
 * header and other processes' traffic, so more has to be skipped and compared. Datagrams that do
 * not match are dropped and the wait goes on.
 */
#include "platform/win/Eco.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>

namespace kel::win {

namespace {

constexpr std::size_t kCarga = 32;
constexpr std::size_t kCabecalho = 8;  // type, code, checksum, identifier, sequence

// Adds the bytes as big-endian 16-bit words, folds the carries back in and inverts the result. An
// odd last byte counts as the high half of a word. For FF FF 00 02 the sum is 0x10001, which folds
// to 0x0002 and gives 0xFFFD.
std::uint16_t somaVerificacao(const unsigned char* p, std::size_t n) {
    std::uint32_t s = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2) s += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
    if (n % 2) s += static_cast<std::uint32_t>(p[n - 1] << 8);
    while (s >> 16) s = (s & 0xFFFF) + (s >> 16);
    return static_cast<std::uint16_t>(~s & 0xFFFF);
}

struct Socket {
    int fd = -1;
    bool bruto = false;  // raw socket: replies arrive with their IP header, and everyone's
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

void abre(Socket& s) {
    s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (s.fd >= 0) return;
    s.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    // Set only when the fallback opened, because mensagemIcmp and the identifier check depend on
    // it.
    s.bruto = s.fd >= 0;
}

// The ICMP message of a datagram read from the socket, or null when it is not one of ours.
const unsigned char* mensagemIcmp(const Socket& s, const unsigned char* dados, std::size_t n, std::size_t& tamanho) {
    std::size_t ini = 0;
    if (s.bruto) {
        if (n < 20) return nullptr;
        // The low four bits count the header in 32-bit words: 0x45 gives 5 * 4 = 20 bytes, and
        // options make it longer.
        ini = static_cast<std::size_t>(dados[0] & 0x0F) * 4;
        if (ini < 20 || ini > n) return nullptr;
    }
    tamanho = n - ini;
    return tamanho >= kCabecalho ? dados + ini : nullptr;
}

}  // namespace

int ecoIcmp(const std::string& endereco, int tempoLimiteMs) {
    in_addr alvo {};
    if (::inet_pton(AF_INET, endereco.c_str(), &alvo) != 1 || alvo.s_addr == INADDR_BROADCAST)
        return ECO_ENDERECO_INVALIDO;
    Socket s;
    abre(s);
    if (s.fd < 0) return ECO_SEM_SOCKET;

    std::random_device rd;
    const std::uint16_t id = static_cast<std::uint16_t>(rd());
    const std::uint16_t seq = static_cast<std::uint16_t>(rd());
    unsigned char pacote[kCabecalho + kCarga] = {};
    pacote[0] = ICMP_ECHO;
    pacote[4] = static_cast<unsigned char>(id >> 8);
    pacote[5] = static_cast<unsigned char>(id);
    pacote[6] = static_cast<unsigned char>(seq >> 8);
    pacote[7] = static_cast<unsigned char>(seq);
    std::memcpy(pacote + kCabecalho, "Data Buffer", 11);
    // Must run while bytes 2 and 3 are still zero, as the checksum is defined over a message whose
    // checksum field is zero.
    const std::uint16_t soma = somaVerificacao(pacote, sizeof pacote);
    pacote[2] = static_cast<unsigned char>(soma >> 8);
    pacote[3] = static_cast<unsigned char>(soma);

    sockaddr_in destino {};
    destino.sin_family = AF_INET;
    destino.sin_addr = alvo;
    ssize_t enviado;
    do {
        enviado = ::sendto(s.fd, pacote, sizeof pacote, 0, reinterpret_cast<sockaddr*>(&destino), sizeof destino);
    } while (enviado < 0 && errno == EINTR);
    if (enviado != static_cast<ssize_t>(sizeof pacote)) return ECO_SEM_RESPOSTA;

    // A fixed deadline keeps unrelated datagrams from prolonging the wait, since each round polls
    // only for what is left. A limit of zero or less still sends the request but returns without
    // polling.
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(tempoLimiteMs);
    for (;;) {
        const auto falta =
            std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now()).count();
        if (falta <= 0) return ECO_SEM_RESPOSTA;
        pollfd p {s.fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(falta));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return ECO_SEM_RESPOSTA;
        unsigned char buf[1500];
        sockaddr_in de {};
        socklen_t tam = sizeof de;
        const ssize_t n = ::recvfrom(s.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&de), &tam);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return ECO_SEM_RESPOSTA;
        }
        std::size_t t = 0;
        const unsigned char* m = mensagemIcmp(s, buf, static_cast<std::size_t>(n), t);
        // The type check also drops the request itself, which a raw socket receives when the
        // target is this host.
        if (!m || de.sin_addr.s_addr != alvo.s_addr || m[0] != ICMP_ECHOREPLY) continue;
        // the kernel puts its own identifier on a ping socket's requests and filters the replies
        if (s.bruto && (m[4] != pacote[4] || m[5] != pacote[5])) continue;
        // On a ping socket this comparison is what tells a late reply to another request from
        // ours.
        if (m[6] != pacote[6] || m[7] != pacote[7]) continue;
        return ECO_RESPONDIDO;
    }
}

}  // namespace kel::win
