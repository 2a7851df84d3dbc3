#include "src/tabelas/Arquivo.h"

#include "platform/win/EscritaAtomica.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kel::dbf::arquivo {

namespace {

std::function<bool(Operacao, std::size_t)>& gancho() {
    static std::function<bool(Operacao, std::size_t)> g;
    return g;
}

bool permitida(Operacao o, std::size_t n = 0) {
    if (gancho() && !gancho()(o, n)) {
        errno = EIO;
        return false;
    }
    return true;
}

}  // namespace

bool escreve(int fd, const void* dados, std::size_t n, off_t off) {
    if (!permitida(Operacao::Escrita, n)) return false;
    const char* p = static_cast<const char*>(dados);
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, off);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        off += w;
    }
    return true;
}

bool le(int fd, void* dados, std::size_t n, off_t off) {
    char* p = static_cast<char*>(dados);
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, off);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = EIO;
            return false;
        }
        p += r;
        n -= static_cast<std::size_t>(r);
        off += r;
    }
    return true;
}

bool sincroniza(int fd) { return permitida(Operacao::Sincronia) && ::fdatasync(fd) == 0; }

bool trunca(int fd, off_t tamanho) {
    if (!permitida(Operacao::Truncamento)) return false;
    int r;
    do {
        r = ::ftruncate(fd, tamanho);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

void interceptaEscritas(std::function<bool(Operacao, std::size_t)> antes) { gancho() = std::move(antes); }

Resultado substitui(const std::string& caminho, const std::string& dados) {
    win::OpcoesEscrita o;
    o.modo = kModo;
    const win::ResultadoEscrita r = win::gravaAtomico(caminho, dados, o);
    if (r) return {};
    const char* oque = r.falha == win::EtapaEscrita::Cria    ? "não foi possível criar"
                       : r.falha == win::EtapaEscrita::Grava ? "erro gravando"
                                                             : "erro renomeando";
    return Resultado(Falha::Erro, std::string(oque) + " " + r.temporario + ": " + std::strerror(r.erro));
}

}  // namespace kel::dbf::arquivo
