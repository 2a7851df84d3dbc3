/*
 * Keeps calendar dates, durations and date-times as values and converts them to and from text by
 * pattern. A date is held as a Julian day number, a time as a signed count of milliseconds, and a
 * date-time as a date and a time that are set together. When text is read, the pattern is split
 * into tokens, the tokens pick out digit runs, and the resulting numbers pass a range check before
 * they are stored. Formatting walks the same tokens and asks the value for each part. Values out
 * of range are stored as invalid instead of raising an error, and their parts read as 0.
 */
#include "qvdbc/temporaltypes/TemporalTypes.h"

// Has to be defined before pcre2.h is included; it maps the plain pcre2_ names to the 8-bit
// functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>

#include "qvdbc/Core.h"
#include "src/common/Data.h"
#include "src/common/Util.h"

namespace kel {

namespace {

void partsFromJulian(std::int64_t jd, std::int64_t& d, std::int64_t& m, std::int64_t& y) {
    const Data::Civil c = Data::civil(jd);
    d = c.dia;
    m = c.mes;
    // Civil year 0 becomes -1 and -4 becomes -5. validDate makes the opposite shift before it asks
    // for a month length, so the two must change together.
    y = c.ano <= 0 ? c.ano - 1 : c.ano;  // there is no year 0
}

// Years before 1 count from -1 here, so -1 is the astronomers' 0.
bool validDate(std::int64_t d, std::int64_t m, std::int64_t y) {
    // Year 0 is refused outright, and a year such as -5 is looked up as -4.
    if (d < 1 || y == 0) return false;
    return d <= Data::diasNoMes(y < 1 ? y + 1 : y, m);
}

// The hour carries the sign for the whole duration: -1, 30, 0, 0 gives -(3600000 + 1800000) =
// -5400000. An hour of 0 has no sign, so a negative time shorter than one hour can be made only
// from its total.
std::int64_t totalFromParts(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms) {
    std::int64_t t = (h < 0 ? -h : h) * 3600000 + m * 60000 + s * 1000 + ms;
    return h < 0 ? -t : t;
}

// Splits the absolute value and puts the sign back on the hour alone; minutes, seconds and
// milliseconds are never negative. -5400000 gives hour -1 and minute 30, while -1800000 gives hour
// 0 and minute 30.
void partsFromTotal(std::int64_t t, std::int64_t& h, std::int64_t& m, std::int64_t& s, std::int64_t& ms) {
    std::int64_t a = t < 0 ? -t : t;
    ms = a % 1000;
    s = (a / 1000) % 60;
    m = (a / 60000) % 60;
    h = a / 3600000;
    if (t < 0) h = -h;
}

// Digits of one field token: {min, max}.
std::pair<int, int> digitRange(const detail::FormatToken& t) {
    // Year and fraction have a fixed width, four or two digits and six or three. The other fields
    // take one or two digits, or exactly two with $z.
    switch (t.fieldType()) {
        case QVFORMAT_YEAR: return t.hasModifier(QVFORMAT_MOD_S) ? std::pair{2, 2} : std::pair{4, 4};
        case QVFORMAT_FRACTION: return t.hasModifier(QVFORMAT_MOD_S) ? std::pair{3, 3} : std::pair{6, 6};
        default: return t.hasModifier(QVFORMAT_MOD_Z) ? std::pair{2, 2} : std::pair{1, 2};
    }
}

// setPattern refuses a pattern with a modifier outside this set, so "%d$s" and "%y$z" both fail.
int acceptedModifiers(int field) {
    return field == QVFORMAT_YEAR || field == QVFORMAT_FRACTION ? (QVFORMAT_MOD_L | QVFORMAT_MOD_S) : QVFORMAT_MOD_Z;
}

// Case matters: M is the month and m the minute. The token expression lets through only these
// letters and '%', which setPattern handles before it calls this.
int fieldOfLetter(char c) {
    switch (c) {
        case 'd': return QVFORMAT_DAY;
        case 'M': return QVFORMAT_MONTH;
        case 'y': return QVFORMAT_YEAR;
        case 'h': return QVFORMAT_HOUR;
        case 'm': return QVFORMAT_MINUTE;
        case 's': return QVFORMAT_SECOND;
        case 'f': return QVFORMAT_FRACTION;
        default: return 0;
    }
}

// The letter s is a modifier here but the seconds field in fieldOfLetter; its place after the '$'
// decides which one applies.
int modifierOfLetter(char c) {
    switch (c) {
        case 'z': return QVFORMAT_MOD_Z;
        case 'l': return QVFORMAT_MOD_L;
        case 's': return QVFORMAT_MOD_S;
        default: return 0;
    }
}

// Compiled once and kept for the life of the process. Group 1 is the field letter or a second '%',
// and group 2 holds the modifier letters without the '$'. The result is null if compiling fails,
// which setPattern checks.
const pcre2_code* tokenRegex() {
    static pcre2_code* re = [] {
        int err = 0;
        PCRE2_SIZE off = 0;
        static const char kPadrao[] = "%([dMyhmsf%])(?:\\$([zls]+))?";
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPadrao), PCRE2_ZERO_TERMINATED, 0, &err, &off, nullptr);
    }();
    return re;
}

