#include "qvcurl/qvip/ProxyDesenvolvimento.h"

namespace kel::detail {

std::optional<ProxyDesenvolvimento> leProxyDesenvolvimento() { return std::nullopt; }

void registraProxyDesenvolvimento(const ProxyDesenvolvimento&) {}

}  // namespace kel::detail
