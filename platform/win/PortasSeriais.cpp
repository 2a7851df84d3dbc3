#include "platform/win/PortasSeriais.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

namespace kel::win {

namespace {

struct Familia {
    const char* prefixo;
    int primeiraPorta;  // port number of device 0
    int ordemNoMapa;    // USB devices come first in the device map
    bool uart;          // built-in UART slots exist without hardware
};
// Ten devices a family, so that no two ttys share a port number.
constexpr Familia kFamilias[] = {{"ttyS", 1, 2, true}, {"ttyACM", 11, 0, false}, {"ttyUSB", 21, 1, false}};
constexpr int kDispositivosPorFamilia = 10;

struct Tty {
    const Familia* familia = nullptr;
    int numero = -1;
    int porta = 0;
};

// The family and number of a tty name; none for names that are not exactly prefix + k.
bool leTty(const std::string& nome, Tty& t) {
    for (const Familia& f : kFamilias) {
        const std::string p = f.prefixo;
        if (nome.size() != p.size() + 1 || nome.compare(0, p.size(), p) != 0) continue;
        const char c = nome.back();
        if (c < '0' || c > '9') return false;
        t.familia = &f;
        t.numero = c - '0';
        t.porta = f.primeiraPorta + t.numero;
        return t.numero < kDispositivosPorFamilia;
    }
    return false;
}

// A built-in UART slot without hardware reads type 0; a type that is no number counts as absent.
bool uartPresente(const std::string& pastaTty) {
    struct stat st {};
    const std::string arquivo = pastaTty + "/type";
    if (::stat(arquivo.c_str(), &st) != 0) return errno == ENOENT;  // drivers without the attribute
    if (!S_ISREG(st.st_mode)) return false;
    std::ifstream f(arquivo);
    std::string s;
    if (!(f >> s) || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::atoi(s.c_str()) != 0;
}

class Sysfs : public FontePortasSeriais {
public:
    explicit Sysfs(std::string raiz) : raiz_(std::move(raiz)) {}

    std::vector<std::string> portas() override {
        auto v = presentes();
        std::sort(v.begin(), v.end(), [](const Tty& a, const Tty& b) { return a.porta < b.porta; });
        std::vector<std::string> r;
        for (const Tty& t : v) r.push_back("COM" + std::to_string(t.porta) + ":");
        return r;
    }

    std::vector<DispositivoSerial> mapaDispositivos() override {
        auto v = presentes();
        std::sort(v.begin(), v.end(), [](const Tty& a, const Tty& b) {
            if (a.familia->ordemNoMapa != b.familia->ordemNoMapa) return a.familia->ordemNoMapa < b.familia->ordemNoMapa;
            return a.numero < b.numero;
        });
        std::vector<DispositivoSerial> r;
        for (const Tty& t : v)
            r.push_back({"/dev/" + std::string(t.familia->prefixo) + std::to_string(t.numero),
                         "COM" + std::to_string(t.porta)});
        return r;
    }

private:
    std::vector<Tty> presentes() const {
        std::vector<Tty> r;
        std::error_code ec;
        std::filesystem::directory_iterator it(raiz_, ec), fim;
        for (; !ec && it != fim; it.increment(ec)) {
            Tty t;
            const std::string nome = it->path().filename().string();
            if (!leTty(nome, t)) continue;
            const std::string pasta = raiz_ + "/" + nome;
            struct stat st {};
            if (::stat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
            // the link to the backing device; virtual ttys have none
            if (::lstat((pasta + "/device").c_str(), &st) != 0) continue;
            if (t.familia->uart && !uartPresente(pasta)) continue;
            r.push_back(t);
        }
        return r;
    }

    std::string raiz_;
};

std::shared_ptr<FontePortasSeriais>& instalada() {
    static std::shared_ptr<FontePortasSeriais> f = fonteSysfs();
    return f;
}

}  // namespace

std::string portaDoTty(const std::string& tty) {
    Tty t;
    return leTty(tty, t) ? "COM" + std::to_string(t.porta) : "";
}

std::shared_ptr<FontePortasSeriais> fonteSysfs(const std::string& raiz) { return std::make_shared<Sysfs>(raiz); }

FontePortasSeriais& fontePortasSeriais() { return *instalada(); }

void instalaFontePortasSeriais(std::shared_ptr<FontePortasSeriais> f) {
    instalada() = f ? std::move(f) : fonteSysfs();
}

}  // namespace kel::win
