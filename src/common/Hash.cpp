#include "src/common/Hash.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace kel {

namespace {
std::string hexMinusculo(const unsigned char* d, unsigned n) {
    static const char* dig = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (unsigned i = 0; i < n; ++i) {
        out += dig[d[i] >> 4];
        out += dig[d[i] & 15];
    }
    return out;
}

struct Ctx {
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    ~Ctx() { EVP_MD_CTX_free(c); }
};

std::string digest(const EVP_MD* md, const std::string& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), out, &n, md, nullptr)) return {};
    return hexMinusculo(out, n);
}
}  // namespace

std::string md5Hex(const std::string& bytes) { return digest(EVP_md5(), bytes); }
std::string sha256Hex(const std::string& bytes) { return digest(EVP_sha256(), bytes); }

std::string md5ArquivoHex(const std::string& arquivo) {
    FILE* f = std::fopen(arquivo.c_str(), "rb");
    if (!f) return {};
    Ctx ctx;
    EVP_DigestInit_ex(ctx.c, EVP_md5(), nullptr);
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) EVP_DigestUpdate(ctx.c, buf, n);
    std::fclose(f);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx.c, out, &len);
    return hexMinusculo(out, len);
}

std::string base64Codifica(const std::string& bytes) {
    static const char* alf = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += alf[v >> 18];
        out += alf[(v >> 12) & 63];
        out += alf[(v >> 6) & 63];
        out += alf[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = p[i] << 16;
        if (i + 1 < bytes.size()) v |= p[i + 1] << 8;
        out += alf[v >> 18];
        out += alf[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alf[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Decodifica(const std::string& texto) {
    auto valor = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : texto) {
        if (c == '=') break;
        int v = valor(c);
        if (v < 0) continue;
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace kel
