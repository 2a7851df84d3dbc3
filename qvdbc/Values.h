// Values that cross the SQL layer's interfaces: row values, errors, field descriptions,
// records, connection options and driver versions, with the layer's code tables.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "qvdbc/Core.h"
#include "qvdbc/temporaltypes/TemporalTypes.h"

namespace kel {

// Layer field types.
enum QVSQLFieldType : int {
    QVSQLFIELDTYPE_TEXT = 1,
    QVSQLFIELDTYPE_BLOB = 2,
    QVSQLFIELDTYPE_DATE = 3,
    QVSQLFIELDTYPE_TIME = 4,
    QVSQLFIELDTYPE_TIMESTAMP = 5,
    QVSQLFIELDTYPE_DATETIME = 6,
    QVSQLFIELDTYPE_INTEGER = 7,
    QVSQLFIELDTYPE_DECIMAL = 8,
    QVSQLFIELDTYPE_NULL = 9,
};

// Layer error codes.
enum QVSQLErrorCode : int {
    QVSQLERROR_NONE = 0,
    QVSQLERROR_UNKNOWN = 1,
    QVSQLERROR_OUTOFMEMORY = 2,
    QVSQLERROR_ALREADYCONNECTED = 3,
    QVSQLERROR_CANNOTCONNECT = 4,
    QVSQLERROR_ACCESSDENIED = 5,
    QVSQLERROR_NOSUCHTABLE = 6,
    QVSQLERROR_SYNTAX = 7,
    QVSQLERROR_CONNECTIONLOST = 8,
    QVSQLERROR_DUPLICATEKEY = 9,
    QVSQLERROR_NOTNULL = 10,
    QVSQLERROR_ROWISREFERENCED = 11,
    QVSQLERROR_NOREFERENCEDROW = 12,
};

// Fetch modes of IQVSQLResult::fetch.
enum QVSQLFetchMode : int {
    QVSQLFETCH_NEXT = 1,
    QVSQLFETCH_PREVIOUS = 2,
    QVSQLFETCH_RELATIVE = 3,
    QVSQLFETCH_ABSOLUTE = 4,
    QVSQLFETCH_FIRST = 5,
    QVSQLFETCH_LAST = 6,
};

// Connection option numbers.
enum QVSQLConnectionOption : int {
    QVSQLOPTION_CHARSET = 1,      // text: the connection's character set
    QVSQLOPTION_COMPRESS = 2,     // logical: compress the protocol
    QVSQLOPTION_LOCALINFILE = 3,  // logical: allow LOAD DATA LOCAL
};

// A number with decimals keeps the column's decimals for display.
struct QVSQLNumber {
    double value = 0;
    int decimals = 0;
    bool operator==(const QVSQLNumber&) const = default;
};

// One row value: SQL NULL (monostate), bytes, a signed integer, an unsigned integer (values
// of unsigned columns, bit fields and years, so that a BIGINT UNSIGNED above 2^63 - 1 stays
// right), a number with decimals, or a temporal value.
using QVSQLValue = std::variant<std::monostate, std::string, std::int64_t, std::uint64_t, QVSQLNumber, QVSQLDate,
                                QVSQLTime, QVSQLDateTime>;

class QVSQLError {
public:
    explicit QVSQLError(int code = 0, int databaseCode = 0, std::string databaseMessage = "")
        : nCode(code), nDatabaseCode(databaseCode), cDatabaseMessage(std::move(databaseMessage)) {}
    int code() const { return nCode; }
    int databaseCode() const { return nDatabaseCode; }
    const std::string& databaseMessage() const { return cDatabaseMessage; }

private:
    int nCode;
    int nDatabaseCode;
    std::string cDatabaseMessage;
};

class QVSQLField {
public:
    QVSQLField(std::string name, int type, std::int64_t length, int precision)
        : cName(std::move(name)), nType(type), nLength(length), nPrecision(precision) {}
    std::int64_t length() const { return nLength; }
    const std::string& name() const { return cName; }
    int precision() const { return nPrecision; }
    int type() const { return nType; }

private:
    std::string cName;
    int nType;
    std::int64_t nLength;
    int nPrecision;
};

class QVSQLRecord {
public:
    // Arrays of different lengths raise the run-time error (subcode 3).
    QVSQLRecord(std::vector<QVSQLValue> values, std::vector<QVSQLField> fields);

    std::size_t fieldCount() const { return aFields.size(); }
    // By exact (case-sensitive) name, first match, or by column number from 1; a miss throws
    // std::out_of_range.
    const QVSQLField& getField(const std::string& name) const;
    const QVSQLField& getField(std::size_t number) const;
    const QVSQLValue& getValue(const std::string& name) const;
    const QVSQLValue& getValue(std::size_t number) const;
    const std::vector<QVSQLValue>& getAllValue() const { return aValues; }

private:
    std::size_t indexOf(const std::string& name) const;
    std::size_t indexOf(std::size_t number) const;
    std::vector<QVSQLValue> aValues;
    std::vector<QVSQLField> aFields;
};

// The value given to one connection option: a text, a logical or a number. Whether it suits
// the option is checked when it is inserted.
class QVSQLOptionValue {
public:
    QVSQLOptionValue(const char* s) : v_(std::string(s)) {}
    QVSQLOptionValue(std::string s) : v_(std::move(s)) {}
    QVSQLOptionValue(bool b) : v_(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    QVSQLOptionValue(T n) : v_(static_cast<std::int64_t>(n)) {}

    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isLogical() const { return std::holds_alternative<bool>(v_); }
    const std::string& text() const { return std::get<std::string>(v_); }
    bool logical() const { return std::get<bool>(v_); }
    bool operator==(const QVSQLOptionValue&) const = default;

private:
    std::variant<std::string, bool, std::int64_t> v_;
};

class QVSQLConnectionOptions {
public:
    // Absent option: std::out_of_range.
    const QVSQLOptionValue& getOptionValue(int option) const;
    bool hasOption(int option) const { return hOptions.count(option) != 0; }
    // Option 1 takes a text, 2 and 3 a logical; anything else raises subcode 1.
    QVSQLConnectionOptions& insertOption(int option, const QVSQLOptionValue& value);
    QVSQLConnectionOptions& removeOption(int option);

private:
    static bool isValidOptionValue(int option, const QVSQLOptionValue& value);
    std::map<int, QVSQLOptionValue> hOptions;
};

class QVSQLDriverVersion {
public:
    QVSQLDriverVersion(int major = 0, int minor = 0, int patch = 0, int revision = 0)
        : nMajor(major), nMinor(minor), nPatch(patch), nRevision(revision) {}
    int major() const { return nMajor; }
    int minor() const { return nMinor; }
    int patch() const { return nPatch; }
    int revision() const { return nRevision; }

private:
    int nMajor;
    int nMinor;
    int nPatch;
    int nRevision;
};

}  // namespace kel
