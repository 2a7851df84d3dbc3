// The MySQL driver of the SQL layer: driver, connection, results with random row access over
// a stored result, the result of a statement without rows, and transactions. It reaches the
// client library only through the binding.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvdbc/Interfaces.h"
#include "qvdbc/mysql/Binding.h"

namespace kel {

// MySQL error number -> layer error code.
int TRANSLATEMYSQLERRORTOQVSQLERROR(std::int64_t mysqlErrno);
// MySQL column type code -> layer field type; an unknown code raises the run-time error with
// subcode QVDBCRTERROR_SUBCODE_INVALIDSQLTYPE.
int CONVERTMYSQLTYPE(int mysqlType);

namespace detail {

// Name of the client library file inside the driver folder: installation setting
// "BibliotecaMySQL", default "libmariadb.so.3".
std::string mysqlLibraryFileName();

// The library's date and time texts as temporal values. Each tries its fixed pattern first;
// a text the pattern does not take (three-digit or negative hours, fractions of a second) is
// read in the server's full form; a text neither reads gives an invalid value.
QVSQLDate MYSQL_CREATESQLDATE(std::string_view text);
QVSQLTime MYSQL_CREATESQLTIME(std::string_view text);
QVSQLDateTime MYSQL_CREATESQLDATETIME(std::string_view text);

class QVDBC_MySQLDriver : public IQVSQLDriver, public std::enable_shared_from_this<QVDBC_MySQLDriver> {
public:
    std::shared_ptr<IQVSQLDatabase> getDatabaseObject() override;
    bool hasCapability(int capability) const override;
    std::string name() const override;
    QVSQLDriverVersion version() const override;
    bool initialize(const std::string& directory, int& code, std::string& message) override;
    bool finalize(int& code, std::string& message) override;
};

// TLS for a connection: when `use`, the connection asks for TLS and, with `verifyServer`,
// refuses a server whose certificate does not verify (or that offers no TLS at all).
struct MySQLTlsSettings {
    bool use = false;
    bool verifyServer = true;
    std::optional<std::string> ca;      // certificate authority file; none: the system's
    std::optional<std::string> caPath;  // folder of authorities
};

// Time limits of a connection in seconds; 0 leaves the client library's own (which waits
// for ever on a peer that accepts and never answers). `connect` bounds the connection and
// the wait for the server's greeting; `read` and `write` each read or write on it.
struct MySQLTimeouts {
    unsigned connect = 0;
    unsigned read = 0;
    unsigned write = 0;
};

class QVDBC_MySQLTransaction;

class QVDBC_MySQLDatabase : public IQVSQLDatabase, public std::enable_shared_from_this<QVDBC_MySQLDatabase> {
public:
    static std::shared_ptr<QVDBC_MySQLDatabase> New(std::shared_ptr<IQVSQLDriver> driver);

    bool connect(const std::string& host, const std::string& user, const std::string& password,
                 const std::string& database, int port, const QVSQLConnectionOptions* options) override;
    std::string databaseName() const override { return cDatabaseName; }
    IQVSQLDatabase& disconnect() override;
    std::shared_ptr<IQVSQLDriver> driver() const override { return oDriver; }
    std::shared_ptr<IQVSQLResult> executeQuery(const std::string& sql) override;
    std::shared_ptr<IQVSQLResult> executeQuery(const std::string& sql,
                                               const std::vector<QVSQLParameter>& parameters) override;
    QVSQLError getLastError() const override { return oLastError; }
    std::shared_ptr<IQVSQLTransaction> getTransactionObject() override;
    std::string host() const override { return cHost; }
    bool isConnected() override;
    int port() const override { return nPort; }
    std::string userName() const override { return cUserName; }

