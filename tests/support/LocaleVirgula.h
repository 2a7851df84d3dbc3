// A decimal-comma LC_NUMERIC for the scope of a test, as a shop runs (pt_BR.UTF-8): the
// system's pt_BR.UTF-8 or de_DE.UTF-8 when installed, else a pt_BR.UTF-8 compiled once per
// process with localedef into a temporary folder found through LOCPATH. The locale that was
// there (and LOCPATH) come back at the end. Without any, ativo() is false and motivo() says
// why, for GTEST_SKIP.
#pragma once
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/Programa.h"
#include "support/TempDir.h"

namespace kel::teste {

class LocaleVirgula {
public:
    LocaleVirgula() {
        const char* atual = std::setlocale(LC_NUMERIC, nullptr);
        anterior_ = atual ? atual : "C";
        if (const char* p = std::getenv("LOCPATH")) locpathAnterior_ = p;
        for (const char* nome : {"pt_BR.UTF-8", "de_DE.UTF-8"})
            if (usa(nome)) return;
        const std::string& pasta = compilada();
        if (pasta.empty()) {
            motivo_ = "no decimal-comma locale installed and localedef could not build pt_BR.UTF-8";
            return;
        }
        setenv("LOCPATH", pasta.c_str(), 1);
        if (!usa("pt_BR.UTF-8")) motivo_ = "the pt_BR.UTF-8 built with localedef does not load";
    }
    ~LocaleVirgula() {
        std::setlocale(LC_NUMERIC, anterior_.c_str());
        if (locpathAnterior_)
            setenv("LOCPATH", locpathAnterior_->c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    LocaleVirgula(const LocaleVirgula&) = delete;
    LocaleVirgula& operator=(const LocaleVirgula&) = delete;

    bool ativo() const { return motivo_.empty(); }
    const std::string& motivo() const { return motivo_; }

private:
    static bool usa(const char* nome) {
        if (!std::setlocale(LC_NUMERIC, nome)) return false;
        const std::lconv* l = std::localeconv();
        return l && std::string(l->decimal_point) == ",";
    }
    // The folder holding pt_BR.UTF-8, or "" when localedef is missing or failed.
    static const std::string& compilada() {
        static TempDir dir;
        static const std::string pasta = [] {
            for (const char* prog : {"/usr/bin/localedef", "/bin/localedef"}) {
                if (!std::filesystem::exists(prog)) continue;
                const pid_t p = inicia({prog, "-i", "pt_BR", "-f", "UTF-8", dir / "pt_BR.UTF-8"}, dir / "localedef.txt");
                if (p <= 0) continue;
                if (aguarda(p, std::chrono::seconds(60)) < 0) {
                    mata(p);
                    continue;
                }
                // localedef may end with warnings and still have written the locale
                if (std::filesystem::exists(dir / "pt_BR.UTF-8/LC_NUMERIC")) return dir.path();
            }
            return std::string();
        }();
        return pasta;
    }

    std::string anterior_;
    std::optional<std::string> locpathAnterior_;
    std::string motivo_;
};

}  // namespace kel::teste
