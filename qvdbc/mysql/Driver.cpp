/*
 * Connects the SQL layer to MySQL, from loading the client library to reading rows. A driver
 * creates database objects; each opens one connection, runs SQL and hands back either a stored
 * result with rows or a result that carries only an affected-row count. Parameters are written
 * into the SQL text here, and the finished text takes the same path as plain SQL. Failures to
 * connect or to run a statement are kept as the database's last error, while a wrong number of
 * parameters raises a run-time error. The library has to be loaded through initialize before a
 * connection is opened.
 */
#include "qvdbc/mysql/Driver.h"

#include <cmath>
#include <stdexcept>

#include "src/common/Instalacao.h"
#include "src/common/NumeroTexto.h"

namespace kel {

// Several server numbers can share one layer code: 1217 and 1451 both mean that a row is still
// referenced. The driver also feeds in 2000, 2008 and 2058 itself, for failures it finds before
// calling the library, so those cases must stay. A number not listed becomes QVSQLERROR_UNKNOWN;
// setLastError keeps the raw number beside it.
int TRANSLATEMYSQLERRORTOQVSQLERROR(std::int64_t mysqlErrno) {
    switch (mysqlErrno) {
        case 0: return QVSQLERROR_NONE;
        case 2000: return QVSQLERROR_UNKNOWN;
        case 2008: return QVSQLERROR_OUTOFMEMORY;
        case 2058: return QVSQLERROR_ALREADYCONNECTED;
        case 2002:
        case 2003: return QVSQLERROR_CANNOTCONNECT;
        case 1045: return QVSQLERROR_ACCESSDENIED;
        case 1146: return QVSQLERROR_NOSUCHTABLE;
        case 1064: return QVSQLERROR_SYNTAX;
        case 2013: return QVSQLERROR_CONNECTIONLOST;
        case 1062: return QVSQLERROR_DUPLICATEKEY;
        case 1048: return QVSQLERROR_NOTNULL;
        case 1217:
        case 1451: return QVSQLERROR_ROWISREFERENCED;
        case 1216:
        case 1452: return QVSQLERROR_NOREFERENCEDROW;
        default: return QVSQLERROR_UNKNOWN;
    }
}

// Many codes fold into one field type, so the column's exact type cannot be told back from the
// result. Codes 4 and 5 count as decimal together with 0 and 246.
int CONVERTMYSQLTYPE(int mysqlType) {
    switch (mysqlType) {
        case 254: case 253: case 248: case 247: return QVSQLFIELDTYPE_TEXT;
        case 252: return QVSQLFIELDTYPE_BLOB;
        case 10: return QVSQLFIELDTYPE_DATE;
        case 11: return QVSQLFIELDTYPE_TIME;
        case 7: return QVSQLFIELDTYPE_TIMESTAMP;
        case 12: return QVSQLFIELDTYPE_DATETIME;
        case 1: case 2: case 3: case 9: case 8: case 16: case 13: return QVSQLFIELDTYPE_INTEGER;
        case 0: case 246: case 4: case 5: return QVSQLFIELDTYPE_DECIMAL;
        case 6: return QVSQLFIELDTYPE_NULL;
        default:
            QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_INVALIDSQLTYPE, "CONVERTMYSQLTYPE",
                                           {std::to_string(mysqlType)});
    }
}