    // Applied by the next connect.
    void setTlsSettings(const MySQLTlsSettings& tls) { oTls = tls; }
    void setTimeouts(const MySQLTimeouts& t) { oTimeouts = t; }
    // The connection handle (tests and the parameter form); nothing while not connected.
    const MySQLConnection& handle() const { return pMySQLServer; }

private:
    explicit QVDBC_MySQLDatabase(std::shared_ptr<IQVSQLDriver> driver) : oDriver(std::move(driver)) {}
    void initializeHiddenVars();
    void setLastError(std::int64_t mysqlErrno, const std::string& message);
    void updateLastError();

    std::string cDatabaseName;
    std::string cHost;
    std::string cUserName;
    int nPort = 0;
    std::shared_ptr<IQVSQLDriver> oDriver;
    QVSQLError oLastError;
    std::shared_ptr<QVDBC_MySQLTransaction> oTransaction;
    MySQLConnection pMySQLServer;
    MySQLTlsSettings oTls;
    MySQLTimeouts oTimeouts;
};

// Checkpoints of row positions every `step` rows (rows 1, step + 1, 2 step + 1, ...).
class QVDBC_MySQLResultCache {
public:
    explicit QVDBC_MySQLResultCache(std::int64_t step);
    void addRow(std::int64_t row, MySQLRowOffset offset);
    // The nearest checkpoint at or before the row: its row number and position.
    bool getCachedRow(std::int64_t row, std::int64_t& cachedRow, MySQLRowOffset& offset) const;

private:
    std::int64_t getCacheIndexByRowIndex(std::int64_t row) const { return (row - 1) / nRowsByIndex + 1; }
    std::int64_t getRowIndexByCacheIndex(std::int64_t index) const { return (index - 1) * nRowsByIndex + 1; }
    std::int64_t nRowsByIndex;
    std::vector<std::optional<MySQLRowOffset>> aCachedRows;
};

class QVDBC_MySQLResult : public IQVSQLResult {
public:
    explicit QVDBC_MySQLResult(MySQLResult handle);

    std::int64_t currentRecordNumber() const override { return nCurrentRecord; }
    bool fetch(int mode, std::int64_t number = 0) override;
    std::size_t fieldCount() const override;
    const QVSQLField& getField(std::size_t number) override;
    std::shared_ptr<const QVSQLRecord> getRecord() const override { return oCurrentRecord; }
    std::int64_t rowCount() const override;

private:
    std::optional<std::vector<QVSQLValue>> fetchRowByIndex(std::int64_t n);
    void initializeFieldListIfNecessary();

    std::int64_t nCurrentRecord = 0;
    std::vector<QVSQLField> aFields;
    QVDBC_MySQLResultCache oCache{50};
    std::shared_ptr<const QVSQLRecord> oCurrentRecord;
    MySQLResult pMySQLResult;
};

class QVDBC_MySQLEmptyResult : public IQVSQLResult {
public:
    explicit QVDBC_MySQLEmptyResult(std::int64_t affectedRows) : nAffectedRows(affectedRows) {}
    bool fetch(int mode, std::int64_t number = 0) override;
    std::size_t fieldCount() const override { return 0; }
    const QVSQLField& getField(std::size_t number) override;
    std::shared_ptr<const QVSQLRecord> getRecord() const override { return nullptr; }
    std::int64_t rowCount() const override { return nAffectedRows; }

private:
    std::int64_t nAffectedRows;
};

class QVDBC_MySQLTransaction : public IQVSQLTransaction {
public:
    explicit QVDBC_MySQLTransaction(std::weak_ptr<QVDBC_MySQLDatabase> database) : oDatabase(std::move(database)) {}
    bool begin() override { return run("START TRANSACTION"); }
    bool commit() override { return run("COMMIT"); }
    bool rollback() override { return run("ROLLBACK"); }

private:
    bool run(const char* sql);
    // Not owning: the connection owns its transaction object.
    std::weak_ptr<QVDBC_MySQLDatabase> oDatabase;
};

}  // namespace detail
}  // namespace kel
