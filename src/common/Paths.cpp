#include "src/common/Paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>

#include "src/common/Instalacao.h"

namespace kel::paths {

namespace {
std::string& dirPrograma() {
    static std::string d = [] {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return std::string(".");
        std::string exe(buf, static_cast<std::size_t>(n));
        auto p = exe.rfind('/');
        return p == std::string::npos || p == 0 ? std::string("/") : exe.substr(0, p);
    }();
    return d;
}
}  // namespace

const std::string& programa() { return dirPrograma(); }

void setPrograma(const std::string& dir) {
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    dirPrograma() = d;
}

std::string atual() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return ".";
    return buf;
}

std::string junta(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    std::string r = a;
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    std::size_t i = 0;
    while (i < b.size() && b[i] == '/') ++i;
    if (r != "/") r += '/';
    return r + b.substr(i);
}

std::string mapeia(const std::string& caminho) {
    std::string c = caminho;
    for (auto& ch : c)
        if (ch == '\\') ch = '/';
    if (c.size() >= 2 && std::isalpha(static_cast<unsigned char>(c[0])) && c[1] == ':') {
        char letra = static_cast<char>(std::toupper(static_cast<unsigned char>(c[0])));
        std::string raiz = instalacao::valor(std::string("RaizDrive") + letra,
                                             junta(programa(), std::string("drive_") + letra));
        return junta(raiz, c.substr(2));
    }
    return c;
}

std::string achaSemCaixa(const std::string& dir, const std::string& nome) {
    std::string exato = junta(dir, nome);
    struct stat st;
    if (stat(exato.c_str(), &st) == 0) return exato;
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (strcasecmp(e->d_name, nome.c_str()) == 0) {
                std::string achado = junta(dir, e->d_name);
                closedir(d);
                return achado;
            }
        }
        closedir(d);
    }
    return exato;
}

}  // namespace kel::paths