// The parts of a value of each kind; a part the kind lacks is nothing.
std::optional<std::int64_t> partOf(const QVSQLDate& v, int field) {
    // A date has no clock fields. The empty result lets formatValue tell a field that does not
    // belong to the kind from one whose value is 0.
    switch (field) {
        case QVFORMAT_DAY: return v.day();
        case QVFORMAT_MONTH: return v.month();
        case QVFORMAT_YEAR: return v.year();
        default: return std::nullopt;
    }
}
std::optional<std::int64_t> partOf(const QVSQLTime& v, int field) {
    switch (field) {
        case QVFORMAT_HOUR: return v.hour();
        case QVFORMAT_MINUTE: return v.minute();
        case QVFORMAT_SECOND: return v.second();
        case QVFORMAT_FRACTION: return v.millisecond();
        default: return std::nullopt;
    }
}
std::optional<std::int64_t> partOf(const QVSQLDateTime& v, int field) {
    switch (field) {
        case QVFORMAT_DAY: return v.day();
        case QVFORMAT_MONTH: return v.month();
        case QVFORMAT_YEAR: return v.year();
        case QVFORMAT_HOUR: return v.hour();
        case QVFORMAT_MINUTE: return v.minute();
        case QVFORMAT_SECOND: return v.second();
        case QVFORMAT_FRACTION: return v.millisecond();
        default: return std::nullopt;
    }
}

