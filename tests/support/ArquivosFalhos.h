// File operations that do the real thing, record each call as "op name[ other]" and fail
// the one the test chooses (errno EIO, nothing done), or report a delete that did nothing.
#pragma once
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Arquivos.h"

namespace kel::teste {

class ArquivosFalhos : public win::OperacoesArquivos {
public:
    bool apaga(const std::string& a) override {
        if (!passo("apaga " + a)) return false;
        if (a == apagaSemApagar) return true;
        return real_->apaga(a);
    }
    bool vincula(const std::string& a, const std::string& b) override {
        return passo("vincula " + a + " " + b) && real_->vincula(a, b);
    }
    bool substitui(const std::string& a, const std::string& b) override {
        return passo("substitui " + a + " " + b) && real_->substitui(a, b);
    }
    bool sincronizaPasta(const std::string& p) override { return passo("sincroniza " + p) && real_->sincronizaPasta(p); }

    std::vector<std::string> chamadas;
    int falhaNa = -1;              // index of the call that fails
    std::string apagaSemApagar;    // a delete of this name answers true and leaves the file
    std::function<void()> antes;   // runs before every call

private:
    bool passo(const std::string& c) {
        if (antes) antes();
        chamadas.push_back(c);
        if (static_cast<int>(chamadas.size()) - 1 != falhaNa) return true;
        errno = EIO;
        return false;
    }
    std::shared_ptr<win::OperacoesArquivos> real_ = win::operacoesReais();
};

}  // namespace kel::teste
