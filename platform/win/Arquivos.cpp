/*
 * Carries out the file operations with direct POSIX calls and keeps the one process-wide object
 * through which callers reach them, replaceable while the program runs.
 */
#include "platform/win/Arquivos.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kel::win {

namespace {

class Reais : public OperacoesArquivos {
public:
    bool apaga(const std::string& arquivo) override { return ::unlink(arquivo.c_str()) == 0 || errno == ENOENT; }
    bool vincula(const std::string& arquivo, const std::string& novoNome) override {
        return ::link(arquivo.c_str(), novoNome.c_str()) == 0;
    }
    bool substitui(const std::string& arquivo, const std::string& destino) override {
        return ::rename(arquivo.c_str(), destino.c_str()) == 0;
    }
    bool sincronizaPasta(const std::string& pasta) override {
        // An empty folder name stands for the current directory, since open would reject an empty
        // path.
        const int fd = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = ::fsync(fd) == 0;
        ::close(fd);
        return ok;
    }
};

std::shared_ptr<OperacoesArquivos>& instaladas() {
    static std::shared_ptr<OperacoesArquivos> o = operacoesReais();
    return o;
}

}  // namespace

std::shared_ptr<OperacoesArquivos> operacoesReais() { return std::make_shared<Reais>(); }

// The reference can dangle after the next install, so fetch it for each use instead of keeping it.
OperacoesArquivos& operacoesArquivos() { return *instaladas(); }

void instalaOperacoesArquivos(std::shared_ptr<OperacoesArquivos> o) {
    // Null is never stored, so operacoesArquivos can dereference without a check.
    instaladas() = o ? std::move(o) : operacoesReais();
}

}  // namespace kel::win