// Reads the text with the pattern; true when every required field was found.
bool readFields(const std::string& text, const std::string& pattern, std::initializer_list<int> required,
                std::map<int, std::int64_t>& parts) {
    QVTemporalTypeFormatter f;
    if (!f.setPattern(pattern)) return false;
    auto m = f.extractFieldValues(text);
    // Presence is checked before anything is copied, so parts stays untouched on failure. The
    // pattern itself must contain the required fields, or even a text that fits it is refused.
    for (int r : required)
        if (!m.count(r)) return false;
    // Base 10 is given explicitly, so "08" is read as 8 and not as a faulty octal number.
    for (const auto& [field, digits] : m) parts[field] = std::strtoll(digits.c_str(), nullptr, 10);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// QVSQLDate

QVSQLDate::QVSQLDate(int day, int month, int year) { fromParts(day, month, year); }

// Goes through calendar parts and back, so that fromParts stays the single place that decides
// whether a date is valid.
QVSQLDate::QVSQLDate(std::int64_t julianDay) {
    std::int64_t d = 0, m = 0, y = 0;
    partsFromJulian(julianDay, d, m, y);
    fromParts(d, m, y);
}

QVSQLDate::QVSQLDate(const std::string& text, const std::string& pattern) {
    std::map<int, std::int64_t> p;
    if (readFields(text, pattern, {QVFORMAT_DAY, QVFORMAT_MONTH, QVFORMAT_YEAR}, p))
        fromParts(p[QVFORMAT_DAY], p[QVFORMAT_MONTH], p[QVFORMAT_YEAR]);
    else
        fromParts(0, 0, 0);
}

void QVSQLDate::fromParts(std::int64_t d, std::int64_t m, std::int64_t y) {
    // -1 is stored first and stands for no date; an early return leaves it in place.
    nJulianDay = -1;
    if (!validDate(d, m, y)) return;
    std::int64_t jd = Data::juliano(y, m, d);
    // A date can pass the calendar check and still lie before day 0 of the Julian count. It is
    // folded into -1, so that there is a single invalid number.
    nJulianDay = jd >= 0 ? jd : -1;
}

// The calendar parts are not stored; each accessor works them out again from the day number. A
// result of 0 means an invalid date, since no valid day, month or year is 0.
int QVSQLDate::day() const {
    if (!isValid()) return 0;
    std::int64_t d, m, y;
    partsFromJulian(nJulianDay, d, m, y);
    return static_cast<int>(d);
}
int QVSQLDate::month() const {
    if (!isValid()) return 0;
    std::int64_t d, m, y;
    partsFromJulian(nJulianDay, d, m, y);
    return static_cast<int>(m);
}
int QVSQLDate::year() const {
    if (!isValid()) return 0;
    std::int64_t d, m, y;
    partsFromJulian(nJulianDay, d, m, y);
    return static_cast<int>(y);
}

// ---------------------------------------------------------------------------------------
// QVSQLTime

bool QVSQLTime::validParts(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms) {
    // The largest duration is 1193:02:47.275 in either direction, which is 4294967275 ms. That is
    // more than a signed 32-bit integer holds, so the totals must stay 64-bit.
    if (h == 1193 || h == -1193) return m >= 0 && m <= 2 && s >= 0 && s <= 47 && ms >= 0 && ms <= 275;
    return h >= -1192 && h <= 1192 && m >= 0 && m <= 59 && s >= 0 && s <= 59 && ms >= 0 && ms <= 999;
}

QVSQLTime::QVSQLTime(std::int64_t totalMilliseconds) {
    // The parts serve only the range check. 4294967276 splits into 1193:02:47.276, one millisecond
    // over the limit, and is stored as kInvalid.
    std::int64_t h, m, s, ms;
    partsFromTotal(totalMilliseconds, h, m, s, ms);
    // The total itself is kept, so that a negative duration under one hour keeps its sign.
    nTotalMilliseconds = validParts(h, m, s, ms) ? totalMilliseconds : kInvalid;
}

// A negative time is given by a negative hour; minute, second and millisecond stay positive, as
// validParts refuses negative ones.
QVSQLTime::QVSQLTime(int hour, int minute, int second, int millisecond) { fromParts(hour, minute, second, millisecond); }

QVSQLTime::QVSQLTime(const std::string& text, const std::string& pattern) {
    // Hour, minute and second are required, while a pattern without a fraction field counts as 0
    // ms.
    std::map<int, std::int64_t> p;
    if (readFields(text, pattern, {QVFORMAT_HOUR, QVFORMAT_MINUTE, QVFORMAT_SECOND}, p))
        fromParts(p[QVFORMAT_HOUR], p[QVFORMAT_MINUTE], p[QVFORMAT_SECOND],
                  p.count(QVFORMAT_FRACTION) ? p[QVFORMAT_FRACTION] : 0);
    else
        fromParts(0, 0, 0, 0);
}

void QVSQLTime::fromParts(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms) {
    nTotalMilliseconds = validParts(h, m, s, ms) ? totalFromParts(h, m, s, ms) : kInvalid;
}

// The sign of the time shows only here, and not at all when it is shorter than one hour. A result
// of 0 can be a valid hour or an invalid time, so callers need isValid to tell them apart.
int QVSQLTime::hour() const {
    if (!isValid()) return 0;
    std::int64_t h, m, s, ms;
    partsFromTotal(nTotalMilliseconds, h, m, s, ms);
    return static_cast<int>(h);
}
int QVSQLTime::minute() const {
    if (!isValid()) return 0;
    std::int64_t h, m, s, ms;
    partsFromTotal(nTotalMilliseconds, h, m, s, ms);
    return static_cast<int>(m);
}
int QVSQLTime::second() const {
    if (!isValid()) return 0;
    std::int64_t h, m, s, ms;
    partsFromTotal(nTotalMilliseconds, h, m, s, ms);
    return static_cast<int>(s);
}
int QVSQLTime::millisecond() const {
    if (!isValid()) return 0;
    std::int64_t h, m, s, ms;
    partsFromTotal(nTotalMilliseconds, h, m, s, ms);
    return static_cast<int>(ms);
}

// The result is other minus this one, so an earlier other gives a negative duration: from 10:00 to
// 09:30 is 34200000 - 36000000 = -1800000. The constructor checks the range of the difference.
QVSQLTime QVSQLTime::elapsedTo(const QVSQLTime& other) const {
    return QVSQLTime(other.nTotalMilliseconds - nTotalMilliseconds);
}

// ---------------------------------------------------------------------------------------
// QVSQLDateTime

QVSQLDateTime::QVSQLDateTime(int day, int month, int year, int hour, int minute, int second, int millisecond) {
    fromParts(day, month, year, hour, minute, second, millisecond);
}

QVSQLDateTime::QVSQLDateTime(const std::string& text, const std::string& pattern) {
    std::map<int, std::int64_t> p;
    // Six fields are required and only the fraction may be missing. The zeros in the fallback give
    // an invalid value, as day 0 is refused.
    if (readFields(text, pattern,
                   {QVFORMAT_DAY, QVFORMAT_MONTH, QVFORMAT_YEAR, QVFORMAT_HOUR, QVFORMAT_MINUTE, QVFORMAT_SECOND}, p))
        fromParts(p[QVFORMAT_DAY], p[QVFORMAT_MONTH], p[QVFORMAT_YEAR], p[QVFORMAT_HOUR], p[QVFORMAT_MINUTE],
                  p[QVFORMAT_SECOND], p.count(QVFORMAT_FRACTION) ? p[QVFORMAT_FRACTION] : 0);
    else
        fromParts(0, 0, 0, 0, 0, 0, 0);
}

// Passes through the same check as the other constructors, so a time of 24 hours or more, which is
// valid as a duration, makes the date-time invalid.
QVSQLDateTime::QVSQLDateTime(const QVSQLDate& date, const QVSQLTime& time) {
    fromParts(date.day(), date.month(), date.year(), time.hour(), time.minute(), time.second(), time.millisecond());
}

void QVSQLDateTime::fromParts(std::int64_t d, std::int64_t mo, std::int64_t y, std::int64_t h, std::int64_t mi,
                              std::int64_t s, std::int64_t ms) {
    // Both halves are cleared first and set together at the end, so the object holds a whole
    // date-time or nothing.
    oSQLDate.reset();
    oSQLTime.reset();
    // The hour limit is tighter than the one in validParts, which allows durations far beyond a
    // day.
    if (h < 0 || h > 23 || !validDate(d, mo, y) || !QVSQLTime::validParts(h, mi, s, ms)) return;
    QVSQLDate date(static_cast<int>(d), static_cast<int>(mo), static_cast<int>(y));
    QVSQLTime time(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), static_cast<int>(ms));
    // Needed although the parts were checked, because a date before Julian day 0 passes validDate
    // and is still invalid.
    if (!date.isValid() || !time.isValid()) return;
    oSQLDate = date;
    oSQLTime = time;
}

