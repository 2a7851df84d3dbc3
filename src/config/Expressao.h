// A regular expression (PCRE2 syntax) compiled once and searched in program text. Texts are
// bytes (Windows-1252): no UTF mode, letter case counts, and the engine anchors nothing, so
// a pattern carries its own ^ and $.
//
// Thread: an object may be searched from one thread at a time (each search makes its own
// match data). Failures: a pattern that does not compile is reported by `valida()` and
// matches nothing; no exceptions.
#pragma once
#include <memory>
#include <string>

namespace kel {

class Expressao {
public:
    explicit Expressao(const std::string& padrao);
    ~Expressao();
    Expressao(Expressao&&) noexcept;
    Expressao& operator=(Expressao&&) noexcept;
    Expressao(const Expressao&) = delete;
    Expressao& operator=(const Expressao&) = delete;

    // The pattern compiled.
    bool valida() const;
    // The pattern matches somewhere in the text (NUL bytes included).
    bool procura(const std::string& texto) const;

private:
    struct Compilada;
    std::unique_ptr<Compilada> c_;
};

}  // namespace kel
