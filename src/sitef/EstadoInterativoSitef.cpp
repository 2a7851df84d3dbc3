/*
 * Holds the one state object of the continue loop and its screen, and turns the library's
 * fixed-size text buffers into numbers and trimmed text. The readers stop at the first NUL, so
 * leftovers behind it are ignored.
 */
#include "src/sitef/EstadoInterativoSitef.h"

#include <cstring>

#include "src/common/Util.h"

namespace kel::sitef {

EstadoInterativo& estadoInterativo() {
    static EstadoInterativo e;
    return e;
}

std::optional<long long> numeroDoBuffer(const std::string& cBuffer) {
    const std::string t = cBuffer.substr(0, ::strnlen(cBuffer.c_str(), cBuffer.size()));
    std::size_t i = t.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    bool negativo = false;
    if (t[i] == '-' || t[i] == '+') negativo = t[i++] == '-';
    long long n = 0;
    std::size_t digitos = 0;
    // Digits after the 18th are read but not added, which keeps the value within a long long.
    // "-30" gives -30, and a lone sign gives no number.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digitos)
        if (digitos < 18) n = n * 10 + (t[i] - '0');
    if (digitos == 0) return std::nullopt;
    return negativo ? -n : n;
}

int numeroOuZero(const std::string& cBuffer) { return static_cast<int>(numeroDoBuffer(cBuffer).value_or(0)); }

std::string aparaBrancos(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string textoDoBuffer(const std::string& cBuffer) {
    return aparaBrancos(cBuffer.substr(0, ::strnlen(cBuffer.c_str(), cBuffer.size())));
}

bool interrupcaoConta(const std::string& cPedido) {
    // INTERRUPCAO, "-00001", reads as -1 and counts; blanks read as 0 and do not.
    const double n = Val(cPedido);
    return n != 0 && n != 1000;
}

void pedeInterrupcao() { estadoInterativo().cInterrupcao = INTERRUPCAO; }

}  // namespace kel::sitef
