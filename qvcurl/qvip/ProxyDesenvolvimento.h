// The optional development proxy: "proxy-desenvolvimento.json" in the current folder, one
// JSON object with "host", "port", "username" and "password", used only when all four are there.
#pragma once

#include <optional>
#include <string>

namespace kel::detail {

struct ProxyDesenvolvimento {
    std::string host;
    long porta = 0;
    std::string usuario;
    std::string senha;
};

// None when the file is absent, unreadable, not a JSON object or incomplete. A port given as
// a text of digits is taken as that number; any other port refuses the file.
std::optional<ProxyDesenvolvimento> leProxyDesenvolvimento();
// Appends the line recording the proxy's use (host, port and user, never the password) to
// "trace.log" of the current folder.
void registraProxyDesenvolvimento(const ProxyDesenvolvimento& proxy);

}  // namespace kel::detail
