// Dates, times and date-times of the SQL layer and their pattern formatter.
#include <gtest/gtest.h>

#include "qvdbc/Core.h"
#include "qvdbc/temporaltypes/TemporalTypes.h"

namespace kel {
namespace {

TEST(QVSQLDate, ValidityAndJulianDay) {
    struct Case {
        int d, m, y;
        bool valid;
    };
    const Case cases[] = {
        {29, 2, 2024, true}, {29, 2, 2023, false}, {29, 2, 1900, false}, {29, 2, 2000, true},
        {0, 1, 2024, false}, {1, 13, 2024, false}, {1, 0, 2024, false}, {1, 1, 0, false},
        {31, 4, 2024, false}, {30, 4, 2024, true}, {31, 12, 1999, true},
        {29, 2, -1, true},  // year -1 is astronomical year 0, a leap year
    };
    for (const auto& c : cases) {
        QVSQLDate d(c.d, c.m, c.y);
        EXPECT_EQ(d.isValid(), c.valid) << c.d << "/" << c.m << "/" << c.y;
        if (c.valid && c.y > 0) {
            EXPECT_EQ(d.day(), c.d);
            EXPECT_EQ(d.month(), c.m);
            EXPECT_EQ(d.year(), c.y);
        }
        if (!c.valid) {
            EXPECT_EQ(d.day() + d.month() + d.year(), 0);
        }
    }
    EXPECT_EQ(QVSQLDate(1, 1, 2000).julianDay(), 2451545);
    QVSQLDate fromNumber(std::int64_t{2451545});
    EXPECT_TRUE(fromNumber.equals(QVSQLDate(1, 1, 2000)));
    // Julian day 0 is 24 Nov -4714, whose number by the forward formula is negative.
    EXPECT_FALSE(QVSQLDate(std::int64_t{0}).isValid());
}

TEST(QVSQLDate, OrderTreatsInvalidAsMinusOne) {
    QVSQLDate a(1, 1, 2024), b(2, 1, 2024), bad(0, 0, 0);
    EXPECT_TRUE(b.isAfterThan(a));
    EXPECT_TRUE(a.isBeforeThan(b));
    EXPECT_TRUE(bad.isBeforeThan(a));
    EXPECT_TRUE(bad.equals(QVSQLDate(31, 2, 2024)));
}

TEST(QVSQLDate, FromTextAndPattern) {
    struct Case {
        const char *text, *pattern;
        bool valid;
        int d, m, y;
    };
    const Case cases[] = {
        {"2024-1-15", "%y-%M$z-%d$z", false, 0, 0, 0},
        {"2024-01-15", "%y-%M$z-%d$z", true, 15, 1, 2024},
        {"2024-01-155", "%y-%M$z-%d$z", false, 0, 0, 0},
        {"5/3/2024", "%d/%M/%y", true, 5, 3, 2024},
        {"05/03/24", "%d$z/%M$z/%y$s", true, 5, 3, 24},
        {"5/3", "%d/%M", false, 0, 0, 0},          // the year is required
        {"2024-01-15", "abc", false, 0, 0, 0},     // refused pattern
        {"", "%y-%M$z-%d$z", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        QVSQLDate d(c.text, c.pattern);
        EXPECT_EQ(d.isValid(), c.valid) << c.text << " " << c.pattern;
        EXPECT_EQ(d.day(), c.d) << c.text;
        EXPECT_EQ(d.month(), c.m) << c.text;
        EXPECT_EQ(d.year(), c.y) << c.text;
    }
}

TEST(QVSQLTime, PartLimits) {
    struct Case {
        int h, m, s, ms;
        bool valid;
        std::int64_t total;
    };
    const Case cases[] = {
        {1193, 2, 47, 275, true, 4294967275LL}, {1193, 2, 47, 276, false, 0}, {1193, 1, 59, 0, false, 0},
        {-1193, 2, 47, 275, true, -4294967275LL}, {1192, 59, 59, 999, true, 4294799999LL},
        {1194, 0, 0, 0, false, 0}, {0, 60, 0, 0, false, 0}, {0, 0, 0, 1000, false, 0},
        {-1, 30, 0, 0, true, -5400000}, {10, 20, 30, 0, true, 37230000},
    };
    for (const auto& c : cases) {
        QVSQLTime t(c.h, c.m, c.s, c.ms);
        EXPECT_EQ(t.isValid(), c.valid) << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
        if (c.valid) {
            EXPECT_EQ(t.totalMilliseconds(), c.total);
            EXPECT_EQ(t.hour(), c.h);
            EXPECT_EQ(t.minute(), c.m);
        } else {
            EXPECT_EQ(t.hour() + t.minute() + t.second() + t.millisecond(), 0);
        }
    }
    EXPECT_FALSE(QVSQLTime(QVSQLTime::kInvalid).isValid());
    EXPECT_EQ(QVSQLTime(std::int64_t{-4294967275LL}).hour(), -1193);
}

TEST(QVSQLTime, ElapsedKeepsTheSign) {
    QVSQLTime ten(10, 0, 0, 0);
    QVSQLTime half = ten.elapsedTo(QVSQLTime(9, 30, 0, 0));
    EXPECT_EQ(half.totalMilliseconds(), -1800000);
    EXPECT_EQ(half.hour(), 0);
    EXPECT_EQ(half.minute(), 30);
    EXPECT_TRUE(half.isLessThan(QVSQLTime(0, 0, 0, 0)));
    QVSQLTime back = ten.elapsedTo(QVSQLTime(8, 30, 0, 0));
    EXPECT_EQ(back.hour(), -1);
    EXPECT_EQ(back.minute(), 30);
    EXPECT_EQ(back.totalMilliseconds(), -5400000);
    EXPECT_EQ(QVSQLTime(9, 30, 0, 0).elapsedTo(ten).totalMilliseconds(), 1800000);
}

TEST(QVSQLTime, FromTextAndPattern) {
    struct Case {
        const char *text, *pattern;
        std::int64_t total;
    };
    const Case cases[] = {
        {"10:20:30", "%h$z:%m$z:%s$z", 37230000},
        {"838:59:59", "%h$z:%m$z:%s$z", 0},  // no match: the valid time 00:00:00
        {"-01:30:00", "%h$z:%m$z:%s$z", 0},
        {"1:02:03.456", "%h:%m:%s.%f$s", 3723456},
        {"1:02:03.000456", "%h:%m:%s.%f", 3723456},  // six digits read as milliseconds
        {"1:02", "%h:%m", 0},                        // the second is required
    };
    for (const auto& c : cases) {
        QVSQLTime t(c.text, c.pattern);
        EXPECT_TRUE(t.isValid()) << c.text;
        EXPECT_EQ(t.totalMilliseconds(), c.total) << c.text;
    }
}

TEST(QVSQLDateTime, ValidityEqualityAndOrder) {
    QVSQLDateTime a(15, 1, 2024, 10, 0, 0, 0), b(15, 1, 2024, 10, 0, 0, 1), c(16, 1, 2024, 0, 0, 0, 0);
    QVSQLDateTime bad(15, 1, 2024, 24, 0, 0, 0), bad2(30, 2, 2024, 0, 0, 0, 0);
    EXPECT_TRUE(a.isValid());
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.date().has_value());
    EXPECT_EQ(bad.day(), 0);
    EXPECT_TRUE(bad.equals(bad2));
    EXPECT_FALSE(bad.equals(a));
    EXPECT_FALSE(a.equals(bad));
    EXPECT_FALSE(bad.isAfterThan(a));
    EXPECT_FALSE(bad.isBeforeThan(a));
    EXPECT_FALSE(a.isAfterThan(bad));
    EXPECT_TRUE(b.isAfterThan(a));
    EXPECT_TRUE(c.isAfterThan(b));
    EXPECT_TRUE(a.isBeforeThan(c));
    EXPECT_TRUE(QVSQLDateTime(QVSQLDate(15, 1, 2024), QVSQLTime(10, 0, 0, 0)).equals(a));
    EXPECT_FALSE(QVSQLDateTime(QVSQLDate(15, 1, 2024), QVSQLTime(25, 0, 0, 0)).isValid());

    QVSQLDateTime t("2024-01-15 10:20:30", "%y-%M$z-%d$z %h$z:%m$z:%s$z");
    EXPECT_TRUE(t.equals(QVSQLDateTime(15, 1, 2024, 10, 20, 30, 0)));
    EXPECT_FALSE(QVSQLDateTime("2024-01-15 10:20", "%y-%M$z-%d$z %h$z:%m$z").isValid());
}

TEST(QVTemporalTypeFormatter, PatternParsing) {
    QVTemporalTypeFormatter f;
    EXPECT_FALSE(f.setPattern("abc"));
    EXPECT_FALSE(f.tokens().has_value());
    ASSERT_TRUE(f.setPattern("%y-%M$z-%d$z"));
    EXPECT_EQ(f.fields(), (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(f.setPattern("no fields"));
    EXPECT_EQ(f.fields(), (std::vector<int>{3, 2, 1}));  // a pattern without a match changes nothing
    EXPECT_FALSE(f.setPattern("%d$s"));
    EXPECT_FALSE(f.setPattern("%h$l"));
    EXPECT_TRUE(f.setPattern("%y$l%f$ls"));
    ASSERT_TRUE(f.setPattern("100%%$z %d"));
    ASSERT_EQ(f.tokens()->size(), 4u);  // "100", "%", " ", "%d"
    EXPECT_EQ((*f.tokens())[0].rawData(), "100");
    EXPECT_EQ((*f.tokens())[1].rawData(), "%");
    EXPECT_EQ(f.extractFieldValues("100% 7"), (std::map<int, std::string>{{1, "7"}}));
    EXPECT_TRUE(f.extractFieldValues("100% 7x").empty());
    EXPECT_TRUE(f.extractFieldValues("100% ").empty());
    // A later token of the same field replaces the earlier digits.
    ASSERT_TRUE(f.setPattern("%d-%d"));
    EXPECT_EQ(f.extractFieldValues("1-22"), (std::map<int, std::string>{{1, "22"}}));
}

TEST(QVTemporalTypeFormatter, Formatting) {
    struct Case {
        const char* pattern;
        std::string expected;
    };
    QVSQLDate date(5, 3, 2024);
    const Case dates[] = {
        {"%d/%M/%y", "5/3/2024"}, {"%d$z/%M$z/%y", "05/03/2024"}, {"%y$s", "**"}, {"[%%]%d", "[%]5"},
    };
    for (const auto& c : dates) EXPECT_EQ(QVTemporalTypeFormatter(c.pattern).format(date), c.expected) << c.pattern;
    // The sign stays in front inside the width; the calendar reads year -5 back as -6 (the
    // day-to-date conversion has no year 0, the date-to-day one takes the year as given).
    EXPECT_EQ(QVTemporalTypeFormatter("%y").format(QVSQLDate(1, 1, -5)), "-006");

    QVSQLTime time(-5, 7, 9, 7);
    const Case times[] = {
        {"%h$z:%m$z:%s$z", "-5:07:09"}, {"%h:%m:%s", "-5:7:9"}, {"%f$s", "007"}, {"%f", "007000"},
    };
    for (const auto& c : times) EXPECT_EQ(QVTemporalTypeFormatter(c.pattern).format(time), c.expected) << c.pattern;

    QVSQLDateTime dt(15, 1, 2024, 10, 20, 30, 0);
    EXPECT_EQ(QVTemporalTypeFormatter("%d$z/%M$z/%y %h$z:%m$z").format(dt), "15/01/2024 10:20");

    try {
        QVTemporalTypeFormatter("%h").format(date);
        FAIL() << "a date has no hour";
    } catch (const QvdbcRuntimeError& e) {
        EXPECT_EQ(e.subCode(), 1);
    }
}

}  // namespace
}  // namespace kel
