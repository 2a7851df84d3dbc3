#include "src/common/Instalacao.h"

#include <map>

#include "platform/win/Ini.h"
#include "src/common/Paths.h"

namespace kel::instalacao {

namespace {
std::map<std::string, std::string>& definidos() {
    static std::map<std::string, std::string> m;
    return m;
}
}  // namespace

std::string valor(const std::string& chave, const std::string& def) {
    auto it = definidos().find(chave);
    if (it != definidos().end()) return it->second;
    auto v = win::ini::ler(paths::achaSemCaixa(paths::programa(), "instalacao.ini"), "Instalacao", chave);
    return v ? *v : def;
}

void define(const std::string& chave, const std::string& v) { definidos()[chave] = v; }
void limpa() { definidos().clear(); }

}  // namespace kel::instalacao
