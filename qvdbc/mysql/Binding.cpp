#include "qvdbc/mysql/Binding.h"

#include <mariadb/mysql.h>

#include <algorithm>
#include <cstring>

#include "qvdbc/mysql/Driver.h"

namespace kel {

// The 58 procedures, in alphabetical order.
#define KEL_MYSQL_PROCEDURES(X)                                                                                   \
    X(mysql_affected_rows) X(mysql_autocommit) X(mysql_change_user) X(mysql_character_set_name) X(mysql_close)   \
    X(mysql_commit) X(mysql_data_seek) X(mysql_debug) X(mysql_dump_debug_info) X(mysql_errno) X(mysql_error)     \
    X(mysql_fetch_field) X(mysql_fetch_field_direct) X(mysql_fetch_fields) X(mysql_fetch_lengths)                \
    X(mysql_fetch_row) X(mysql_field_count) X(mysql_field_seek) X(mysql_field_tell) X(mysql_free_result)         \
    X(mysql_get_character_set_info) X(mysql_get_client_info) X(mysql_get_client_version)                         \
    X(mysql_get_host_info) X(mysql_get_proto_info) X(mysql_get_server_info) X(mysql_get_server_version)          \
    X(mysql_get_ssl_cipher) X(mysql_hex_string) X(mysql_info) X(mysql_init) X(mysql_insert_id)                   \
    X(mysql_more_results) X(mysql_next_result) X(mysql_num_fields) X(mysql_num_rows) X(mysql_options)            \
    X(mysql_options4) X(mysql_ping) X(mysql_query) X(mysql_real_connect) X(mysql_real_escape_string)             \
    X(mysql_real_query) X(mysql_refresh) X(mysql_rollback) X(mysql_row_seek) X(mysql_row_tell)                   \
    X(mysql_select_db) X(mysql_set_character_set) X(mysql_set_server_option) X(mysql_shutdown) X(mysql_sqlstate) \
    X(mysql_ssl_set) X(mysql_stat) X(mysql_store_result) X(mysql_thread_id) X(mysql_use_result)                  \
    X(mysql_warning_count)

namespace detail {

namespace {

struct Procedures {
#define KEL_DECLARE(n) decltype(&::n) n = nullptr;
    KEL_MYSQL_PROCEDURES(KEL_DECLARE)
#undef KEL_DECLARE
};

struct LoadedLibrary {
    std::unique_ptr<QvdbcLibraryHandle> library;
    Procedures f;
    QvdbcHandleRing<MySQLConnectionHolder*> connections;
    QvdbcHandleRing<MySQLResultHolder*> results;
};

// Never destroyed: handles held by static objects may close after main returns.
LoadedLibrary& state() {
    static LoadedLibrary* s = new LoadedLibrary;
    return *s;
}

const Procedures& f() { return state().f; }

}  // namespace

class MySQLConnectionHolder {
public:
    explicit MySQLConnectionHolder(MYSQL* p) : p_(p) { state().connections.add(this); }
    ~MySQLConnectionHolder() { close(); }
    MySQLConnectionHolder(const MySQLConnectionHolder&) = delete;
    MySQLConnectionHolder& operator=(const MySQLConnectionHolder&) = delete;

    MYSQL* get() const { return p_; }
    void close() {
        if (!p_) return;
        state().connections.remove(this);
        if (f().mysql_close) f().mysql_close(p_);
        p_ = nullptr;
    }

private:
    MYSQL* p_;
};

class MySQLResultHolder {
public:
    explicit MySQLResultHolder(MYSQL_RES* p) : p_(p) { state().results.add(this); }
    ~MySQLResultHolder() { free(); }
    MySQLResultHolder(const MySQLResultHolder&) = delete;
    MySQLResultHolder& operator=(const MySQLResultHolder&) = delete;

