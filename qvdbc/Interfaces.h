// The four interfaces every driver of the SQL layer implements. An operation a concrete class
// does not provide raises the layer's run-time error with subcode 4.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "qvdbc/Values.h"

namespace kel {

class IQVSQLDriver;
class IQVSQLResult;
class IQVSQLTransaction;

// One parameter of a statement with "?" placeholders: SQL NULL, a text (escaped by the
// connection), or a number.
class QVSQLParameter {
public:
    QVSQLParameter(std::nullptr_t) {}
    QVSQLParameter(const char* s) : v_(std::string(s)) {}
    QVSQLParameter(std::string s) : v_(std::move(s)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    QVSQLParameter(T n) {
        if constexpr (std::is_signed_v<T>)
            v_ = static_cast<std::int64_t>(n);
        else
            v_ = static_cast<std::uint64_t>(n);
    }
    QVSQLParameter(double d) : v_(d) {}

    const std::variant<std::monostate, std::string, std::int64_t, std::uint64_t, double>& value() const { return v_; }

private:
    std::variant<std::monostate, std::string, std::int64_t, std::uint64_t, double> v_;
};

class IQVSQLDatabase {
public:
    virtual ~IQVSQLDatabase() = default;

    virtual bool connect(const std::string& host, const std::string& user, const std::string& password,
                         const std::string& database, int port, const QVSQLConnectionOptions* options);
    virtual std::string databaseName() const;
    virtual IQVSQLDatabase& disconnect();
    virtual std::shared_ptr<IQVSQLDriver> driver() const;
    virtual bool executeProcedure(const std::string& argument);
    // A result with rows, an empty result for a statement without rows, or nothing on failure
    // (getLastError tells why). The text goes to the server as it is: it must not carry
    // outside input; use the parameter form for that.
    virtual std::shared_ptr<IQVSQLResult> executeQuery(const std::string& sql);
    // The same with each "?" outside quotes replaced by a parameter in order: texts escaped
    // by the connection and quoted, numbers in decimal, nothing as NULL. A count that does not
    // match the placeholders raises subcode 1.
    virtual std::shared_ptr<IQVSQLResult> executeQuery(const std::string& sql,
                                                       const std::vector<QVSQLParameter>& parameters);
    virtual QVSQLError getLastError() const;
    virtual std::shared_ptr<IQVSQLTransaction> getTransactionObject();
    virtual std::string host() const;
    virtual bool isConnected();
    virtual int port() const;
    virtual std::string userName() const;
};

class IQVSQLDriver {
public:
    virtual ~IQVSQLDriver() = default;

    virtual std::shared_ptr<IQVSQLDatabase> getDatabaseObject();
    virtual bool hasCapability(int capability) const;
    virtual std::string name() const;
    virtual QVSQLDriverVersion version() const;
    virtual bool initialize(const std::string& directory, int& code, std::string& message);
    virtual bool finalize(int& code, std::string& message);
};

class IQVSQLResult {
public:
    virtual ~IQVSQLResult() = default;

    // 0 before the first fetch.
    virtual std::int64_t currentRecordNumber() const;
    // Mode QVSQLFETCH_*; true when the row became current.
    virtual bool fetch(int mode, std::int64_t number = 0);
    virtual std::size_t fieldCount() const;
    // Column number from 1; outside 1 to fieldCount: std::out_of_range.
    virtual const QVSQLField& getField(std::size_t number);
    // The current row, or nothing before the first fetch.
    virtual std::shared_ptr<const QVSQLRecord> getRecord() const;
    // Rows of the result; for a statement without rows the affected rows.
    virtual std::int64_t rowCount() const;
};

class IQVSQLTransaction {
public:
    virtual ~IQVSQLTransaction() = default;

    virtual bool begin();
    virtual bool commit();
    virtual bool rollback();
};

}  // namespace kel
