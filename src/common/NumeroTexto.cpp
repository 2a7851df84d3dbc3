#include "src/common/NumeroTexto.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace kel::numero {

namespace {

bool ehBranco(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool ehDigito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string curto(double v) {
    char b[64];
    auto [fim, ec] = std::to_chars(b, b + sizeof b, v);
    if (ec != std::errc()) return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    return std::string(b, fim);
}

std::string fixo(double v, int decimais, int largura) {
    // The widest finite double has 309 integer digits; the decimals are bounded below.
    const int casas = decimais < 0 ? 0 : (decimais > 100 ? 100 : decimais);
    char b[512];
    auto [fim, ec] = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, casas);
    std::string s = ec == std::errc() ? std::string(b, fim) : curto(v);
    if (largura > 0 && s.size() < static_cast<std::size_t>(largura))
        s.insert(0, static_cast<std::size_t>(largura) - s.size(), ' ');
    return s;
}

std::optional<double> le(std::string_view texto) {
    std::size_t i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';
    // from_chars would also take "inf" and "nan": only digits or a point may follow the sign.
    if (i >= texto.size() || !(ehDigito(texto[i]) || texto[i] == '.')) return std::nullopt;
    double v = 0;
    const char* fimTexto = texto.data() + texto.size();
    auto [fim, ec] = std::from_chars(texto.data() + i, fimTexto, v, std::chars_format::general);
    if (ec != std::errc() || fim != fimTexto) return std::nullopt;
    return negativo ? -v : v;
}

double lePrefixo(std::string_view texto, std::size_t* usados) {
    if (usados) *usados = 0;
    std::size_t i = 0;
    while (i < texto.size() && ehBranco(texto[i])) ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';
    // A second sign ("--5", "-+5") is no number, though from_chars would take the '-'.
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) return 0;
    double v = 0;
    const char* ini = texto.data() + i;
    auto [fim, ec] = std::from_chars(ini, texto.data() + texto.size(), v, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return 0;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone there; strtod's answer (the largest value of the
        // sign, or zero) comes from the C locale's own strtod.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        const std::string parte(ini, fim);
        v = c ? strtod_l(parte.c_str(), nullptr, c) : 0;
    }
    if (usados) *usados = static_cast<std::size_t>(fim - texto.data());
    return negativo ? -v : v;
}

}  // namespace kel::numero