bool QVSQLDateTime::isValid() const { return oSQLDate && oSQLTime && oSQLDate->isValid() && oSQLTime->isValid(); }

// The optional is tested before it is read in each of these accessors, so an empty date-time gives
// 0 for each part.
int QVSQLDateTime::day() const { return oSQLDate && oSQLDate->isValid() ? oSQLDate->day() : 0; }
int QVSQLDateTime::month() const { return oSQLDate && oSQLDate->isValid() ? oSQLDate->month() : 0; }
int QVSQLDateTime::year() const { return oSQLDate && oSQLDate->isValid() ? oSQLDate->year() : 0; }
int QVSQLDateTime::hour() const { return oSQLTime && oSQLTime->isValid() ? oSQLTime->hour() : 0; }
int QVSQLDateTime::minute() const { return oSQLTime && oSQLTime->isValid() ? oSQLTime->minute() : 0; }
int QVSQLDateTime::second() const { return oSQLTime && oSQLTime->isValid() ? oSQLTime->second() : 0; }
int QVSQLDateTime::millisecond() const { return oSQLTime && oSQLTime->isValid() ? oSQLTime->millisecond() : 0; }

// Two invalid values count as equal, and an invalid one never equals a valid one.
bool QVSQLDateTime::equals(const QVSQLDateTime& other) const {
    if (!isValid()) return !other.isValid();
    return other.isValid() && oSQLDate->equals(*other.oSQLDate) && oSQLTime->equals(*other.oSQLTime);
}

