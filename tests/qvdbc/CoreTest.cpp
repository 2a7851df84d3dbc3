// Core services of the SQL layer: number parsing and formatting, the text buffer, the
// handle ring and the run-time error.
#include <gtest/gtest.h>

#include <climits>

#include "qvdbc/Core.h"

namespace kel {
namespace {

enum class Kind { U8, S8, U16, S16, U32, S32, U64, S64 };

struct ParseCase {
    const char* text;
    Kind kind;
    bool ok;
    long double value;  // wide enough for both 64-bit ranges
};

bool parseAs(Kind k, std::string_view t, long double& out) {
    auto run = [&](auto v) {
        bool r = QVDBC_PARSE(t, v);
        out = static_cast<long double>(v);
        return r;
    };
    switch (k) {
        case Kind::U8: return run(std::uint8_t{});
        case Kind::S8: return run(std::int8_t{});
        case Kind::U16: return run(std::uint16_t{});
        case Kind::S16: return run(std::int16_t{});
        case Kind::U32: return run(std::uint32_t{});
        case Kind::S32: return run(std::int32_t{});
        case Kind::U64: return run(std::uint64_t{});
        case Kind::S64: return run(std::int64_t{});
    }
    return false;
}

TEST(QvdbcParse, RangeCheckedIntegers) {
    const ParseCase cases[] = {
        {" +42", Kind::U8, true, 42},
        {"42 ", Kind::U8, false, 0},
        {"", Kind::U8, false, 0},
        {"+", Kind::U8, false, 0},
        {"   ", Kind::U8, false, 0},
        {"255", Kind::U8, true, 255},
        {"256", Kind::U8, false, 0},
        {"-1", Kind::U8, false, 0},
        {"-128", Kind::S8, true, -128},
        {"-129", Kind::S8, false, 0},
        {"127", Kind::S8, true, 127},
        {"128", Kind::S8, false, 0},
        {"65535", Kind::U16, true, 65535},
        {"-32769", Kind::S16, false, 0},
        {"4294967295", Kind::U32, true, 4294967295.0L},
        {"4294967296", Kind::U32, false, 0},
        {"-2147483648", Kind::S32, true, -2147483648.0L},
        {"18446744073709551615", Kind::U64, true, 18446744073709551615.0L},
        {"18446744073709551616", Kind::U64, false, 0},
        {"20500000000000000000", Kind::U64, false, 0},
        {"-9223372036854775808", Kind::S64, true, -9223372036854775808.0L},
        {"9223372036854775808", Kind::S64, false, 0},
        {"9223372036854775807", Kind::S64, true, 9223372036854775807.0L},
        {"- 5", Kind::S64, true, -5},
        {"-+5", Kind::S64, true, -5},
        {"--5", Kind::S64, false, 0},
        {"1a", Kind::S64, false, 0},
    };
    for (const auto& c : cases) {
        long double v = 0;
        bool ok = parseAs(c.kind, c.text, v);
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
        if (ok && c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(QvdbcParse, DoubleNeverFails) {
    const std::pair<const char*, double> cases[] = {
        {"abc", 0}, {"", 0}, {"  12.5", 12.5}, {"-3.25xyz", -3.25}, {"1e3", 1000}, {"+7", 7}, {"123.45", 123.45},
    };
    for (const auto& [text, expected] : cases) {
        double v = -1;
        EXPECT_TRUE(QVDBC_PARSEDOUBLE(text, v)) << text;
        EXPECT_DOUBLE_EQ(v, expected) << text;
    }
}

TEST(QvdbcFormat, DecimalForms) {
    char area[22];
    std::size_t n = 0;
    ASSERT_TRUE(QVDBC_FORMATUINT64(0, area, sizeof area, n));
    EXPECT_STREQ(area, "0");
    EXPECT_EQ(n, 1u);
    ASSERT_TRUE(QVDBC_FORMATINT64(INT64_MIN, area, sizeof area, n));
    EXPECT_STREQ(area, "-9223372036854775808");
    EXPECT_EQ(n, 20u);
    ASSERT_TRUE(QVDBC_FORMATUINT64(UINT64_MAX, area, sizeof area, n));
    EXPECT_STREQ(area, "18446744073709551615");
    EXPECT_FALSE(QVDBC_FORMATUINT64(123, area, 3, n));  // three digits and the zero byte need 4
    EXPECT_FALSE(QVDBC_FORMATUINT64(0, area, 1, n));
}

TEST(QvdbcTextBuffer, AppendsNumbersAndGrowsInSteps) {
    QvdbcTextBuffer b;
    b.assign("Erro ", -1);
    b.appendNumber(0);
    EXPECT_EQ(b.text(), "Erro 0");
    b.appendNumber(std::int8_t{-5});
    EXPECT_EQ(b.text(), "Erro 0-5");

    QvdbcTextBuffer r;
    r.reserve(1);
    EXPECT_EQ(r.capacity(), 16384u);
    QvdbcTextBuffer r2;
    r2.reserve(16385);
    EXPECT_EQ(r2.capacity(), 32768u);
}

TEST(QvdbcTextBuffer, BorrowsUntilWritten) {
    const char bytes[] = {'1', '2', '3', 'x'};
    QvdbcTextBuffer b;
    b.attach(bytes, 3);
    EXPECT_TRUE(b.borrowed());
    EXPECT_EQ(b.capacity(), 0u);
    std::uint16_t v = 0;
    EXPECT_TRUE(b.parse(v));
    EXPECT_EQ(v, 123);
    b.append("4", 1);
    EXPECT_FALSE(b.borrowed());
    EXPECT_EQ(b.text(), "1234");
    EXPECT_EQ(bytes[3], 'x');  // the borrowed bytes were not written
    b.assign("abc", 0);
    EXPECT_EQ(b.length(), 0);
}

TEST(QvdbcHandleRing, RemovesFirstMatchAndMovesHead) {
    QvdbcHandleRing<int> ring;
    ring.remove(5);  // absent: nothing
    EXPECT_TRUE(ring.empty());
    ring.add(1);
    ring.remove(1);
    EXPECT_TRUE(ring.empty());

    ring.add(1);
    ring.add(2);
    ring.add(3);
    ring.remove(9);
    EXPECT_EQ(ring.value(ring.head()), 1);
    ring.remove(1);
    EXPECT_EQ(ring.value(ring.head()), 2);
    EXPECT_EQ(ring.value(ring.next(ring.head())), 3);
    EXPECT_EQ(ring.value(ring.previous(ring.head())), 3);
    ring.remove(3);
    EXPECT_EQ(ring.next(ring.head()), ring.head());
}

TEST(QvdbcRuntimeError, CarriesItsOwnCopyOfTheArguments) {
    std::vector<std::string> args{"a", "b"};
    try {
        QVDBC_RTERRORAPI_GENERATEERROR(1, 3, "OPERACAO", args);
        FAIL();
    } catch (const QvdbcRuntimeError& e) {
        args[0] = "changed";
        EXPECT_EQ(e.subsystem(), "QVDBC");
        EXPECT_EQ(e.genericCode(), 1);
        EXPECT_EQ(e.subCode(), 3);
        EXPECT_EQ(e.operation(), "OPERACAO");
        EXPECT_EQ(e.arguments(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(e.osCode(), 0);
    }
    try {
        QVDBC_BASEARGUMENTERROR("MYSQL_PING");
    } catch (const QvdbcRuntimeError& e) {
        EXPECT_EQ(e.subCode(), 9999);
        EXPECT_EQ(e.genericCode(), 1);
    }
}

TEST(QvdbcLibrary, MissingFileGivesTheSystemText) {
    EXPECT_EQ(QVDBC_OPENLIBRARY("/nonexistent/libx.so"), nullptr);
    EXPECT_NE(QVDBC_LASTOSERRORTEXT().find("No such file"), std::string::npos) << QVDBC_LASTOSERRORTEXT();
}

}  // namespace
}  // namespace kel
