// A calendar date and the day arithmetic every part uses: the Gregorian calendar extended
// backwards, the year as written (year 0 is the year before 1). Pure functions, any thread.
#pragma once
#include <cstdint>

namespace kel {

// The empty date (all zero) is a valid value of its own.
struct Data {
    int ano = 0, mes = 0, dia = 0;
    bool vazia() const { return ano == 0 && mes == 0 && dia == 0; }
    bool operator==(const Data&) const = default;
    auto operator<=>(const Data&) const = default;

    static bool bissexto(std::int64_t ano);
    // 28 to 31; 0 for a month outside 1 to 12.
    static int diasNoMes(std::int64_t ano, std::int64_t mes);
    // A day that exists, in year 1 or later.
    bool valida() const { return ano >= 1 && dia >= 1 && dia <= diasNoMes(ano, mes); }

    // The Julian day number (1 January 2000 is 2451545). Linear in the day, so a day past
    // the month's end counts on into the next month.
    static std::int64_t juliano(std::int64_t ano, std::int64_t mes, std::int64_t dia);
    std::int64_t juliano() const { return juliano(ano, mes, dia); }
    // The day, month and year of a Julian day number, the year as astronomers count it.
    struct Civil {
        std::int64_t ano, mes, dia;
    };
    static Civil civil(std::int64_t juliano);

    // 1 Sunday ... 7 Saturday.
    int diaDaSemana() const;
};

}  // namespace kel
