#include <cstdio>

#include "src/common/Util.h"

namespace kel {

// Standard JSON escapes: a quote as \" (a peer must read back the quote itself) and control
// characters as \u00XX, so the text stays valid JSON.
std::string STRINGJSONESCAPE(const std::string& texto, bool tiraAcentos) {
    const std::string s = Trim(texto);
    std::string r;
    r.reserve(s.size() + 8);
    for (unsigned char c : s) {
        if (c == '\\') {
            r += "\\\\";
        } else if (c == '"') {
            r += "\\\"";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            r += buf;
        } else {
            r += static_cast<char>(c);
        }
    }
    return tiraAcentos ? T_ACENTOS(r, false, ".,") : r;
}

}  // namespace kel
