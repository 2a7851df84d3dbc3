#include "src/common/Texto.h"

namespace kel {

namespace {
// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kAlto[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void poeUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int unicodeParaCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kAlto[i] == c && c != 0xFFFD) return 0x80 + i;
    return -1;
}
}  // namespace

char32_t cp1252ParaUnicode(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) return kAlto[b - 0x80];
    return b;
}

std::string cp1252ParaUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (unsigned char b : s) poeUtf8(out, cp1252ParaUnicode(b));
    return out;
}

std::string utf8ParaCp1252(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char b = p[i];
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        char32_t c = 0;
        if (ok && len == 1) c = b;
        if (ok && len > 1) {
            c = b & (0x7F >> len);
            for (int k = 1; k < len; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) { ok = false; break; }
                c = (c << 6) | (p[i + k] & 0x3F);
            }
        }
        if (!ok) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        int m = unicodeParaCp1252(c);
        out += m < 0 ? '?' : static_cast<char>(m);
        i += len;
    }
    return out;
}

std::string codificaUrl(const std::string& bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            r += static_cast<char>(c);
        } else {
            r += '%';
            r += kHex[c >> 4];
            r += kHex[c & 0x0F];
        }
    }
    return r;
}

}  // namespace kel
