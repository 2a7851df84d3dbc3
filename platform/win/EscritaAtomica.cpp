#include "platform/win/EscritaAtomica.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kel::win {

namespace {

// The target's folder with its trailing slash, "" for a bare name.
std::string prefixoPasta(const std::string& arquivo) {
    auto barra = arquivo.rfind('/');
    return barra == std::string::npos ? std::string() : arquivo.substr(0, barra + 1);
}

bool escreveTudo(int fd, std::string_view dados) {
    while (!dados.empty()) {
        ssize_t w = ::write(fd, dados.data(), dados.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        dados.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

bool sincronizaPasta(const std::string& prefixo) {
    const std::string pasta = prefixo.empty() ? "." : prefixo;
    int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

ResultadoEscrita gravaAtomico(const std::string& arquivo, std::string_view conteudo, const OpcoesEscrita& opcoes) {
    ResultadoEscrita r;
    const std::string prefixo = prefixoPasta(arquivo);
    r.temporario = opcoes.temporario.empty() ? arquivo + ".tmp" + std::to_string(::getpid())
                                             : prefixo + opcoes.temporario;
    auto falha = [&](EtapaEscrita etapa, int erro, bool apaga) {
        if (apaga) ::unlink(r.temporario.c_str());
        r.falha = etapa;
        r.erro = erro;
        return r;
    };
    if (opcoes.temporario.find('/') != std::string::npos) return falha(EtapaEscrita::Cria, EINVAL, false);

    mode_t modo = static_cast<mode_t>(opcoes.modo) & 07777;
    if (opcoes.mantemModo) {
        struct stat st;
        if (::stat(arquivo.c_str(), &st) == 0) modo = st.st_mode & 07777;
    }
    // A leftover of an earlier crash, or something planted there: gone, and never opened.
    ::unlink(r.temporario.c_str());
    int fd = ::open(r.temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
    if (fd < 0) return falha(EtapaEscrita::Cria, errno, false);
    if (opcoes.mantemModo && ::fchmod(fd, modo) != 0) {
        int e = errno;
        ::close(fd);
        return falha(EtapaEscrita::Cria, e, true);
    }
    if (!escreveTudo(fd, conteudo) || ::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        return falha(EtapaEscrita::Grava, e, true);
    }
    if (::close(fd) != 0) return falha(EtapaEscrita::Grava, errno, true);
    if (opcoes.antesDeRenomear) {
        try {
            opcoes.antesDeRenomear(r.temporario);
        } catch (...) {
            ::unlink(r.temporario.c_str());
            throw;
        }
    }
    if (::rename(r.temporario.c_str(), arquivo.c_str()) != 0) return falha(EtapaEscrita::Renomeia, errno, true);
    r.pastaSincronizada = sincronizaPasta(prefixo);
    return r;
}

}  // namespace kel::win
