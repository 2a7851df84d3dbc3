/*
 * Wraps one compiled PCRE2 pattern whose code object lives in a heap-held struct and is freed with
 * it, keeping the library's header out of the class declaration.
 */
#include "src/config/Expressao.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace kel {

struct Expressao::Compilada {
    pcre2_code* codigo = nullptr;
    // The library ignores a null pointer here, so a pattern that failed to compile needs no
    // separate path.
    ~Compilada() { pcre2_code_free(codigo); }
};

Expressao::Expressao(const std::string& padrao) : c_(std::make_unique<Compilada>()) {
    int erro = 0;
    PCRE2_SIZE posicao = 0;
    c_->codigo =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(padrao.data()), padrao.size(), 0, &erro, &posicao, nullptr);
}

Expressao::~Expressao() = default;
Expressao::Expressao(Expressao&&) noexcept = default;
Expressao& Expressao::operator=(Expressao&&) noexcept = default;

// A moved-from object has a null `c_`, hence the first test.
bool Expressao::valida() const { return c_ && c_->codigo; }

bool Expressao::procura(const std::string& texto) const {
    if (!valida()) return false;
    pcre2_match_data* dados = pcre2_match_data_create_from_pattern(c_->codigo, nullptr);
    if (!dados) return false;
    const int r =
        pcre2_match(c_->codigo, reinterpret_cast<PCRE2_SPTR>(texto.data()), texto.size(), 0, 0, dados, nullptr);
    pcre2_match_data_free(dados);
    // No match and engine errors are both negative.
    return r >= 0;
}

}  // namespace kel
