// A decimal-comma locale for tests, as a Brazilian shop runs the program (LANG=pt_BR.UTF-8,
// applied by the Qt application object): pt_BR.UTF-8 or de_DE.UTF-8 when the system has
// one, else pt_BR.UTF-8 built once with localedef into `locale/` of the build folder
// (KEL_BINARY_DIR; the temporary folder without it) and reached through LOCPATH. Parallel
// test processes share that build: it runs under a file lock and lands by a rename.
//
//   TEST(Leitor, SobVirgula) {
//       KEL_COM_LOCALE_VIRGULA(loc);           // skips only when localedef is not installed
//       ... printf("%.2f") now writes "0,25" in this process ...
//   }
//   teste::AmbienteVirgula amb;                // programs started now inherit the locale
//
// ComLocaleVirgula switches this process (LC_ALL) while it lives and restores the previous
// locale; it is not thread-safe, like setlocale itself: make it before starting threads.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kel::teste {

struct LocaleVirgula {
    std::string nome;     // for LC_ALL / LANG
    std::string locpath;  // for LOCPATH; empty when the system's own locale serves
};

namespace detail {

// Runs a command without a shell; its exit code, -1 when it could not run.
inline int rodaSemShell(const std::vector<std::string>& args) {
    // Built before the fork: the child of a process with threads may not allocate.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int nulo = ::open("/dev/null", O_WRONLY);
        if (nulo >= 0) {
            ::dup2(nulo, 1);
            ::dup2(nulo, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Whether `nome` (with LOCPATH = `locpath`, or the system's locales when empty) gives a
// decimal comma. The process locale is left as it was (not thread-safe, like setlocale).
inline bool daVirgula(const std::string& nome, const std::string& locpath) {
    const char* antes = std::getenv("LOCPATH");
    const std::string salvo = antes ? antes : "";
    if (locpath.empty())
        ::unsetenv("LOCPATH");
    else
        ::setenv("LOCPATH", locpath.c_str(), 1);
    // setlocale rather than newlocale: glibc's newlocale keeps the LOCPATH text for good,
    // which the leak checker of the sanitizer build reports.
    const char* atual = std::setlocale(LC_NUMERIC, nullptr);
    const std::string anterior = atual ? atual : "C";
    bool ok = false;
    if (std::setlocale(LC_NUMERIC, nome.c_str())) {
        ok = std::string(std::localeconv()->decimal_point) == ",";
        std::setlocale(LC_NUMERIC, anterior.c_str());
    }
    if (antes)
        ::setenv("LOCPATH", salvo.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    return ok;
}

inline std::string localedef() {
    for (const char* p : {"/usr/bin/localedef", "/usr/sbin/localedef", "/bin/localedef"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

// The locale, or nothing with the reason in `motivo`; `semLocaledef` tells whether the
// reason is only that localedef is not installed.
inline std::optional<LocaleVirgula> procura(std::string& motivo, bool& semLocaledef) {
    namespace fs = std::filesystem;
    semLocaledef = false;
    for (const char* nome : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8"})
        if (daVirgula(nome, "")) return LocaleVirgula{nome, ""};

    const std::string prog = localedef();
    if (prog.empty()) {
        semLocaledef = true;
        motivo = "no decimal-comma locale installed and no localedef to build one";
        return std::nullopt;
    }
    const char* b = std::getenv("KEL_BINARY_DIR");
    const fs::path pasta = b && *b ? fs::path(b) / "locale"
                                   : fs::temp_directory_path() / ("kel-locale-" + std::to_string(::getuid()));
    const std::string nome = "pt_BR.UTF-8";
    std::error_code ec;
    fs::create_directories(pasta, ec);
    // glibc remembers a locale it did not find: look it up only once it is there. The
    // folder appears by a rename, so when it exists it is complete.
    auto pronto = [&]() -> std::optional<LocaleVirgula> {
        if (!fs::exists(pasta / nome / "LC_NUMERIC", ec)) return std::nullopt;
        if (daVirgula(nome, pasta.string())) return LocaleVirgula{nome, pasta.string()};
        motivo = "the pt_BR.UTF-8 built in " + pasta.string() + " gives no decimal comma";
        return std::nullopt;
    };
    if (fs::exists(pasta / nome / "LC_NUMERIC", ec)) return pronto();

    const int trava = ::open((pasta / ".trava").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (trava < 0 || ::flock(trava, LOCK_EX) != 0) {
        if (trava >= 0) ::close(trava);
        motivo = "cannot lock " + (pasta / ".trava").string();
        return std::nullopt;
    }
    std::optional<LocaleVirgula> r;
    if (fs::exists(pasta / nome / "LC_NUMERIC", ec)) {
        r = pronto();  // another process built it meanwhile
    } else {
        const fs::path tmp = pasta / (nome + ".tmp" + std::to_string(::getpid()));
        fs::remove_all(tmp, ec);
        const int rc = rodaSemShell({prog, "-i", "pt_BR", "-f", "UTF-8", tmp.string()});
        if (rc == 0 || rc == 1) {  // 1: built, with warnings
            fs::remove_all(pasta / nome, ec);
            fs::rename(tmp, pasta / nome, ec);
        }
        if ((rc != 0 && rc != 1) || ec) {
            motivo = "localedef -i pt_BR -f UTF-8 " + tmp.string() + " failed (" + std::to_string(rc) + ")";
            fs::remove_all(tmp, ec);
        } else {
            r = pronto();
        }
    }
    ::close(trava);
    return r;
}

struct Procura {
    std::optional<LocaleVirgula> locale;
    std::string motivo;
    bool semLocaledef = false;
};

inline const Procura& procuraUmaVez() {
    static const Procura p = [] {
        Procura r;
        r.locale = procura(r.motivo, r.semLocaledef);
        return r;
    }();
    return p;
}

// Sets or clears one environment variable while it lives.
class Variavel {
public:
    Variavel(std::string nome, const std::optional<std::string>& valor) : nome_(std::move(nome)) {
        if (const char* v = std::getenv(nome_.c_str())) antes_ = v;
        if (valor)
            ::setenv(nome_.c_str(), valor->c_str(), 1);
        else
            ::unsetenv(nome_.c_str());
    }
    ~Variavel() {
        if (antes_)
            ::setenv(nome_.c_str(), antes_->c_str(), 1);
        else
            ::unsetenv(nome_.c_str());
    }
    Variavel(const Variavel&) = delete;
    Variavel& operator=(const Variavel&) = delete;

private:
    std::string nome_;
    std::optional<std::string> antes_;
};

}  // namespace detail

// The comma locale of this machine (looked for, or built, once per process).
inline const std::optional<LocaleVirgula>& localeVirgula() { return detail::procuraUmaVez().locale; }

// Programs started while it lives run under the comma locale: LANG and LC_ALL name it,
// LOCPATH points at it when it was built (and is cleared when the system's serves).
class AmbienteVirgula {
public:
    AmbienteVirgula()
        : lang_("LANG", nome()), lcAll_("LC_ALL", nome()), locpath_("LOCPATH", locpath()) {}
    bool ativo() const { return localeVirgula().has_value(); }
    bool indisponivel() const { return detail::procuraUmaVez().semLocaledef; }
    const std::string& motivo() const { return detail::procuraUmaVez().motivo; }

private:
    static std::optional<std::string> nome() {
        const auto& l = localeVirgula();
        return l ? std::optional<std::string>(l->nome) : std::nullopt;
    }
    static std::optional<std::string> locpath() {
        const auto& l = localeVirgula();
        return l && !l->locpath.empty() ? std::optional<std::string>(l->locpath) : std::nullopt;
    }
    detail::Variavel lang_, lcAll_, locpath_;
};

// This process under the comma locale (LC_ALL, as the Qt application sets it) while it
// lives; the environment too, for the programs it starts.
class ComLocaleVirgula {
public:
    ComLocaleVirgula() {
        if (const char* a = std::setlocale(LC_ALL, nullptr)) anterior_ = a;
        if (!amb_.ativo()) return;
        ativo_ = std::setlocale(LC_ALL, localeVirgula()->nome.c_str()) != nullptr &&
                 std::string(std::localeconv()->decimal_point) == ",";
        if (!ativo_) erro_ = "setlocale(LC_ALL, \"" + localeVirgula()->nome + "\") gives no decimal comma";
    }
    ~ComLocaleVirgula() { std::setlocale(LC_ALL, anterior_.c_str()); }
    ComLocaleVirgula(const ComLocaleVirgula&) = delete;
    ComLocaleVirgula& operator=(const ComLocaleVirgula&) = delete;

    bool ativo() const { return ativo_; }
    // Only when localedef is missing may a test skip; any other failure fails it.
    bool indisponivel() const { return amb_.indisponivel(); }
    std::string motivo() const { return erro_.empty() ? amb_.motivo() : erro_; }

private:
    std::string anterior_ = "C";
    AmbienteVirgula amb_;
    bool ativo_ = false;
    std::string erro_;
};

}  // namespace kel::teste

// Declares `var`, a ComLocaleVirgula: skips the test when localedef is not installed, fails it
// when the locale cannot be had otherwise.
#define KEL_COM_LOCALE_VIRGULA(var)                                             \
    ::kel::teste::ComLocaleVirgula var;                                         \
    if (var.indisponivel()) GTEST_SKIP() << var.motivo();                       \
    ASSERT_TRUE(var.ativo()) << var.motivo()