    MYSQL_RES* get() const { return p_; }
    void free() {
        if (!p_) return;
        state().results.remove(this);
        if (f().mysql_free_result) f().mysql_free_result(p_);
        p_ = nullptr;
    }

private:
    MYSQL_RES* p_;
};

int mysqlRequiredVersion() { return MARIADB_PACKAGE_VERSION_ID / 100; }

std::string mysqlRequiredVersionText() {
    return std::to_string(MARIADB_PACKAGE_VERSION_ID / 10000) + "." +
           std::to_string(MARIADB_PACKAGE_VERSION_ID / 100 % 100);
}

bool QVDBC_MYSQL_ISLOADED() { return state().library != nullptr; }

bool QVDBC_MYSQL_LOADFUNCTIONS(const std::string& path, int& code, std::string& message) {
    if (path.empty()) QVDBC_BASEARGUMENTERROR("__QVDBC_MYSQL_LOADFUNCTIONS", {path});
    auto& s = state();
    if (s.library) {
        code = 2;
        message = "O driver MySQL já foi carregado.";
        return false;
    }
    auto library = QVDBC_OPENLIBRARY(path);
    if (!library) {
        code = 3;
        message = "Ocorreu um erro ao abrir o arquivo " + path + ". " + QVDBC_LASTOSERRORTEXT();
        return false;
    }
    Procedures p;
    auto lookUp = [&](const char* name) { return QVDBC_LOOKUP(*library, name); };
    bool versionFound = false;
    bool allFound = false;
    p.mysql_get_client_version = reinterpret_cast<decltype(p.mysql_get_client_version)>(lookUp("mysql_get_client_version"));
    p.mysql_get_client_info = reinterpret_cast<decltype(p.mysql_get_client_info)>(lookUp("mysql_get_client_info"));
    if (p.mysql_get_client_version && p.mysql_get_client_info) {
        versionFound = true;
        allFound = true;
#define KEL_LOOKUP(n)                                                              \
    if (allFound && !p.n) {                                                        \
        p.n = reinterpret_cast<decltype(p.n)>(lookUp(#n));                         \
        if (!p.n) allFound = false;                                                \
    }
        KEL_MYSQL_PROCEDURES(KEL_LOOKUP)
#undef KEL_LOOKUP
    }
    if (allFound && static_cast<int>(p.mysql_get_client_version() / 100) == mysqlRequiredVersion()) {
        s.library = std::move(library);
        s.f = p;
        code = 0;
        message.clear();
        return true;
    }
    code = 4;
    if (versionFound) {
        const char* info = p.mysql_get_client_info();
        message = "A versão do arquivo " + path + " (" + (info ? info : "") + ") é diferente do esperado (" +
                  mysqlRequiredVersionText() + ").";
    } else {
        message = "Não foi possível obter a versão do arquivo " + path + ".";
    }
    QVDBC_CLOSELIBRARY(std::move(library));
    return false;
}

bool QVDBC_MYSQL_UNLOADFUNCTIONS(int& code, std::string& message) {
    auto& s = state();
    if (!s.library) {
        code = 1;
        message = "O driver MySQL não foi carregado.";
        return false;
    }
    // Results first: freeing one needs its connection's library still in place.
    while (!s.results.empty()) s.results.value(s.results.head())->free();
    while (!s.connections.empty()) s.connections.value(s.connections.head())->close();
    // The library's own global state would be lost with its code; release it first.
    if (auto end = reinterpret_cast<void (*)()>(QVDBC_LOOKUP(*s.library, "mysql_server_end"))) end();
    QVDBC_CLOSELIBRARY(std::move(s.library));
    s.library.reset();
    s.f = Procedures{};
    code = 0;
    message.clear();
    return true;
}

bool convertMySQLValue(int type, unsigned int flags, unsigned int decimals, std::string_view bytes,
                       QVSQLValue& value) {
    const bool isUnsigned = (flags & UNSIGNED_FLAG) != 0;
    auto asUnsigned = [&](std::uint64_t max) {
        std::uint64_t v = 0;
        if (!QVDBC_PARSEUINT64(bytes, v) || v > max) return false;
        value = v;
        return true;
    };
    auto asSigned = [&](std::int64_t min, std::int64_t max) {
        std::int64_t v = 0;
        if (!QVDBC_PARSEINT64(bytes, v) || v < min || v > max) return false;
        value = v;
        return true;
    };
    switch (type) {
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: {
            double d = 0;
            QVDBC_PARSEDOUBLE(bytes, d);
            value = QVSQLNumber{d, static_cast<int>(decimals)};
            return true;
        }
        case MYSQL_TYPE_TINY: return isUnsigned ? asUnsigned(UINT8_MAX) : asSigned(INT8_MIN, INT8_MAX);
        case MYSQL_TYPE_SHORT: return isUnsigned ? asUnsigned(UINT16_MAX) : asSigned(INT16_MIN, INT16_MAX);
        case MYSQL_TYPE_LONG: return isUnsigned ? asUnsigned(UINT32_MAX) : asSigned(INT32_MIN, INT32_MAX);
        case MYSQL_TYPE_INT24: return isUnsigned ? asUnsigned(16777215) : asSigned(-8388608, 8388607);
        case MYSQL_TYPE_LONGLONG: return isUnsigned ? asUnsigned(UINT64_MAX) : asSigned(INT64_MIN, INT64_MAX);
        case MYSQL_TYPE_YEAR: return asUnsigned(UINT32_MAX);
        case MYSQL_TYPE_BIT: {
            if (bytes.size() > 8) return false;
            std::uint64_t v = 0;
            for (unsigned char c : bytes) v = (v << 8) | c;
            value = v;
            return true;
        }
        case MYSQL_TYPE_DATE: value = MYSQL_CREATESQLDATE(bytes); return true;
        case MYSQL_TYPE_TIME: value = MYSQL_CREATESQLTIME(bytes); return true;
        case MYSQL_TYPE_TIMESTAMP:
        case MYSQL_TYPE_DATETIME: value = MYSQL_CREATESQLDATETIME(bytes); return true;
        case MYSQL_TYPE_ENUM:
        case MYSQL_TYPE_SET:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_STRING: value = std::string(bytes); return true;
        case MYSQL_TYPE_NULL: value = std::monostate{}; return true;
        default: return false;
    }
}

}  // namespace detail

using detail::f;

namespace {

MYSQL* conn(const MySQLConnection& c, const char* operation) {
    if (!c || !c->get()) QVDBC_BASEARGUMENTERROR(operation);
    return c->get();
}

MYSQL_RES* res(const MySQLResult& r, const char* operation) {
    if (!r || !r->get()) QVDBC_BASEARGUMENTERROR(operation);
    return r->get();
}

const char* opt(const OptText& t) { return t ? t->c_str() : nullptr; }
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// A 32-bit argument: above 4294967295 the wrapper fails without an error; a negative number
// passes on as its low 32 bits.
bool u32(std::int64_t v, unsigned int& out) {
    if (v > 4294967295LL) return false;
    out = static_cast<unsigned int>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu);
    return true;
}

detail::QVDBCMySQLField fieldRecord(const MYSQL_FIELD& m) {
    auto t = [](const char* s, unsigned int n) { return s ? std::string(s, n) : std::string(); };
    return detail::QVDBCMySQLField{t(m.name, m.name_length),
                                   t(m.org_name, m.org_name_length),
                                   t(m.table, m.table_length),
                                   t(m.org_table, m.org_table_length),
                                   t(m.db, m.db_length),
                                   t(m.catalog, m.catalog_length),
                                   t(m.def, m.def_length),
                                   m.length,
                                   m.max_length,
                                   m.name_length,
                                   m.org_name_length,
                                   m.table_length,
                                   m.org_table_length,
                                   m.db_length,
                                   m.catalog_length,
                                   m.def_length,
                                   m.flags,
                                   m.decimals,
                                   m.charsetnr,
                                   static_cast<int>(m.type)};
}

// Hex and escape share the length rule and the work area of twice the length plus one.
template <class Call>
std::int64_t intoWorkArea(std::string& destination, const std::string& source, std::optional<std::int64_t> length,
                          Call call) {
    std::int64_t n = length.value_or(0);
    if (n <= 0 || static_cast<std::uint64_t>(n) > source.size()) n = static_cast<std::int64_t>(source.size());
    destination.clear();
    if (n == 0) return 0;
    std::string area(static_cast<std::size_t>(n) * 2 + 1, '\0');
    unsigned long written = call(area.data(), source.data(), static_cast<unsigned long>(n));
    if (written == static_cast<unsigned long>(-1)) return -1;
    destination.assign(area.data(), std::min<std::size_t>(written, area.size() - 1));
    return static_cast<std::int64_t>(destination.size());
}

}  // namespace

std::int64_t MYSQL_AFFECTED_ROWS(const MySQLConnection& c) {
    return static_cast<std::int64_t>(f().mysql_affected_rows(conn(c, "MYSQL_AFFECTED_ROWS")));
}

bool MYSQL_AUTOCOMMIT(const MySQLConnection& c, bool mode) {
    return f().mysql_autocommit(conn(c, "MYSQL_AUTOCOMMIT"), mode ? 1 : 0) == 0;
}

bool MYSQL_CHANGE_USER(const MySQLConnection& c, const std::string& user, const std::string& password,
                       const OptText& database) {
    return f().mysql_change_user(conn(c, "MYSQL_CHANGE_USER"), user.c_str(), password.c_str(), opt(database)) == 0;
}

std::string MYSQL_CHARACTER_SET_NAME(const MySQLConnection& c) {
    return text(f().mysql_character_set_name(conn(c, "MYSQL_CHARACTER_SET_NAME")));
}

void MYSQL_CLOSE(const MySQLConnection& c) {
    conn(c, "MYSQL_CLOSE");
    c->close();
}

bool MYSQL_COMMIT(const MySQLConnection& c) { return f().mysql_commit(conn(c, "MYSQL_COMMIT")) == 0; }

void MYSQL_DATA_SEEK(const MySQLResult& r, std::int64_t row) {
    f().mysql_data_seek(res(r, "MYSQL_DATA_SEEK"), static_cast<my_ulonglong>(row - 1));
}

void MYSQL_DEBUG(const std::string& debug) {
    if (f().mysql_debug) f().mysql_debug(debug.c_str());
}

bool MYSQL_DUMP_DEBUG_INFO(const MySQLConnection& c) {
    return f().mysql_dump_debug_info(conn(c, "MYSQL_DUMP_DEBUG_INFO")) == 0;
}

std::int64_t MYSQL_ERRNO(const MySQLConnection& c) { return f().mysql_errno(conn(c, "MYSQL_ERRNO")); }

std::string MYSQL_ERROR(const MySQLConnection& c) { return text(f().mysql_error(conn(c, "MYSQL_ERROR"))); }

std::optional<detail::QVDBCMySQLField> MYSQL_FETCH_FIELD(const MySQLResult& r) {
    MYSQL_FIELD* m = f().mysql_fetch_field(res(r, "MYSQL_FETCH_FIELD"));
    if (!m) return std::nullopt;
    return fieldRecord(*m);
}

std::optional<detail::QVDBCMySQLField> MYSQL_FETCH_FIELD_DIRECT(const MySQLResult& r, unsigned int column) {
    MYSQL_RES* p = res(r, "MYSQL_FETCH_FIELD_DIRECT");
    // The library does not check the number; outside the columns there is no field.
    if (column < 1 || column > f().mysql_num_fields(p)) return std::nullopt;
    MYSQL_FIELD* m = f().mysql_fetch_field_direct(p, column - 1);
    if (!m) return std::nullopt;
    return fieldRecord(*m);
}

std::vector<detail::QVDBCMySQLField> MYSQL_FETCH_FIELDS(const MySQLResult& r) {
    MYSQL_RES* p = res(r, "MYSQL_FETCH_FIELDS");
    std::vector<detail::QVDBCMySQLField> out;
    MYSQL_FIELD* m = f().mysql_fetch_fields(p);
    if (!m) return out;
    unsigned int n = f().mysql_num_fields(p);
    for (unsigned int i = 0; i < n; ++i) out.push_back(fieldRecord(m[i]));
    return out;
}

std::optional<std::vector<unsigned long>> MYSQL_FETCH_LENGTHS(const MySQLResult& r) {
    MYSQL_RES* p = res(r, "MYSQL_FETCH_LENGTHS");
    unsigned long* l = f().mysql_fetch_lengths(p);
    if (!l) return std::nullopt;
    return std::vector<unsigned long>(l, l + f().mysql_num_fields(p));
}

std::optional<std::vector<QVSQLValue>> MYSQL_FETCH_ROW(const MySQLResult& r) {
    MYSQL_RES* p = res(r, "MYSQL_FETCH_ROW");
    MYSQL_ROW row = f().mysql_fetch_row(p);
    if (!row) return std::nullopt;
    unsigned int n = f().mysql_num_fields(p);
    unsigned long* lengths = f().mysql_fetch_lengths(p);
    std::vector<QVSQLValue> values(n);
    for (unsigned int i = 0; i < n; ++i) {
        if (!row[i]) continue;
        MYSQL_FIELD* field = f().mysql_fetch_field_direct(p, i);
        std::string_view bytes(row[i], lengths ? lengths[i] : std::strlen(row[i]));
        if (!field || !detail::convertMySQLValue(static_cast<int>(field->type), field->flags, field->decimals, bytes,
                                                 values[i]))
            QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_CONVERSION, "MYSQL_FETCH_ROW");
    }
    return values;
}

std::int64_t MYSQL_FIELD_COUNT(const MySQLConnection& c) {
    return f().mysql_field_count(conn(c, "MYSQL_FIELD_COUNT"));
}

std::optional<MySQLFieldOffset> MYSQL_FIELD_SEEK(const MySQLResult& r, MySQLFieldOffset offset) {
    return MySQLFieldOffset{f().mysql_field_seek(res(r, "MYSQL_FIELD_SEEK"), offset.n)};
}

std::optional<MySQLFieldOffset> MYSQL_FIELD_TELL(const MySQLResult& r) {
    return MySQLFieldOffset{f().mysql_field_tell(res(r, "MYSQL_FIELD_TELL"))};
}

void MYSQL_FREE_RESULT(const MySQLResult& r) {
    res(r, "MYSQL_FREE_RESULT");
    r->free();
}

void MYSQL_GET_CHARACTER_SET_INFO(const MySQLConnection& c, std::optional<detail::QVDBCMySQLCharsetInfo>& info) {
    MY_CHARSET_INFO cs{};
    f().mysql_get_character_set_info(conn(c, "MYSQL_GET_CHARACTER_SET_INFO"), &cs);
    info = detail::QVDBCMySQLCharsetInfo{cs.number,    cs.state,       text(cs.csname), text(cs.name),
                                         text(cs.comment), text(cs.dir), cs.mbminlen,     cs.mbmaxlen};
}

std::string MYSQL_GET_CLIENT_INFO() { return f().mysql_get_client_info ? text(f().mysql_get_client_info()) : ""; }

std::int64_t MYSQL_GET_CLIENT_VERSION() {
    return f().mysql_get_client_version ? static_cast<std::int64_t>(f().mysql_get_client_version()) : 0;
}

std::string MYSQL_GET_HOST_INFO(const MySQLConnection& c) {
    return text(f().mysql_get_host_info(conn(c, "MYSQL_GET_HOST_INFO")));
}

std::int64_t MYSQL_GET_PROTO_INFO(const MySQLConnection& c) {
    return f().mysql_get_proto_info(conn(c, "MYSQL_GET_PROTO_INFO"));
}

std::string MYSQL_GET_SERVER_INFO(const MySQLConnection& c) {
    return text(f().mysql_get_server_info(conn(c, "MYSQL_GET_SERVER_INFO")));
}

std::int64_t MYSQL_GET_SERVER_VERSION(const MySQLConnection& c) {
    return static_cast<std::int64_t>(f().mysql_get_server_version(conn(c, "MYSQL_GET_SERVER_VERSION")));
}

std::string MYSQL_GET_SSL_CIPHER(const MySQLConnection& c) {
    return text(f().mysql_get_ssl_cipher(conn(c, "MYSQL_GET_SSL_CIPHER")));
}

std::int64_t MYSQL_HEX_STRING(std::string& destination, const std::string& source, std::optional<std::int64_t> length) {
    if (!f().mysql_hex_string) {
        destination.clear();
        return 0;
    }
    return intoWorkArea(destination, source, length, [](char* to, const char* from, unsigned long n) {
        return f().mysql_hex_string(to, from, n);
    });
}

std::string MYSQL_INFO(const MySQLConnection& c) { return text(f().mysql_info(conn(c, "MYSQL_INFO"))); }

MySQLConnection MYSQL_INIT() {
    if (!f().mysql_init) return nullptr;
    MYSQL* m = f().mysql_init(nullptr);
    if (!m) return nullptr;
    return std::make_shared<detail::MySQLConnectionHolder>(m);
}

std::int64_t MYSQL_INSERT_ID(const MySQLConnection& c) {
    return static_cast<std::int64_t>(f().mysql_insert_id(conn(c, "MYSQL_INSERT_ID")));
}

bool MYSQL_MORE_RESULTS(const MySQLConnection& c) { return f().mysql_more_results(conn(c, "MYSQL_MORE_RESULTS")) != 0; }

std::int64_t MYSQL_NEXT_RESULT(const MySQLConnection& c) { return f().mysql_next_result(conn(c, "MYSQL_NEXT_RESULT")); }

std::int64_t MYSQL_NUM_FIELDS(const MySQLResult& r) { return f().mysql_num_fields(res(r, "MYSQL_NUM_FIELDS")); }

std::uint64_t MYSQL_NUM_ROWS(const MySQLResult& r) { return f().mysql_num_rows(res(r, "MYSQL_NUM_ROWS")); }

bool MYSQL_OPTIONS(const MySQLConnection& c, int option, const MySQLOptionArg& value) {
    static constexpr const char* kOp = "MYSQL_OPTIONS";
    MYSQL* m = conn(c, kOp);
    if (option < 0 || option > 37) QVDBC_BASEARGUMENTERROR(kOp, {std::to_string(option)});
    const auto& v = value.value();
    auto o = static_cast<enum mysql_option>(option);
    auto number = [&]() -> std::int64_t {
        if (!std::holds_alternative<std::int64_t>(v)) QVDBC_BASEARGUMENTERROR(kOp, {std::to_string(option)});
        return std::get<std::int64_t>(v);
    };
    switch (option) {
        case 1: case 2: case 13: case 14: case 15: case 16: case 32:
            return f().mysql_options(m, o, nullptr) == 0;
        case 0: case 11: case 12: {
            unsigned int u = 0;
            if (!u32(number(), u)) return false;
            return f().mysql_options(m, o, &u) == 0;
        }
        case 8: {
            if (std::holds_alternative<std::monostate>(v)) return f().mysql_options(m, o, nullptr) == 0;
            unsigned int u = 0;
            if (!u32(number(), u)) return false;
            return f().mysql_options(m, o, &u) == 0;
        }
        case 9: {
            std::int64_t p = number();
            if (p < 0 || p > 4) QVDBC_BASEARGUMENTERROR(kOp, {std::to_string(option), std::to_string(p)});
            unsigned int u = static_cast<unsigned int>(p);
            return f().mysql_options(m, o, &u) == 0;
        }
        case 18: case 19: case 20: case 21: case 36: case 37: {
            if (!std::holds_alternative<bool>(v)) QVDBC_BASEARGUMENTERROR(kOp, {std::to_string(option)});
            my_bool b = std::get<bool>(v) ? 1 : 0;
            return f().mysql_options(m, o, &b) == 0;
        }
        case 33: return false;
        default: {
            if (std::holds_alternative<std::monostate>(v)) return f().mysql_options(m, o, nullptr) == 0;
            if (!std::holds_alternative<std::string>(v)) QVDBC_BASEARGUMENTERROR(kOp, {std::to_string(option)});
            return f().mysql_options(m, o, std::get<std::string>(v).c_str()) == 0;
        }
    }
}

bool MYSQL_OPTIONS4(const MySQLConnection& c, int option, const std::string& key, const std::string& value) {
    MYSQL* m = conn(c, "MYSQL_OPTIONS4");
    if (option < 0 || option > 37) QVDBC_BASEARGUMENTERROR("MYSQL_OPTIONS4", {std::to_string(option)});
    if (option != 33) return false;
    return f().mysql_options4(m, static_cast<enum mysql_option>(option), key.c_str(), value.c_str()) == 0;
}

bool MYSQL_PING(const MySQLConnection& c) { return f().mysql_ping(conn(c, "MYSQL_PING")) == 0; }

bool MYSQL_QUERY(const MySQLConnection& c, const std::string& sql) {
    return f().mysql_query(conn(c, "MYSQL_QUERY"), sql.c_str()) == 0;
}

bool MYSQL_REAL_CONNECT(const MySQLConnection& c, const OptText& host, const OptText& user, const OptText& password,
                        const OptText& database, std::int64_t port, const OptText& socket, std::int64_t clientFlags) {
    MYSQL* m = conn(c, "MYSQL_REAL_CONNECT");
    unsigned int p = 0, flags = 0;
    if (!u32(port, p) || !u32(clientFlags, flags)) return false;
    return f().mysql_real_connect(m, opt(host), opt(user), opt(password), opt(database), p, opt(socket), flags) == m;
}

std::int64_t MYSQL_REAL_ESCAPE_STRING(const MySQLConnection& c, std::string& destination, const std::string& source,
                                      std::optional<std::int64_t> length) {
    MYSQL* m = conn(c, "MYSQL_REAL_ESCAPE_STRING");
    return intoWorkArea(destination, source, length, [m](char* to, const char* from, unsigned long n) {
        return f().mysql_real_escape_string(m, to, from, n);
    });
}

bool MYSQL_REAL_QUERY(const MySQLConnection& c, const std::string& sql, std::int64_t length) {
    MYSQL* m = conn(c, "MYSQL_REAL_QUERY");
    // Never read past the text, whatever length is given.
    auto n = length < 0 ? sql.size() : std::min<std::size_t>(static_cast<std::size_t>(length), sql.size());
    return f().mysql_real_query(m, sql.data(), static_cast<unsigned long>(n)) == 0;
}

bool MYSQL_REFRESH(const MySQLConnection& c, std::int64_t options) {
    MYSQL* m = conn(c, "MYSQL_REFRESH");
    unsigned int u = 0;
    if (!u32(options, u)) return false;
    return f().mysql_refresh(m, u) == 0;
}

bool MYSQL_ROLLBACK(const MySQLConnection& c) { return f().mysql_rollback(conn(c, "MYSQL_ROLLBACK")) == 0; }

std::optional<MySQLRowOffset> MYSQL_ROW_SEEK(const MySQLResult& r, MySQLRowOffset offset) {
    return MySQLRowOffset{f().mysql_row_seek(res(r, "MYSQL_ROW_SEEK"), offset.p)};
}

std::optional<MySQLRowOffset> MYSQL_ROW_TELL(const MySQLResult& r) {
    return MySQLRowOffset{f().mysql_row_tell(res(r, "MYSQL_ROW_TELL"))};
}

bool MYSQL_SELECT_DB(const MySQLConnection& c, const std::string& database) {
    return f().mysql_select_db(conn(c, "MYSQL_SELECT_DB"), database.c_str()) == 0;
}

bool MYSQL_SET_CHARACTER_SET(const MySQLConnection& c, const std::string& name) {
    return f().mysql_set_character_set(conn(c, "MYSQL_SET_CHARACTER_SET"), name.c_str()) == 0;
}

bool MYSQL_SET_SERVER_OPTION(const MySQLConnection& c, int option) {
    MYSQL* m = conn(c, "MYSQL_SET_SERVER_OPTION");
    if (option != 0 && option != 1) QVDBC_BASEARGUMENTERROR("MYSQL_SET_SERVER_OPTION", {std::to_string(option)});
    return f().mysql_set_server_option(m, static_cast<enum enum_mysql_set_option>(option)) == 0;
}

bool MYSQL_SHUTDOWN(const MySQLConnection& c, int level) {
    MYSQL* m = conn(c, "MYSQL_SHUTDOWN");
    static constexpr int kLevels[] = {0, 1, 2, 8, 16, 17};
    if (std::find(std::begin(kLevels), std::end(kLevels), level) == std::end(kLevels))
        QVDBC_BASEARGUMENTERROR("MYSQL_SHUTDOWN", {std::to_string(level)});
    return f().mysql_shutdown(m, static_cast<enum mysql_enum_shutdown_level>(level)) == 0;
}

std::string MYSQL_SQLSTATE(const MySQLConnection& c) { return text(f().mysql_sqlstate(conn(c, "MYSQL_SQLSTATE"))); }

bool MYSQL_SSL_SET(const MySQLConnection& c, const OptText& key, const OptText& cert, const OptText& ca,
                   const OptText& caPath, const OptText& cipher) {
    return f().mysql_ssl_set(conn(c, "MYSQL_SSL_SET"), opt(key), opt(cert), opt(ca), opt(caPath), opt(cipher)) == 0;
}

std::string MYSQL_STAT(const MySQLConnection& c) { return text(f().mysql_stat(conn(c, "MYSQL_STAT"))); }

MySQLResult MYSQL_STORE_RESULT(const MySQLConnection& c) {
    MYSQL_RES* r = f().mysql_store_result(conn(c, "MYSQL_STORE_RESULT"));
    if (!r) return nullptr;
    return std::make_shared<detail::MySQLResultHolder>(r);
}

std::int64_t MYSQL_THREAD_ID(const MySQLConnection& c) {
    return static_cast<std::int64_t>(f().mysql_thread_id(conn(c, "MYSQL_THREAD_ID")));
}

MySQLResult MYSQL_USE_RESULT(const MySQLConnection& c) {
    MYSQL_RES* r = f().mysql_use_result(conn(c, "MYSQL_USE_RESULT"));
    if (!r) return nullptr;
    return std::make_shared<detail::MySQLResultHolder>(r);
}

std::int64_t MYSQL_WARNING_COUNT(const MySQLConnection& c) {
    return f().mysql_warning_count(conn(c, "MYSQL_WARNING_COUNT"));
}

}  // namespace kel