// The date decides first, and the time counts only on the same day. An invalid value is neither
// after nor before another, so a false result here does not imply "before or equal".
bool QVSQLDateTime::isAfterThan(const QVSQLDateTime& other) const {
    if (!isValid() || !other.isValid()) return false;
    if (oSQLDate->isAfterThan(*other.oSQLDate)) return true;
    return oSQLDate->equals(*other.oSQLDate) && oSQLTime->isGreaterThan(*other.oSQLTime);
}

bool QVSQLDateTime::isBeforeThan(const QVSQLDateTime& other) const {
    if (!isValid() || !other.isValid()) return false;
    if (oSQLDate->isBeforeThan(*other.oSQLDate)) return true;
    return oSQLDate->equals(*other.oSQLDate) && oSQLTime->isLessThan(*other.oSQLTime);
}

// ---------------------------------------------------------------------------------------
// QVTemporalTypeFormatter

bool QVTemporalTypeFormatter::setPattern(const std::string& pattern) {
    // Cuts the pattern into field tokens and the literal text between them. "%d$z/%M" becomes a
    // day with the Z bit, the literal "/" and a month without modifiers. A pattern without a
    // single token is refused and leaves the earlier tokens as they were.
    const pcre2_code* re = tokenRegex();
    if (!re) return false;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
    if (!md) return false;
    auto subject = reinterpret_cast<PCRE2_SPTR>(pattern.data());
    std::vector<detail::FormatToken> tokens;
    std::size_t pos = 0;
    bool anyMatch = false;
    bool ok = true;
    // Each match takes at least two characters, so pos moves forward and the loop ends. An empty
    // pattern gets one attempt, finds nothing and is refused.
    while (pos <= pattern.size()) {
        int rc = pcre2_match(re, subject, pattern.size(), pos, 0, md, nullptr);
        if (rc < 0) break;
        anyMatch = true;
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        std::size_t start = ov[0], end = ov[1];
        if (start > pos) tokens.emplace_back(pattern.substr(pos, start - pos), QVFORMAT_LITERAL);
        char letter = pattern[ov[2]];
        // "%%" stands for a plain percent sign and becomes literal text.
        if (letter == '%') {
            tokens.emplace_back("%", QVFORMAT_LITERAL);
        } else {
            int field = fieldOfLetter(letter);
            int bits = 0;
            // The match count exceeds 2 only when the modifier group took part, so its offsets are
            // read only then.
            if (rc > 2 && ov[4] != PCRE2_UNSET)
                for (std::size_t i = ov[4]; i < ov[5]; ++i) bits |= modifierOfLetter(pattern[i]);
            if ((bits & ~acceptedModifiers(field)) != 0) {
                ok = false;
                break;
            }
            tokens.emplace_back(pattern.substr(start, end - start), field, bits);
        }
        pos = end;
    }
    // Both ways of breaking out of the loop arrive here, so the match data is freed once, before
    // any later return.
    pcre2_match_data_free(md);
    if (!anyMatch) return false;
    if (ok && pos < pattern.size()) tokens.emplace_back(pattern.substr(pos), QVFORMAT_LITERAL);
    aTokens = std::move(tokens);
    return ok;
}

