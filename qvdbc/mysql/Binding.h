// Run-time binding of the MySQL client library (on Debian: MariaDB Connector/C). The driver
// does not link the library: the loader opens the file from the driver folder, checks its
// version and resolves 58 procedures; one wrapper per procedure passes arguments and results.
// Connection and result handles close or free themselves when their last reference goes, and
// the unload frees every live result, then closes every live connection. A handle that was
// closed or freed stays empty: passing it to a wrapper raises the base argument error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qvdbc/Values.h"

struct st_mysql;
struct st_mysql_res;
struct st_mysql_rows;

namespace kel {

namespace detail {
class MySQLConnectionHolder;
class MySQLResultHolder;

// The client library's column description, member for member.
struct QVDBCMySQLField {
    std::string name, org_name, table, org_table, db, catalog, def;
    unsigned long length = 0, max_length = 0;
    unsigned int name_length = 0, org_name_length = 0, table_length = 0, org_table_length = 0, db_length = 0,
                 catalog_length = 0, def_length = 0, flags = 0, decimals = 0, charsetnr = 0;
    int type = 0;
};

// The client library's character-set description.
struct QVDBCMySQLCharsetInfo {
    unsigned int number = 0, state = 0;
    std::string csname, name, comment, dir;
    unsigned int mbminlen = 0, mbmaxlen = 0;
};

// Major and minor version (major * 100 + minor) that the loader accepts: those of the client
// headers the program was built against.
int mysqlRequiredVersion();
std::string mysqlRequiredVersionText();

bool QVDBC_MYSQL_LOADFUNCTIONS(const std::string& path, int& code, std::string& message);
bool QVDBC_MYSQL_UNLOADFUNCTIONS(int& code, std::string& message);
bool QVDBC_MYSQL_ISLOADED();

// One value of a row from its bytes, by the column's type code, flags and decimals. False
// when it cannot be converted (a wrong digit, a value out of range, an unknown type).
bool convertMySQLValue(int type, unsigned int flags, unsigned int decimals, std::string_view bytes,
                       QVSQLValue& value);
}  // namespace detail

using MySQLConnection = std::shared_ptr<detail::MySQLConnectionHolder>;
using MySQLResult = std::shared_ptr<detail::MySQLResultHolder>;

// Row and field positions inside a result; plain values. A row offset may be null (past the
// last row), and that is a position too.
struct MySQLRowOffset {
    st_mysql_rows* p = nullptr;
    bool operator==(const MySQLRowOffset&) const = default;
};
struct MySQLFieldOffset {
    unsigned int n = 0;
    bool operator==(const MySQLFieldOffset&) const = default;
};

// The value handed to MYSQL_OPTIONS: absent, a logical, a number or a text.
class MySQLOptionArg {
public:
    MySQLOptionArg() = default;
    MySQLOptionArg(std::nullopt_t) {}
    MySQLOptionArg(bool b) : v_(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    MySQLOptionArg(T n) : v_(static_cast<std::int64_t>(n)) {}
    MySQLOptionArg(const char* s) : v_(std::string(s)) {}
    MySQLOptionArg(std::string s) : v_(std::move(s)) {}
    const std::variant<std::monostate, bool, std::int64_t, std::string>& value() const { return v_; }

private:
    std::variant<std::monostate, bool, std::int64_t, std::string> v_;
};

using OptText = std::optional<std::string>;

// Wrappers; each gives the failure result of its procedure's row in the binding's table.
std::int64_t MYSQL_AFFECTED_ROWS(const MySQLConnection& conn);
bool MYSQL_AUTOCOMMIT(const MySQLConnection& conn, bool mode);
bool MYSQL_CHANGE_USER(const MySQLConnection& conn, const std::string& user, const std::string& password,
                       const OptText& database = std::nullopt);
std::string MYSQL_CHARACTER_SET_NAME(const MySQLConnection& conn);
void MYSQL_CLOSE(const MySQLConnection& conn);
bool MYSQL_COMMIT(const MySQLConnection& conn);
// Row number from 1.
void MYSQL_DATA_SEEK(const MySQLResult& res, std::int64_t row);
void MYSQL_DEBUG(const std::string& debug);
bool MYSQL_DUMP_DEBUG_INFO(const MySQLConnection& conn);
std::int64_t MYSQL_ERRNO(const MySQLConnection& conn);
std::string MYSQL_ERROR(const MySQLConnection& conn);
std::optional<detail::QVDBCMySQLField> MYSQL_FETCH_FIELD(const MySQLResult& res);
// Column number from 1.
std::optional<detail::QVDBCMySQLField> MYSQL_FETCH_FIELD_DIRECT(const MySQLResult& res, unsigned int column);
std::vector<detail::QVDBCMySQLField> MYSQL_FETCH_FIELDS(const MySQLResult& res);
std::optional<std::vector<unsigned long>> MYSQL_FETCH_LENGTHS(const MySQLResult& res);
// The next row's values, or nothing after the last row. A value that cannot be converted
// raises subcode 2 and leaves the columns after it unconverted.
std::optional<std::vector<QVSQLValue>> MYSQL_FETCH_ROW(const MySQLResult& res);
std::int64_t MYSQL_FIELD_COUNT(const MySQLConnection& conn);
std::optional<MySQLFieldOffset> MYSQL_FIELD_SEEK(const MySQLResult& res, MySQLFieldOffset offset);
std::optional<MySQLFieldOffset> MYSQL_FIELD_TELL(const MySQLResult& res);
void MYSQL_FREE_RESULT(const MySQLResult& res);
void MYSQL_GET_CHARACTER_SET_INFO(const MySQLConnection& conn, std::optional<detail::QVDBCMySQLCharsetInfo>& info);
std::string MYSQL_GET_CLIENT_INFO();
std::int64_t MYSQL_GET_CLIENT_VERSION();
std::string MYSQL_GET_HOST_INFO(const MySQLConnection& conn);
std::int64_t MYSQL_GET_PROTO_INFO(const MySQLConnection& conn);
std::string MYSQL_GET_SERVER_INFO(const MySQLConnection& conn);
std::int64_t MYSQL_GET_SERVER_VERSION(const MySQLConnection& conn);
std::string MYSQL_GET_SSL_CIPHER(const MySQLConnection& conn);
// Characters written into `destination`.
std::int64_t MYSQL_HEX_STRING(std::string& destination, const std::string& source,
                              std::optional<std::int64_t> length = std::nullopt);
std::string MYSQL_INFO(const MySQLConnection& conn);
MySQLConnection MYSQL_INIT();
std::int64_t MYSQL_INSERT_ID(const MySQLConnection& conn);
bool MYSQL_MORE_RESULTS(const MySQLConnection& conn);
std::int64_t MYSQL_NEXT_RESULT(const MySQLConnection& conn);
std::int64_t MYSQL_NUM_FIELDS(const MySQLResult& res);
std::uint64_t MYSQL_NUM_ROWS(const MySQLResult& res);
bool MYSQL_OPTIONS(const MySQLConnection& conn, int option, const MySQLOptionArg& value = {});
bool MYSQL_OPTIONS4(const MySQLConnection& conn, int option, const std::string& key, const std::string& value);
bool MYSQL_PING(const MySQLConnection& conn);
bool MYSQL_QUERY(const MySQLConnection& conn, const std::string& sql);
bool MYSQL_REAL_CONNECT(const MySQLConnection& conn, const OptText& host = std::nullopt,
                        const OptText& user = std::nullopt, const OptText& password = std::nullopt,
                        const OptText& database = std::nullopt, std::int64_t port = 0,
                        const OptText& socket = std::nullopt, std::int64_t clientFlags = 0);
// Characters written into `destination`; -1 when the library refuses to escape (the
// destination is then empty): never take that for a length.
std::int64_t MYSQL_REAL_ESCAPE_STRING(const MySQLConnection& conn, std::string& destination,
                                      const std::string& source, std::optional<std::int64_t> length = std::nullopt);
bool MYSQL_REAL_QUERY(const MySQLConnection& conn, const std::string& sql, std::int64_t length);
bool MYSQL_REFRESH(const MySQLConnection& conn, std::int64_t options);
bool MYSQL_ROLLBACK(const MySQLConnection& conn);
std::optional<MySQLRowOffset> MYSQL_ROW_SEEK(const MySQLResult& res, MySQLRowOffset offset);
std::optional<MySQLRowOffset> MYSQL_ROW_TELL(const MySQLResult& res);
bool MYSQL_SELECT_DB(const MySQLConnection& conn, const std::string& database);
bool MYSQL_SET_CHARACTER_SET(const MySQLConnection& conn, const std::string& name);
bool MYSQL_SET_SERVER_OPTION(const MySQLConnection& conn, int option);
bool MYSQL_SHUTDOWN(const MySQLConnection& conn, int level);
std::string MYSQL_SQLSTATE(const MySQLConnection& conn);
bool MYSQL_SSL_SET(const MySQLConnection& conn, const OptText& key = std::nullopt, const OptText& cert = std::nullopt,
                   const OptText& ca = std::nullopt, const OptText& caPath = std::nullopt,
                   const OptText& cipher = std::nullopt);
std::string MYSQL_STAT(const MySQLConnection& conn);
MySQLResult MYSQL_STORE_RESULT(const MySQLConnection& conn);
std::int64_t MYSQL_THREAD_ID(const MySQLConnection& conn);
MySQLResult MYSQL_USE_RESULT(const MySQLConnection& conn);
std::int64_t MYSQL_WARNING_COUNT(const MySQLConnection& conn);

}  // namespace kel