namespace detail {

namespace {

// The $z modifier makes a field exactly two digits wide. "08:05:00" therefore fits the time
// pattern, while "100:00:00" does not and is left to readTime.
constexpr const char* kDatePattern = "%y-%M$z-%d$z";
constexpr const char* kTimePattern = "%h$z:%m$z:%s$z";
constexpr const char* kDateTimePattern = "%y-%M$z-%d$z %h$z:%m$z:%s$z";

// The formatter is a function-local static, so the pattern is split into tokens once, on the first
// call, and reused for each value read later.
const QVTemporalTypeFormatter& timeFormatter() {
    static const QVTemporalTypeFormatter f(kTimePattern);
    return f;
}

const QVTemporalTypeFormatter& dateTimeFormatter() {
    static const QVTemporalTypeFormatter f(kDateTimePattern);
    return f;
}

// Reads `digits` (min to max of them) at p.
bool readNumber(std::string_view t, std::size_t& p, std::size_t min, std::size_t max, std::int64_t& v) {
    // On failure p stays after the digits already read, so callers give up at once instead of
    // trying another form from the same p. The small max values used here, six at most, also keep
    // v far from overflow.
    std::size_t start = p;
    v = 0;
    while (p < t.size() && p - start < max && t[p] >= '0' && t[p] <= '9') v = v * 10 + (t[p++] - '0');
    return p - start >= min;
}

// Moves p only when the character matches, which lets readTime test for an optional sign without
// losing its place.
bool readChar(std::string_view t, std::size_t& p, char c) {
    if (p >= t.size() || t[p] != c) return false;
    ++p;
    return true;
}

// An optional fraction of one to six digits, as milliseconds.
bool readFraction(std::string_view t, std::size_t& p, std::int64_t& ms) {
    ms = 0;
    // No point means no fraction, which is a success with 0 ms; a point with no digit after it is
    // a failure.
    if (p >= t.size() || t[p] != '.') return true;
    ++p;
    std::size_t start = p;
    std::int64_t v = 0;
    if (!readNumber(t, p, 1, 6, v)) return false;
    // Scales the digits to microseconds before cutting to milliseconds, because their weight
    // depends on how many there are. ".5" reads 5 with one digit, grows to 500000 and gives 500
    // ms; ".123456" stays 123456 and gives 123 ms, cut and not rounded.
    for (std::size_t n = p - start; n < 6; ++n) v *= 10;
    ms = v / 1000;
    return true;
}

// "[-]H[HH]:MM:SS[.ffffff]", the server's form of TIME.
bool readTime(std::string_view t, std::size_t& p, bool allowSign, bool& negative, std::int64_t& h, std::int64_t& m,
              std::int64_t& s, std::int64_t& ms) {
    // With allowSign false the '-' is not consumed, so the hour read that follows fails on it. The
    // sign is returned apart from h because an hour of 0 could not carry it.
    negative = allowSign && readChar(t, p, '-');
    return readNumber(t, p, 1, 3, h) && readChar(t, p, ':') && readNumber(t, p, 2, 2, m) && readChar(t, p, ':') &&
           readNumber(t, p, 2, 2, s) && readFraction(t, p, ms) && m <= 59 && s <= 59;
}

}  // namespace

std::string mysqlLibraryFileName() { return instalacao::valor("BibliotecaMySQL", "libmariadb.so.3"); }

// There is no second reading here, unlike the two functions below. "0000-00-00" fits the pattern,
// but its day 0 fails the date check and the value comes out invalid.
QVSQLDate MYSQL_CREATESQLDATE(std::string_view text) { return QVSQLDate(std::string(text), kDatePattern); }

QVSQLTime MYSQL_CREATESQLTIME(std::string_view text) {
    std::string t(text);
    // An empty map means the pattern did not fit. A text that fits but is out of range, such as
    // "12:75:00", does not go on to the second reading; the constructor refuses it.
    if (!timeFormatter().extractFieldValues(t).empty()) return QVSQLTime(t, kTimePattern);
    std::size_t p = 0;
    bool negative = false;
    std::int64_t h = 0, m = 0, s = 0, ms = 0;
    // The whole text must be used up, so trailing characters after a good time make it invalid.
    if (!readTime(text, p, true, negative, h, m, s, ms) || p != text.size()) return QVSQLTime(QVSQLTime::kInvalid);
    // The sign is applied to the finished total. "-00:30:00" gives 1800000 and then -1800000,
    // whereas building it from hour 0 and minute 30 would lose the minus.
    std::int64_t total = h * 3600000 + m * 60000 + s * 1000 + ms;
    return QVSQLTime(negative ? -total : total);
}

QVSQLDateTime MYSQL_CREATESQLDATETIME(std::string_view text) {
    std::string t(text);
    if (!dateTimeFormatter().extractFieldValues(t).empty()) return QVSQLDateTime(t, kDateTimePattern);
    std::size_t p = 0;
    bool negative = false;
    std::int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // Runs only when the exact pattern failed, mainly for fractions: "2024-01-02 03:04:05.25" ends
    // with ms = 250. readTime accepts up to three hour digits, so the limit of 23 is checked here.
    bool ok = readNumber(text, p, 4, 4, y) && readChar(text, p, '-') && readNumber(text, p, 2, 2, mo) &&
              readChar(text, p, '-') && readNumber(text, p, 2, 2, d) && readChar(text, p, ' ') &&
              readTime(text, p, false, negative, h, mi, s, ms) && h <= 23 && p == text.size();
    // Day 0 fails the date check in QVSQLDateTime, which makes this the invalid value.
    if (!ok) return QVSQLDateTime(0, 0, 0, 0, 0, 0, 0);
    return QVSQLDateTime(static_cast<int>(d), static_cast<int>(mo), static_cast<int>(y), static_cast<int>(h),
                         static_cast<int>(mi), static_cast<int>(s), static_cast<int>(ms));
}

// ---------------------------------------------------------------------------------------
// Driver

std::shared_ptr<IQVSQLDatabase> QVDBC_MySQLDriver::getDatabaseObject() {
    // shared_from_this needs the driver to be owned by a shared_ptr already. The database keeps
    // that pointer, so the driver lives at least as long as its connections.
    return QVDBC_MySQLDatabase::New(shared_from_this());
}

bool QVDBC_MySQLDriver::hasCapability(int) const { return false; }

std::string QVDBC_MySQLDriver::name() const { return "QVDBC_MySQL"; }

QVSQLDriverVersion QVDBC_MySQLDriver::version() const { return QVSQLDriverVersion(1, 0, 0); }

bool QVDBC_MySQLDriver::initialize(const std::string& directory, int& code, std::string& message) {
    std::string path = directory;
    // The empty test has to come first, since back() on an empty string is undefined.
    if (path.empty() || path.back() != '/') path += '/';
    return QVDBC_MYSQL_LOADFUNCTIONS(path + mysqlLibraryFileName(), code, message);
}

bool QVDBC_MySQLDriver::finalize(int& code, std::string& message) { return QVDBC_MYSQL_UNLOADFUNCTIONS(code, message); }

// ---------------------------------------------------------------------------------------
// Connection

std::shared_ptr<QVDBC_MySQLDatabase> QVDBC_MySQLDatabase::New(std::shared_ptr<IQVSQLDriver> driver) {
    // The constructor is private, so make_shared cannot reach it. The set-up is a second step
    // because weak_from_this, used for the transaction object, gives an empty pointer until a
    // shared_ptr owns the database.
    std::shared_ptr<QVDBC_MySQLDatabase> db(new QVDBC_MySQLDatabase(std::move(driver)));
    db->initializeHiddenVars();
    return db;
}

// Puts the object back in its unconnected state, for New and again for disconnect. oTls and
// oTimeouts are left alone, so the settings carry over to the next connect. A new transaction
// object replaces the old one; an old one still held by a caller keeps pointing to this same
// database.
void QVDBC_MySQLDatabase::initializeHiddenVars() {
    cDatabaseName.clear();
    cHost.clear();
    cUserName.clear();
    nPort = 0;
    oLastError = QVSQLError(0);
    oTransaction = std::make_shared<QVDBC_MySQLTransaction>(weak_from_this());
    pMySQLServer.reset();
}

// Successful calls do not clear the error, so getLastError describes the latest failure until
// initializeHiddenVars resets it. Test the return value of a call, not this error, to learn
// whether it worked.
void QVDBC_MySQLDatabase::setLastError(std::int64_t mysqlErrno, const std::string& message) {
    oLastError = QVSQLError(TRANSLATEMYSQLERRORTOQVSQLERROR(mysqlErrno), static_cast<int>(mysqlErrno), message);
}

// Reads number and text from the live handle, so it must run before the handle is closed or reset.
void QVDBC_MySQLDatabase::updateLastError() { setLastError(MYSQL_ERRNO(pMySQLServer), MYSQL_ERROR(pMySQLServer)); }

bool QVDBC_MySQLDatabase::connect(const std::string& host, const std::string& user, const std::string& password,
                                  const std::string& database, int port, const QVSQLConnectionOptions* options) {
    if (isConnected()) {
        setLastError(2058, "This handle is already connected. Use a separate handle for each connection.");
        return false;
    }
    // Order matters from here: the client library takes its options on an initialised handle
    // before the connection is made, so each MYSQL_OPTIONS call and the TLS set-up stand between
    // MYSQL_INIT and MYSQL_REAL_CONNECT.
    pMySQLServer = MYSQL_INIT();
    if (!pMySQLServer) {
        setLastError(2008, "Out of memory.");
        return false;
    }
    if (options) {
        // Compression is requested only when its value is true. The local-file option further down
        // is passed on either way, as 1 or 0, so a caller can also switch it off explicitly.
        if (options->hasOption(QVSQLOPTION_COMPRESS) && options->getOptionValue(QVSQLOPTION_COMPRESS).logical())
            MYSQL_OPTIONS(pMySQLServer, 1);
        if (options->hasOption(QVSQLOPTION_CHARSET))
            MYSQL_OPTIONS(pMySQLServer, 7, options->getOptionValue(QVSQLOPTION_CHARSET).text());
        if (options->hasOption(QVSQLOPTION_LOCALINFILE))
            MYSQL_OPTIONS(pMySQLServer, 8, options->getOptionValue(QVSQLOPTION_LOCALINFILE).logical() ? 1 : 0);
    }
    // Option numbers of the client library: connect, read and write time-outs.
    if (oTimeouts.connect) MYSQL_OPTIONS(pMySQLServer, 0, oTimeouts.connect);
    if (oTimeouts.read) MYSQL_OPTIONS(pMySQLServer, 11, oTimeouts.read);
    if (oTimeouts.write) MYSQL_OPTIONS(pMySQLServer, 12, oTimeouts.write);
    if (oTls.use) {
        // Only the authority file and folder are given; the client key, certificate and cipher
        // list stay unset.
        MYSQL_SSL_SET(pMySQLServer, std::nullopt, std::nullopt, oTls.ca, oTls.caPath, std::nullopt);
        MYSQL_OPTIONS(pMySQLServer, 21, oTls.verifyServer);
    }
    if (!MYSQL_REAL_CONNECT(pMySQLServer, host, user, password, database, port)) {
        // The error is copied first, because closing the handle takes its error text away. The
        // reset then makes isConnected false without a call to the library.
        updateLastError();
        MYSQL_CLOSE(pMySQLServer);
        pMySQLServer.reset();
        return false;
    }
    // Stored only after success, so a failed attempt leaves the earlier host, user, database and
    // port in place.
    cDatabaseName = database;
    cHost = host;
    cUserName = user;
    nPort = port;
    return true;
}

// Pings the server, so each call on an open handle costs a round trip. Without a handle the first
// test ends it.
bool QVDBC_MySQLDatabase::isConnected() { return pMySQLServer && MYSQL_PING(pMySQLServer); }

IQVSQLDatabase& QVDBC_MySQLDatabase::disconnect() {
    if (isConnected()) {
        // The close comes before initializeHiddenVars, which drops the handle.
        MYSQL_CLOSE(pMySQLServer);
        initializeHiddenVars();
    }
    return *this;
}

std::shared_ptr<IQVSQLTransaction> QVDBC_MySQLDatabase::getTransactionObject() { return oTransaction; }

std::shared_ptr<IQVSQLResult> QVDBC_MySQLDatabase::executeQuery(const std::string& sql) {
    if (!isConnected()) {
        setLastError(2000, "An unknown error occurred.");
        return nullptr;
    }
    // The length is passed explicitly, so the SQL may contain zero bytes.
    if (!MYSQL_REAL_QUERY(pMySQLServer, sql, static_cast<std::int64_t>(sql.size()))) {
        updateLastError();
        return nullptr;
    }
    // A missing result has two meanings, told apart by the error number: 0 is a statement that
    // returns no rows, such as an UPDATE, and anything else is a failure while the rows were being
    // stored.
    if (MySQLResult r = MYSQL_STORE_RESULT(pMySQLServer)) return std::make_shared<QVDBC_MySQLResult>(r);
    if (MYSQL_ERRNO(pMySQLServer) == 0)
        return std::make_shared<QVDBC_MySQLEmptyResult>(MYSQL_AFFECTED_ROWS(pMySQLServer));
    updateLastError();
    return nullptr;
}

// Replaces each '?' outside quotes by the next parameter as an SQL literal. With the parameter 5,
// "a = ? AND b = '?'" becomes "a = 5 AND b = '?'". An open connection is required first, because
// strings are escaped through its handle.
std::shared_ptr<IQVSQLResult> QVDBC_MySQLDatabase::executeQuery(const std::string& sql,
                                                                const std::vector<QVSQLParameter>& parameters) {
    if (!isConnected()) {
        setLastError(2000, "An unknown error occurred.");
        return nullptr;
    }
    auto wrongCount = [&] {
        QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_INVALIDARGUMENT, "executeQuery",
                                       {sql, std::to_string(parameters.size())});
    };
    std::string out;
    std::size_t next = 0;
    // Holds the opening quote character while inside a quoted part and 0 outside. A doubled quote
    // needs no case of its own: in 'a''b' the second quote closes the part and the third opens it
    // again.
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            out += c;
            // A backslash shields the next character, so the quote in 'it\'s ?' does not end the
            // string. Backtick names have no such escape and are left out.
            if (c == '\\' && quote != '`' && i + 1 < sql.size()) {
                out += sql[++i];
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        if (next >= parameters.size()) wrongCount();
        const auto& v = parameters[next++].value();
        if (std::holds_alternative<std::monostate>(v)) {
            out += "NULL";
        } else if (auto* s = std::get_if<std::string>(&v)) {
            std::string escaped;
            if (MYSQL_REAL_ESCAPE_STRING(pMySQLServer, escaped, *s) < 0) {
                setLastError(2000, "An unknown error occurred.");
                return nullptr;
            }
            out += '\'' + escaped + '\'';
        } else if (auto* n = std::get_if<std::int64_t>(&v)) {
            out += std::to_string(*n);
        } else if (auto* u = std::get_if<std::uint64_t>(&v)) {
            out += std::to_string(*u);
        } else {
            // Double is the one alternative left at this point. NaN and infinity have no SQL
            // literal, so they raise the same error as a wrong count.
            double d = std::get<double>(v);
            if (!std::isfinite(d)) wrongCount();
            out += numero::curto(d);
        }
    }
    // Parameters left over are an error too, so a mismatch is caught before anything is sent.
    if (next != parameters.size()) wrongCount();
    return executeQuery(out);
}