std::map<int, std::string> QVTemporalTypeFormatter::extractFieldValues(const std::string& text) const {
    std::map<int, std::string> result;
    const std::vector<detail::FormatToken> none;
    // Without a pattern the token list is empty, and a text with characters in it then fails the
    // final test.
    const auto& tokens = aTokens ? *aTokens : none;
    std::size_t p = 0, k = 0;
    while (p < text.size() && k < tokens.size()) {
        const auto& t = tokens[k++];
        if (t.fieldType() == QVFORMAT_LITERAL) {
            // compare stops at the end of the text, so a literal cut short there counts as
            // different.
            if (text.compare(p, t.rawData().size(), t.rawData()) != 0) return {};
            p += t.rawData().size();
            continue;
        }
        auto [min, max] = digitRange(t);
        auto isDigit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
        // Checking the remaining length first keeps the digit loop below inside the text.
        if (text.size() - p < static_cast<std::size_t>(min)) return {};
        std::size_t q = p;
        for (int i = 0; i < min; ++i, ++q)
            if (!isDigit(q)) return {};
        // Takes as many digits as allowed and never gives any back. With "%d%M" the text "112" is
        // read as day 11 and month 2, not day 1 and month 12.
        for (int i = min; i < max && q < text.size() && isDigit(q); ++i) ++q;
        result[t.fieldType()] = text.substr(p, q - p);
        p = q;
    }
    // Text and tokens must run out together, so both a trailing character and a missing field give
    // an empty map. Callers take the empty map as "does not fit".
    if (p < text.size() || k < tokens.size()) return {};
    return result;
}

// Keeps the order of the pattern, and a field used twice appears twice.
std::vector<int> QVTemporalTypeFormatter::fields() const {
    std::vector<int> r;
    if (aTokens)
        for (const auto& t : *aTokens)
            if (t.fieldType() != QVFORMAT_LITERAL) r.push_back(t.fieldType());
    return r;
}

// Shared by the three format functions; the partOf overload is chosen by the value's type. An
// invalid value is not refused here: its accessors give 0, and that is what is written. Without a
// pattern the result is an empty string.
template <class V>
std::string QVTemporalTypeFormatter::formatValue(const V& value, const char* kind) const {
    std::string out;
    if (!aTokens) return out;
    for (const auto& t : *aTokens) {
        int field = t.fieldType();
        if (field == QVFORMAT_LITERAL) {
            out += t.rawData();
            continue;
        }
        auto part = partOf(value, field);
        // Reached when the pattern asks for something the kind lacks, such as %h for a QVSQLDate.
        if (!part) QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_INVALIDARGUMENT, "format", {kind, t.rawData()});
        switch (field) {
            case QVFORMAT_YEAR: out += StrZero(*part, t.hasModifier(QVFORMAT_MOD_S) ? 2 : 4); break;
            // 7 ms goes out as 7 with width 3 in the short form, and as 7000 with width 6 in the
            // long one.
            case QVFORMAT_FRACTION:
                // Short form: milliseconds; long form: the same instant as microseconds.
                out += t.hasModifier(QVFORMAT_MOD_S) ? StrZero(*part, 3) : StrZero(*part * 1000, 6);
                break;
            default: out += t.hasModifier(QVFORMAT_MOD_Z) ? StrZero(*part, 2) : std::to_string(*part); break;
        }
    }
    return out;
}

// The type name passed along appears only in the error for a field that does not belong to the
// value.
std::string QVTemporalTypeFormatter::format(const QVSQLDate& value) const { return formatValue(value, "QVSQLDate"); }
std::string QVTemporalTypeFormatter::format(const QVSQLTime& value) const { return formatValue(value, "QVSQLTime"); }
std::string QVTemporalTypeFormatter::format(const QVSQLDateTime& value) const {
    return formatValue(value, "QVSQLDateTime");
}

}  // namespace kel
