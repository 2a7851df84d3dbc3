#include "qvcurl/qvip/ProxyDesenvolvimento.h"

#include <fstream>
#include <sstream>

#include "jsonparser/JsonParser.h"
#include "src/common/Log.h"
#include "src/common/Paths.h"

namespace kel::detail {

namespace {

std::optional<std::string> texto(const Mapa& m, const char* chave) {
    const Valor* v = m.find(chave);
    if (!v || !v->isTexto()) return std::nullopt;
    return v->texto();
}

std::optional<long> porta(const Mapa& m) {
    const Valor* v = m.find("port");
    if (!v) return std::nullopt;
    if (v->isNumero()) return static_cast<long>(v->numero());
    if (!v->isTexto() || v->texto().empty() || v->texto().size() > 9) return std::nullopt;
    for (char c : v->texto())
        if (c < '0' || c > '9') return std::nullopt;
    return std::stol(v->texto());
}

}  // namespace

std::optional<ProxyDesenvolvimento> leProxyDesenvolvimento() {
    std::ifstream f(paths::junta(paths::atual(), "proxy-desenvolvimento.json"), std::ios::binary);
    if (!f) return std::nullopt;
    std::stringstream ss;
    ss << f.rdbuf();
    if (f.bad()) return std::nullopt;
    const Valor v = QV_JSON_DECODE(ss.str());
    if (!v.isMapa()) return std::nullopt;
    const Mapa& m = v.mapa();
    const auto host = texto(m, "host");
    const auto p = porta(m);
    const auto usuario = texto(m, "username");
    const auto senha = texto(m, "password");
    if (!host || !p || !usuario || !senha) return std::nullopt;
    return ProxyDesenvolvimento{*host, *p, *usuario, *senha};
}

void registraProxyDesenvolvimento(const ProxyDesenvolvimento& proxy) {
    GRAVALINHALOG(paths::junta(paths::atual(), "trace.log"),
                  "Proxy de desenvolvimento em uso: " + proxy.host + ":" + std::to_string(proxy.porta) +
                      ", usuário " + proxy.usuario);
}

}  // namespace kel::detail
