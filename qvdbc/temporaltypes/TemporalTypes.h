// Temporal values of the SQL layer: a calendar date kept as a Julian day number, a signed
// duration or time of day in milliseconds, a date with a time of day, and the pattern
// formatter that reads and writes them ("%y-%M$z-%d$z" and friends).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kel {

class QVSQLDate {
public:
    QVSQLDate(int day, int month, int year);
    // A Julian day number, turned into day, month and year first.
    explicit QVSQLDate(std::int64_t julianDay);
    // Parsed with the pattern; day, month and year are all required.
    QVSQLDate(const std::string& text, const std::string& pattern);

    int day() const;
    int month() const;
    int year() const;
    bool isValid() const { return nJulianDay >= 0; }
    // -1 for an invalid date.
    std::int64_t julianDay() const { return nJulianDay; }
    bool equals(const QVSQLDate& other) const { return nJulianDay == other.nJulianDay; }
    bool isAfterThan(const QVSQLDate& other) const { return nJulianDay > other.nJulianDay; }
    bool isBeforeThan(const QVSQLDate& other) const { return nJulianDay < other.nJulianDay; }
    bool operator==(const QVSQLDate& o) const { return equals(o); }

private:
    void fromParts(std::int64_t d, std::int64_t m, std::int64_t y);
    std::int64_t nJulianDay = -1;
};

class QVSQLTime {
public:
    static constexpr std::int64_t kInvalid = 4294967295LL;

    explicit QVSQLTime(std::int64_t totalMilliseconds);
    QVSQLTime(int hour, int minute, int second, int millisecond);
    // Parsed with the pattern; hour, minute and second required, the fraction optional.
    QVSQLTime(const std::string& text, const std::string& pattern);

    // The parts of a valid time (the hour carries the sign); 0 for an invalid one. A negative
    // total under one hour has hour 0: its sign shows in totalMilliseconds.
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    std::int64_t totalMilliseconds() const { return nTotalMilliseconds; }
    bool isValid() const { return nTotalMilliseconds != kInvalid; }
    bool equals(const QVSQLTime& other) const { return nTotalMilliseconds == other.nTotalMilliseconds; }
    bool isGreaterThan(const QVSQLTime& other) const { return nTotalMilliseconds > other.nTotalMilliseconds; }
    bool isLessThan(const QVSQLTime& other) const { return nTotalMilliseconds < other.nTotalMilliseconds; }
    // other - this.
    QVSQLTime elapsedTo(const QVSQLTime& other) const;
    bool operator==(const QVSQLTime& o) const { return equals(o); }

    static bool validParts(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms);

private:
    void fromParts(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms);
    std::int64_t nTotalMilliseconds = kInvalid;
};

class QVSQLDateTime {
public:
    QVSQLDateTime(int day, int month, int year, int hour, int minute, int second, int millisecond);
    // Parsed with the pattern; everything but the fraction required.
    QVSQLDateTime(const std::string& text, const std::string& pattern);
    QVSQLDateTime(const QVSQLDate& date, const QVSQLTime& time);

    int day() const;
    int month() const;
    int year() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    bool isValid() const;
    bool equals(const QVSQLDateTime& other) const;
    bool isAfterThan(const QVSQLDateTime& other) const;
    bool isBeforeThan(const QVSQLDateTime& other) const;
    bool operator==(const QVSQLDateTime& o) const { return equals(o); }

    const std::optional<QVSQLDate>& date() const { return oSQLDate; }
    const std::optional<QVSQLTime>& time() const { return oSQLTime; }

private:
    void fromParts(std::int64_t d, std::int64_t mo, std::int64_t y, std::int64_t h, std::int64_t mi, std::int64_t s,
                   std::int64_t ms);
    std::optional<QVSQLDate> oSQLDate;
    std::optional<QVSQLTime> oSQLTime;
};

// Pattern fields.
enum QVFormatField : int {
    QVFORMAT_LITERAL = -1,
    QVFORMAT_DAY = 1,
    QVFORMAT_MONTH = 2,
    QVFORMAT_YEAR = 3,
    QVFORMAT_HOUR = 4,
    QVFORMAT_MINUTE = 5,
    QVFORMAT_SECOND = 6,
    QVFORMAT_FRACTION = 7,
};
// Modifier bits: z zero-filled two digits, l long (changes nothing), s short form.
enum QVFormatModifier : int { QVFORMAT_MOD_Z = 1, QVFORMAT_MOD_L = 2, QVFORMAT_MOD_S = 4 };

namespace detail {
class FormatToken {
public:
    FormatToken(std::string rawData, int fieldType, int modifiers = 0)
        : cRawData(std::move(rawData)), nFieldType(fieldType), nModifiers(modifiers) {}
    const std::string& rawData() const { return cRawData; }
    int fieldType() const { return nFieldType; }
    int modifiers() const { return nModifiers; }
    bool hasModifier(int bit) const { return (nModifiers & bit) != 0; }

private:
    std::string cRawData;
    int nFieldType;
    int nModifiers;
};
}  // namespace detail

class QVTemporalTypeFormatter {
public:
    QVTemporalTypeFormatter() = default;
    explicit QVTemporalTypeFormatter(const std::string& pattern) { setPattern(pattern); }

    // False for a pattern without any field or "%%" token (the tokens stay as they were) or
    // with a modifier the field does not take (the tokens stay as far as they got).
    bool setPattern(const std::string& pattern);
    // Field number -> the digits read for it; empty when the text does not match.
    std::map<int, std::string> extractFieldValues(const std::string& text) const;
    std::vector<int> fields() const;
    // A field the value has no part for raises the run-time error (subcode 1).
    std::string format(const QVSQLDate& value) const;
    std::string format(const QVSQLTime& value) const;
    std::string format(const QVSQLDateTime& value) const;

    const std::optional<std::vector<detail::FormatToken>>& tokens() const { return aTokens; }

private:
    template <class V>
    std::string formatValue(const V& value, const char* kind) const;
    std::optional<std::vector<detail::FormatToken>> aTokens;
};

}  // namespace kel
