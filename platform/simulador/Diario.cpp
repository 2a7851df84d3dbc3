/*
 * Builds journal text and keeps it: aspas makes an argument fit on one line, guardaLinha stores
 * the finished lines in memory and on disk, and emTexto with copiaParaBuffer hands the memory copy
 * to a C caller.
 */
#include "platform/simulador/Diario.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>

namespace simulador {

std::string aspas(const std::string& s, std::size_t max) {
    std::string out = "\"";
    std::size_t n = 0;
    for (unsigned char c : s) {
        // The limit counts bytes of `s`, not of the escaped output: with max 3, abcde becomes
        // "abc..."(5).
        if (n++ == max) {
            out += "...";
            break;
        }
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else out += static_cast<char>(c);
    }
    out += "\"";
    if (s.size() > max) {
        out += "(";
        out += std::to_string(s.size());
        out += ")";
    }
    return out;
}

std::string doAmbiente(const char* variavel, const std::string& padrao) {
    // A variable set to nothing counts as unset.
    if (const char* e = std::getenv(variavel); e && *e) return e;
    return padrao;
}

void guardaLinha(std::vector<std::string>& diario, std::size_t maximo, const std::string& arquivo,
                 const std::string& linha) {
    // Dropping a tenth at once spares shifting the vector at each new line: with maximo 1000, the
    // next line removes 100 and leaves 901.
    if (diario.size() >= maximo) diario.erase(diario.begin(), diario.begin() + static_cast<long>(maximo / 10));
    diario.push_back(linha);
    if (!arquivo.empty()) {
        std::ofstream f(arquivo, std::ios::app | std::ios::binary);
        f << linha << '\n';
    }
}

std::string emTexto(const std::vector<std::string>& diario) {
    std::string d;
    for (const auto& l : diario) {
        d += l;
        d += '\n';
    }
    return d;
}

int32_t copiaParaBuffer(const std::string& texto, char* buf, int32_t tam) {
    if (buf && tam > 0) {
        // One byte is held back for the NUL: tam 5 takes at most 4 bytes of text.
        const std::size_t n = std::min(texto.size(), static_cast<std::size_t>(tam) - 1);
        std::memcpy(buf, texto.data(), n);
        buf[n] = 0;
    }
    return static_cast<int32_t>(texto.size());
}

}  // namespace simulador