// ---------------------------------------------------------------------------------------
// Result cache

QVDBC_MySQLResultCache::QVDBC_MySQLResultCache(std::int64_t step) : nRowsByIndex(step) {
    // A step of 0 would divide by zero in getCacheIndexByRowIndex.
    if (step < 1)
        QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_INVALIDARGUMENT, "__QVDBC_MySQLResultCache:New",
                                       {std::to_string(step)});
}

// Ignores rows that are not checkpoints, so the caller can pass each row it reads. With a step of
// 50, row 51 goes to slot 2 and row 52 is dropped. Slots passed over by the resize stay empty.
void QVDBC_MySQLResultCache::addRow(std::int64_t row, MySQLRowOffset offset) {
    if (row < 1 || (row - 1) % nRowsByIndex != 0) return;
    auto index = static_cast<std::size_t>(getCacheIndexByRowIndex(row));
    if (aCachedRows.size() < index) aCachedRows.resize(index);
    aCachedRows[index - 1] = offset;
}

bool QVDBC_MySQLResultCache::getCachedRow(std::int64_t row, std::int64_t& cachedRow, MySQLRowOffset& offset) const {
    if (row < 1) return false;
    // Starts at the row's own slot or the last one stored, then walks back over empty slots. For
    // row 120 with a step of 50 the slot is 3, which is row 101; if only two slots exist, the
    // search starts at row 51.
    auto index = std::min<std::size_t>(static_cast<std::size_t>(getCacheIndexByRowIndex(row)), aCachedRows.size());
    for (; index >= 1; --index) {
        if (aCachedRows[index - 1]) {
            cachedRow = getRowIndexByCacheIndex(static_cast<std::int64_t>(index));
            offset = *aCachedRows[index - 1];
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Result

QVDBC_MySQLResult::QVDBC_MySQLResult(MySQLResult handle) : pMySQLResult(std::move(handle)) {}

std::size_t QVDBC_MySQLResult::fieldCount() const {
    return static_cast<std::size_t>(MYSQL_NUM_FIELDS(pMySQLResult));
}

std::int64_t QVDBC_MySQLResult::rowCount() const { return static_cast<std::int64_t>(MYSQL_NUM_ROWS(pMySQLResult)); }

void QVDBC_MySQLResult::initializeFieldListIfNecessary() {
    // Column data is read from the library once, on first need.
    if (!aFields.empty()) return;
    std::vector<QVSQLField> fields;
    auto n = static_cast<unsigned int>(MYSQL_NUM_FIELDS(pMySQLResult));
    for (unsigned int i = 1; i <= n; ++i) {
        auto f = MYSQL_FETCH_FIELD_DIRECT(pMySQLResult, i);
        if (!f) continue;
        fields.emplace_back(f->name, CONVERTMYSQLTYPE(f->type), static_cast<std::int64_t>(f->length),
                            static_cast<int>(f->decimals));
    }
    // The list is built aside and moved in whole, so an unknown column type raised midway leaves
    // aFields empty and not half filled.
    aFields = std::move(fields);
}

const QVSQLField& QVDBC_MySQLResult::getField(std::size_t number) {
    initializeFieldListIfNecessary();
    if (number < 1 || number > aFields.size())
        throw std::out_of_range("getField: no column " + std::to_string(number));
    return aFields[number - 1];
}

// Turns the mode into a row number counted from 1 and changes the position only on success. A NEXT
// past the last row or a PREVIOUS from row 1 returns false and keeps the current record. Before
// the first fetch the position is 0, so NEXT reads row 1.
bool QVDBC_MySQLResult::fetch(int mode, std::int64_t number) {
    std::int64_t target = 0;
    switch (mode) {
        case QVSQLFETCH_NEXT: target = nCurrentRecord + 1; break;
        case QVSQLFETCH_PREVIOUS: target = nCurrentRecord - 1; break;
        case QVSQLFETCH_RELATIVE: target = nCurrentRecord + number; break;
        case QVSQLFETCH_ABSOLUTE: target = number; break;
        case QVSQLFETCH_FIRST: target = 1; break;
        case QVSQLFETCH_LAST: target = rowCount(); break;
        default:
            QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_INVALIDARGUMENT, "fetch",
                                           {std::to_string(mode), std::to_string(number)});
    }
    auto values = fetchRowByIndex(target);
    if (!values) return false;
    initializeFieldListIfNecessary();
    // Each fetch makes a new record, so one obtained earlier through getRecord keeps its values.
    oCurrentRecord = std::make_shared<const QVSQLRecord>(std::move(*values), aFields);
    nCurrentRecord = target;
    return true;
}

std::optional<std::vector<QVSQLValue>> QVDBC_MySQLResult::fetchRowByIndex(std::int64_t n) {
    // The current row needs no library call (it was in range when it was fetched).
    if (n == nCurrentRecord && oCurrentRecord) {
        std::vector<QVSQLValue> values;
        for (std::size_t i = 1; i <= oCurrentRecord->fieldCount(); ++i) values.push_back(oCurrentRecord->getValue(i));
        return values;
    }
    if (n < 1 || n > rowCount()) return std::nullopt;
    // The library's cursor must stand just after row nCurrentRecord between calls, since a NEXT
    // reads straight on from it. The failure paths below restore this saved place for that reason.
    MySQLRowOffset saved = *MYSQL_ROW_TELL(pMySQLResult);
    std::int64_t reached = nCurrentRecord;
    std::int64_t cachedRow = 0;
    MySQLRowOffset offset;
    // From row 60 to row 120, with rows 1 and 51 cached, the search gives 51: the cursor is moved
    // there, reached becomes 50 and 70 rows are read, which also caches row 101. The row directly
    // after the current one skips the lookup.
    if (n != nCurrentRecord + 1 && oCache.getCachedRow(n, cachedRow, offset)) {
        MYSQL_ROW_SEEK(pMySQLResult, offset);
        reached = cachedRow - 1;
    }
    // True when the target lies behind the cursor and no checkpoint was found, as the library
    // reads forwards only.
    if (reached >= n) {
        MYSQL_ROW_SEEK(pMySQLResult, saved);
        return std::nullopt;
    }
    std::optional<std::vector<QVSQLValue>> row;
    while (reached < n) {
        // The place is taken before the read because seeking to it must deliver this same row
        // again.
        MySQLRowOffset before = *MYSQL_ROW_TELL(pMySQLResult);
        row = MYSQL_FETCH_ROW(pMySQLResult);
        if (!row) {
            MYSQL_ROW_SEEK(pMySQLResult, saved);
            return std::nullopt;
        }
        ++reached;
        oCache.addRow(reached, before);
    }
    return row;
}

// A statement without rows has nothing to fetch; its rowCount is the number of affected rows, so
// do not use that as a loop limit for fetch.
bool QVDBC_MySQLEmptyResult::fetch(int, std::int64_t) { return false; }

const QVSQLField& QVDBC_MySQLEmptyResult::getField(std::size_t number) {
    throw std::out_of_range("getField: a statement without rows has no column " + std::to_string(number));
}

bool QVDBC_MySQLTransaction::run(const char* sql) {
    // If the database object is already gone, lock gives null and the command reports false. Other
    // failures can be read from the database's last error, because the command runs through
    // executeQuery.
    auto db = oDatabase.lock();
    return db && db->executeQuery(sql) != nullptr;
}

}  // namespace detail
}  // namespace kel
