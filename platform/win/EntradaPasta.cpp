#include "platform/win/EntradaPasta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string_view>

namespace kel::win {

namespace {

TipoEntrada tipoDe(mode_t m) {
    if (S_ISREG(m)) return TipoEntrada::Regular;
    if (S_ISLNK(m)) return TipoEntrada::Link;
    if (S_ISFIFO(m)) return TipoEntrada::Fifo;
    if (S_ISCHR(m) || S_ISBLK(m)) return TipoEntrada::Dispositivo;
    if (S_ISDIR(m)) return TipoEntrada::Pasta;
    if (S_ISSOCK(m)) return TipoEntrada::Soquete;
    return TipoEntrada::Desconhecido;
}

std::int64_t ns(const struct timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

VersaoEntrada versaoDe(const struct stat& st) {
    VersaoEntrada v;
    v.tipo = tipoDe(st.st_mode);
    v.dispositivo = st.st_dev;
    v.inode = st.st_ino;
    v.tamanho = static_cast<std::uint64_t>(st.st_size);
    v.modificadoNs = ns(st.st_mtim);
    v.alteradoNs = ns(st.st_ctim);
    return v;
}

bool mesmoArquivo(const VersaoEntrada& a, const VersaoEntrada& b) {
    return a.tipo == b.tipo && a.dispositivo == b.dispositivo && a.inode == b.inode;
}

// Reads up to `limite` bytes; the size is not trusted (files of /proc say 0, a writer may
// still be appending).
int leAte(int fd, std::size_t limite, std::string& out) {
    char buf[65536];
    while (out.size() < limite) {
        const std::size_t quer = std::min(sizeof buf, limite - out.size());
        ssize_t n = ::read(fd, buf, quer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

VersaoEntrada olhaEntrada(const std::string& caminho) {
    struct stat st;
    if (::lstat(caminho.c_str(), &st) != 0) return {};
    return versaoDe(st);
}

LeituraEntrada leEntrada(const std::string& caminho, std::size_t limite) {
    LeituraEntrada r;
    // Looked at first, so that a FIFO or a device is never opened at all.
    r.versao = olhaEntrada(caminho);
    if (r.versao.tipo != TipoEntrada::Regular) return r;
    int fd;
    do {
        fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        // Replaced between the look and the open: say what is there now.
        VersaoEntrada agora = olhaEntrada(caminho);
        if (e == ELOOP || e == ENXIO || agora.tipo != TipoEntrada::Regular) {
            r.versao = agora;
            return r;
        }
        r.erro = e;
        return r;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        r.erro = errno;
        ::close(fd);
        return r;
    }
    const VersaoEntrada aberta = versaoDe(st);
    if (!mesmoArquivo(aberta, r.versao)) {
        // Another entry took the name between the look and the open: read nothing of it.
        r.versao = aberta;
        ::close(fd);
        if (r.versao.tipo == TipoEntrada::Regular) r.erro = ESTALE;
        return r;
    }
    r.versao = aberta;
    r.tamanho = aberta.tamanho;
    // A regular file never blocks; the flag goes so that no share or lease turns reads into EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    r.conteudo.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(r.tamanho, limite)));
    r.erro = leAte(fd, limite, r.conteudo);
    ::close(fd);
    if (r.erro != 0) {
        r.conteudo.clear();
        return r;
    }
    r.versao.resumo = std::hash<std::string_view>{}(r.conteudo) | 1u;
    return r;
}

int removeEntrada(const std::string& caminho, const VersaoEntrada& vista) {
    const VersaoEntrada agora = olhaEntrada(caminho);
    if (agora.tipo == TipoEntrada::Ausente) return ENOENT;
    if (!mesmoArquivo(agora, vista)) return ESTALE;
    const int r = agora.tipo == TipoEntrada::Pasta ? ::rmdir(caminho.c_str()) : ::unlink(caminho.c_str());
    return r == 0 ? 0 : errno;
}

}  // namespace kel::win
