#include "src/common/Data.h"

namespace kel {

bool Data::bissexto(std::int64_t ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int Data::diasNoMes(std::int64_t ano, std::int64_t mes) {
    static constexpr int kDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12) return 0;
    return mes == 2 && bissexto(ano) ? 29 : kDias[mes - 1];
}

// Integer division truncates toward zero, as these formulas expect.
std::int64_t Data::juliano(std::int64_t ano, std::int64_t mes, std::int64_t dia) {
    const std::int64_t a = (14 - mes) / 12;
    const std::int64_t y = ano + 4800 - a;
    const std::int64_t m = mes + 12 * a - 3;
    return dia + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

Data::Civil Data::civil(std::int64_t juliano) {
    const std::int64_t a = juliano + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - (146097 * b) / 4;
    const std::int64_t d = (4 * c + 3) / 1461;
    const std::int64_t e = c - (1461 * d) / 4;
    const std::int64_t m = (5 * e + 2) / 153;
    return Civil{100 * b + d - 4800 + m / 10, m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1};
}

int Data::diaDaSemana() const {
    // Julian day 0 was a Monday.
    const std::int64_t r = (juliano() + 1) % 7;
    return static_cast<int>(r < 0 ? r + 7 : r) + 1;
}

}  // namespace kel
