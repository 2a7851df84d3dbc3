// The calendar under the tables' date keys, the SQL dates, the sales rows' dates and the
// weekday that starts new authorisation codes.
#include <gtest/gtest.h>

#include "src/common/Data.h"

using kel::Data;

namespace {

// Checks the conversion between calendar dates and Julian day numbers, in both directions, and the
// weekday that goes with them. Known dates fix the absolute values, and a walk through 2400 years
// then proves that neighbouring days differ by exactly one. The remaining tests cover day numbers
// past the end of a month, leap years and which dates count as valid.
TEST(Calendario, DiaJulianoDeDatasConhecidas) {
    // The Gregorian rules also apply before 1582 and years count through zero, so day 0 falls on
    // 24/11 of year -4713. The day before it is -1, which tests both directions below zero, where
    // C++ division rounds towards zero and not down.
    const struct {
        Data d;
        std::int64_t juliano;
        int diaDaSemana;  // 1 Sunday ... 7 Saturday
    } casos[] = {
        {{2000, 1, 1}, 2451545, 7},  {{1970, 1, 1}, 2440588, 5}, {{2024, 3, 6}, 2460376, 4},
        {{2024, 2, 29}, 2460370, 5}, {{1582, 10, 15}, 2299161, 6}, {{1, 1, 1}, 1721426, 2},
        {{-4713, 11, 24}, 0, 2},     {{-4713, 11, 23}, -1, 1},   {{9999, 12, 31}, 5373484, 6},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.d.ano) + "-" + std::to_string(c.d.mes) + "-" + std::to_string(c.d.dia));
        EXPECT_EQ(c.d.juliano(), c.juliano);
        EXPECT_EQ(c.d.diaDaSemana(), c.diaDaSemana);
        const Data::Civil v = Data::civil(c.juliano);
        EXPECT_EQ(v.ano, c.d.ano);
        EXPECT_EQ(v.mes, c.d.mes);
        EXPECT_EQ(v.dia, c.d.dia);
    }
}

TEST(Calendario, IdaEVoltaDiaADiaSemBuracos) {
    // Starts one day early so that the first pass, for 1/1/1, meets the same "previous plus one"
    // check as the rest.
    std::int64_t anterior = Data{1, 1, 1}.juliano() - 1;
    // Taken from the code under test, so the walk proves just the weekday's steps; its absolute
    // value rests on the known dates above.
    int semana = Data{1, 1, 1}.diaDaSemana();
    for (int ano = 1; ano <= 2400; ++ano)
        for (int mes = 1; mes <= 12; ++mes)
            for (int dia = 1; dia <= Data::diasNoMes(ano, mes); ++dia) {
                const Data d{ano, mes, dia};
                const std::int64_t j = d.juliano();
                ASSERT_EQ(j, anterior + 1) << ano << "-" << mes << "-" << dia;
                ASSERT_EQ(d.diaDaSemana(), semana) << ano << "-" << mes << "-" << dia;
                const Data::Civil v = Data::civil(j);
                ASSERT_TRUE(v.ano == ano && v.mes == mes && v.dia == dia) << j;
                anterior = j;
                // Wraps within 1 to 7: 6 gives 7, and 7 gives 1.
                semana = semana % 7 + 1;
            }
}

TEST(Calendario, DiaAlemDoFimDoMesSegueNoMesSeguinte) {
    // The static form takes the numbers without validating them. February 2024 has 29 days, so its
    // day 31 lies two days further, on 2 March.
    EXPECT_EQ(Data::juliano(2024, 2, 31), Data::juliano(2024, 3, 2));
    EXPECT_EQ(Data::juliano(2023, 12, 32), Data::juliano(2024, 1, 1));
}

TEST(Calendario, AnosBissextosEDatasValidas) {
    EXPECT_TRUE(Data::bissexto(2000));
    EXPECT_TRUE(Data::bissexto(2024));
    // The divisibility rule goes on through zero and below: 0 divides by 400 and -4 by 4, while -1
    // does not.
    EXPECT_TRUE(Data::bissexto(0));
    EXPECT_TRUE(Data::bissexto(-4));
    EXPECT_FALSE(Data::bissexto(1900));
    EXPECT_FALSE(Data::bissexto(2023));
    EXPECT_FALSE(Data::bissexto(-1));

    // Validity is narrower than the arithmetic: years below 1 are refused although juliano()
    // handles them, and a default Data is no valid date.
    const struct {
        Data d;
        bool valida;
    } casos[] = {
        {{2024, 2, 29}, true}, {{2023, 2, 29}, false}, {{1900, 2, 29}, false}, {{2000, 2, 29}, true},
        {{2024, 4, 30}, true}, {{2024, 4, 31}, false}, {{2024, 12, 31}, true}, {{2024, 13, 1}, false},
        {{2024, 0, 1}, false}, {{2024, 1, 0}, false},  {{2024, -1, 1}, false}, {{1, 1, 1}, true},
        {{0, 1, 1}, false},    {{-5, 1, 1}, false},    {{}, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.d.valida(), c.valida) << c.d.ano << "-" << c.d.mes << "-" << c.d.dia;
    // A month outside 1 to 12 has zero days, so no day number fits it.
    EXPECT_EQ(Data::diasNoMes(2024, 0), 0);
    EXPECT_EQ(Data::diasNoMes(2024, 13), 0);
}

}  // namespace
