// The client-library loader and wrappers, against the fake client library the tests build
// and against Debian's own library; the row conversion as a table; the MySQL result's random
// access counted against the fake.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "FakeClient.h"
#include "qvdbc/DriverFolder.h"
#include "qvdbc/mysql/Binding.h"
#include "qvdbc/mysql/Driver.h"

namespace kel {
namespace {

using teste::DriverFolder;

FakeControl& fake() {
    static FakeControl* c = [] {
        void* h = dlopen(KEL_FAKE_MYSQL_GOOD, RTLD_NOW | RTLD_LOCAL);
        if (!h) std::abort();
        return reinterpret_cast<FakeControl* (*)()>(dlsym(h, "fake_control"))();
    }();
    return *c;
}

int subcodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const QvdbcRuntimeError& e) {
        return e.subCode();
    }
    return 0;
}

class Loader : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&fake(), 0, sizeof(FakeControl)); }
    void TearDown() override {
        int code = 0;
        std::string message;
        detail::QVDBC_MYSQL_UNLOADFUNCTIONS(code, message);
    }
    bool load(const std::string& path) { return detail::QVDBC_MYSQL_LOADFUNCTIONS(path, code, message); }
    int code = -1;
    std::string message;
};

TEST_F(Loader, CodesAndMessages) {
    const std::string required = detail::mysqlRequiredVersionText();
    struct Case {
        const char* library;  // nullptr: no file
        int code;
        std::string message;  // after the path
    };
    const Case cases[] = {
        {nullptr, 3, ". "},
        {KEL_FAKE_MYSQL_WRONGVERSION, 4, " (6.1.2) é diferente do esperado (" + required + ")."},
        {KEL_FAKE_MYSQL_MISSINGPROCEDURE, 4, " (3.3.20) é diferente do esperado (" + required + ")."},
        {KEL_FAKE_MYSQL_NOVERSION, 4, "."},
    };
    for (const auto& c : cases) {
        DriverFolder folder(c.library);
        std::string path = folder.libraryPath();
        EXPECT_FALSE(load(path));
        EXPECT_EQ(code, c.code) << (c.library ? c.library : "no file");
        std::string prefix = c.code == 3 ? "Ocorreu um erro ao abrir o arquivo "
                             : c.library == std::string(KEL_FAKE_MYSQL_NOVERSION)
                                 ? "Não foi possível obter a versão do arquivo "
                                 : "A versão do arquivo ";
        EXPECT_EQ(message.substr(0, prefix.size() + path.size() + c.message.size()), prefix + path + c.message);
        EXPECT_FALSE(detail::QVDBC_MYSQL_ISLOADED());
    }
    DriverFolder missing;
    EXPECT_FALSE(load(missing.libraryPath()));
    EXPECT_NE(message.find("cannot open shared object file"), std::string::npos) << message;

    // None of the failures kept a library: the good one loads, once.
    DriverFolder good(KEL_FAKE_MYSQL_GOOD);
    EXPECT_TRUE(load(good.libraryPath()));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(message, "");
    EXPECT_FALSE(load(good.libraryPath()));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(message, "O driver MySQL já foi carregado.");
    EXPECT_TRUE(detail::QVDBC_MYSQL_UNLOADFUNCTIONS(code, message));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(detail::QVDBC_MYSQL_UNLOADFUNCTIONS(code, message));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(message, "O driver MySQL não foi carregado.");
    EXPECT_EQ(subcodeOf([&] { load(""); }), 9999);
}

TEST_F(Loader, DebiansClientLibraryLoads) {
    DriverFolder folder(KEL_MARIADB_CLIENT_LIB);
    ASSERT_TRUE(load(folder.libraryPath())) << message;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(MYSQL_GET_CLIENT_VERSION() / 100, detail::mysqlRequiredVersion());
    auto c = MYSQL_INIT();
    ASSERT_TRUE(c);
    std::string hex;
    EXPECT_EQ(MYSQL_HEX_STRING(hex, "AB"), 4);
    EXPECT_EQ(hex, "4142");
}

TEST_F(Loader, UnloadFreesResultsThenClosesConnections) {
    DriverFolder folder(KEL_FAKE_MYSQL_GOOD);
    ASSERT_TRUE(load(folder.libraryPath()));
    fake().ncols = 1;
    fake().cols[0] = {"n", 3, 0, 0};
    MySQLConnection c = MYSQL_INIT();
    ASSERT_TRUE(MYSQL_REAL_CONNECT(c, "h", "u", "p", "d", 3306));
    MySQLResult r = MYSQL_STORE_RESULT(c);
    ASSERT_TRUE(r);
    EXPECT_TRUE(detail::QVDBC_MYSQL_UNLOADFUNCTIONS(code, message));
    EXPECT_STREQ(fake().events, "free;close;");
    EXPECT_EQ(subcodeOf([&] { MYSQL_PING(c); }), 9999);
    EXPECT_EQ(subcodeOf([&] { MYSQL_NUM_ROWS(r); }), 9999);
    int calls = fake().library_calls;
    c.reset();
    r.reset();
    EXPECT_EQ(fake().library_calls, calls);  // emptied handles call nothing on their way out
}

TEST_F(Loader, OptionArguments) {
    DriverFolder folder(KEL_FAKE_MYSQL_GOOD);
    ASSERT_TRUE(load(folder.libraryPath()));
    MySQLConnection c = MYSQL_INIT();
    struct Case {
        int option;
        MySQLOptionArg value;
        bool result, called, hasArg;
        unsigned int uintArg;
        char boolArg;
        const char* textArg;
    };
    const Case cases[] = {
        {0, 10, true, true, true, 10, 0, ""},
        {0, -1, true, true, true, 0xFFFFFFFFu, 0, ""},
        {0, 4294967296LL, false, false, false, 0, 0, ""},
        {1, {}, true, true, false, 0, 0, ""},
        {1, 5, true, true, false, 0, 0, ""},  // compression takes no argument
        {8, {}, true, true, false, 0, 0, ""},
        {8, 0, true, true, true, 0, 0, ""},
        {9, 2, true, true, true, 2, 0, ""},
        {21, true, true, true, true, 0, 1, ""},
        {7, "utf8mb4", true, true, true, 0, 0, "utf8mb4"},
        {33, "x", false, false, false, 0, 0, ""},
    };
    for (const auto& t : cases) {
        fake().options_calls = 0;
        EXPECT_EQ(MYSQL_OPTIONS(c, t.option, t.value), t.result) << t.option;
        EXPECT_EQ(fake().options_calls, t.called ? 1 : 0) << t.option;
        if (!t.called) continue;
        EXPECT_EQ(fake().last_option, t.option);
        EXPECT_EQ(fake().last_option_has_arg != 0, t.hasArg) << t.option;
        EXPECT_EQ(fake().last_option_uint, t.uintArg) << t.option;
        EXPECT_EQ(fake().last_option_bool, t.boolArg) << t.option;
        EXPECT_STREQ(fake().last_option_text, t.textArg) << t.option;
    }
    EXPECT_EQ(subcodeOf([&] { MYSQL_OPTIONS(c, 38, 1); }), 9999);
    EXPECT_EQ(subcodeOf([&] { MYSQL_OPTIONS(c, 9, 5); }), 9999);
    EXPECT_EQ(subcodeOf([&] { MYSQL_OPTIONS(c, 21, 1); }), 9999);  // a number where a logical goes
    EXPECT_EQ(subcodeOf([&] { MYSQL_SHUTDOWN(c, 3); }), 9999);
    EXPECT_FALSE(MYSQL_OPTIONS4(c, 7, "k", "v"));
    EXPECT_FALSE(MYSQL_REAL_CONNECT(c, "h", "u", "p", "d", 4294967296LL));
}

TEST_F(Loader, SeekEscapeAndHex) {
    DriverFolder folder(KEL_FAKE_MYSQL_GOOD);
    ASSERT_TRUE(load(folder.libraryPath()));
    fake().ncols = 1;
    fake().cols[0] = {"n", 3, 0, 0};
    MySQLConnection c = MYSQL_INIT();
    MySQLResult r = MYSQL_STORE_RESULT(c);
    MYSQL_DATA_SEEK(r, 1);
    EXPECT_EQ(fake().last_data_seek, 0u);

    std::string out = "old";
    EXPECT_EQ(MYSQL_REAL_ESCAPE_STRING(c, out, "O'Brien"), 8);
    EXPECT_EQ(out, "O\\'Brien");
    EXPECT_EQ(MYSQL_REAL_ESCAPE_STRING(c, out, "O'Brien", 1), 1);  // the length cuts the source
    EXPECT_EQ(out, "O");
    EXPECT_EQ(MYSQL_REAL_ESCAPE_STRING(c, out, ""), 0);
    EXPECT_EQ(out, "");
    fake().escape_fails = 1;
    out = "old";
    EXPECT_EQ(MYSQL_REAL_ESCAPE_STRING(c, out, "x"), -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(MYSQL_HEX_STRING(out, std::string("\x01\xff", 2), 0), 4);
    EXPECT_EQ(out, "01FF");
}

TEST_F(Loader, FailedConversionStopsTheRow) {
    DriverFolder folder(KEL_FAKE_MYSQL_GOOD);
    ASSERT_TRUE(load(folder.libraryPath()));
    auto& f = fake();
    f.ncols = 3;
    f.cols[0] = {"a", 3, 0, 0};
    f.cols[1] = {"b", 1, 0, 0};  // signed TINYINT
    f.cols[2] = {"c", 253, 0, 0};
    f.nrows = 2;
    const char* rows[2][3] = {{"1", nullptr, "x"}, {"2", "200", "y"}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            f.cells[i][j] = rows[i][j];
            f.lengths[i][j] = rows[i][j] ? std::strlen(rows[i][j]) : 0;
        }
    MySQLConnection c = MYSQL_INIT();
    MySQLResult r = MYSQL_STORE_RESULT(c);
    auto first = MYSQL_FETCH_ROW(r);
    ASSERT_TRUE(first);
    EXPECT_EQ(std::get<std::int64_t>((*first)[0]), 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>((*first)[1]));
    EXPECT_EQ(std::get<std::string>((*first)[2]), "x");
    try {
        MYSQL_FETCH_ROW(r);
        FAIL();
    } catch (const QvdbcRuntimeError& e) {
        EXPECT_EQ(e.subCode(), 2);
        EXPECT_EQ(e.operation(), "MYSQL_FETCH_ROW");
    }
    EXPECT_FALSE(MYSQL_FETCH_ROW(r));
}

// Random access over a stored result: checkpoints every 50 rows, no seek for the next row,
// no library call for the current one.
TEST_F(Loader, ResultRandomAccessCounts) {
    DriverFolder folder(KEL_FAKE_MYSQL_GOOD);
    ASSERT_TRUE(load(folder.libraryPath()));
    auto& f = fake();
    f.ncols = 1;
    f.cols[0] = {"seq", 3, 0, 0};
    f.nrows = 120;
    std::vector<std::string> texts;
    for (int i = 1; i <= 120; ++i) texts.push_back(std::to_string(i));
    for (int i = 0; i < 120; ++i) {
        f.cells[i][0] = texts[static_cast<std::size_t>(i)].c_str();
        f.lengths[i][0] = texts[static_cast<std::size_t>(i)].size();
    }
    auto driver = std::make_shared<detail::QVDBC_MySQLDriver>();
    auto db = driver->getDatabaseObject();
    ASSERT_TRUE(db->connect("h", "u", "p", "d", 3306, nullptr));
    auto result = db->executeQuery("SELECT seq");
    ASSERT_TRUE(result);
    auto value = [&] { return std::get<std::int64_t>(result->getRecord()->getValue(1)); };

    ASSERT_TRUE(result->fetch(QVSQLFETCH_LAST));
    EXPECT_EQ(value(), 120);
    EXPECT_EQ(f.fetch_row_calls, 120);
    EXPECT_EQ(f.row_seek_calls, 0);

    f.fetch_row_calls = f.row_seek_calls = 0;
    ASSERT_TRUE(result->fetch(QVSQLFETCH_ABSOLUTE, 60));
    EXPECT_EQ(value(), 60);
    EXPECT_EQ(f.fetch_row_calls, 10);  // 51 to 60 from row 51's checkpoint
    EXPECT_EQ(f.row_seek_calls, 1);

    f.fetch_row_calls = f.row_seek_calls = 0;
    ASSERT_TRUE(result->fetch(QVSQLFETCH_PREVIOUS));
    EXPECT_EQ(value(), 59);
    EXPECT_EQ(f.fetch_row_calls, 9);
    EXPECT_EQ(f.row_seek_calls, 1);

    f.fetch_row_calls = f.row_seek_calls = 0;
    ASSERT_TRUE(result->fetch(QVSQLFETCH_NEXT));
    EXPECT_EQ(value(), 60);
    EXPECT_EQ(f.fetch_row_calls, 1);
    EXPECT_EQ(f.row_seek_calls, 0);

    int calls = f.library_calls;
    ASSERT_TRUE(result->fetch(QVSQLFETCH_RELATIVE, 0));
    EXPECT_EQ(value(), 60);
    EXPECT_EQ(f.library_calls, calls);

    EXPECT_FALSE(result->fetch(QVSQLFETCH_ABSOLUTE, 121));
    EXPECT_FALSE(result->fetch(QVSQLFETCH_ABSOLUTE, 0));
    EXPECT_EQ(result->currentRecordNumber(), 60);
    EXPECT_EQ(subcodeOf([&] { result->fetch(7); }), 1);
}

TEST_F(Loader, FetchNextPastTheEnd) {
    DriverFolder folder(KEL_FAKE_MYSQL_GOOD);
    ASSERT_TRUE(load(folder.libraryPath()));
    auto& f = fake();
    f.ncols = 1;
    f.cols[0] = {"n", 3, 0, 0};
    f.nrows = 3;
    const char* v[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) {
        f.cells[i][0] = v[i];
        f.lengths[i][0] = 1;
    }
    auto driver = std::make_shared<detail::QVDBC_MySQLDriver>();
    auto db = driver->getDatabaseObject();
    ASSERT_TRUE(db->connect("h", "u", "p", "d", 3306, nullptr));
    auto result = db->executeQuery("SELECT n");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->getRecord());
    int ok = 0;
    for (int i = 0; i < 5; ++i) ok += result->fetch(QVSQLFETCH_NEXT) ? 1 : 0;
    EXPECT_EQ(ok, 3);
    EXPECT_EQ(result->currentRecordNumber(), 3);
    EXPECT_EQ(std::get<std::int64_t>(result->getRecord()->getValue("n")), 3);
}

// One row value from its bytes, by type code and flags.
TEST(MySQLConversion, ByTypeCode) {
    constexpr unsigned U = 32;  // UNSIGNED_FLAG
    struct Case {
        int type;
        unsigned flags;
        std::string bytes;
        bool ok;
        QVSQLValue value;
    };
    const Case cases[] = {
        {1, U, "200", true, std::uint64_t{200}},
        {1, 0, "200", false, {}},
        {1, 0, "-128", true, std::int64_t{-128}},
        {2, 0, "32768", false, {}},
        {3, 0, "-2147483648", true, std::int64_t{INT32_MIN}},
        {3, U, "4294967295", true, std::uint64_t{4294967295u}},
        {9, U, "16777215", true, std::uint64_t{16777215}},
        {9, U, "16777216", false, {}},
        {9, 0, "-8388609", false, {}},
        {8, U, "18446744073709551615", true, std::uint64_t{UINT64_MAX}},
        {8, 0, "9223372036854775808", false, {}},
        {13, U, "2024", true, std::uint64_t{2024}},
        {16, U, std::string("\x01\x02", 2), true, std::uint64_t{258}},
        {16, U, std::string(9, '\x01'), false, {}},
        {246, 0, "1234.56", true, QVSQLNumber{1234.56, 2}},
        {5, 0, "abc", true, QVSQLNumber{0, 2}},
        {253, 0, std::string("a\0b", 3), true, std::string("a\0b", 3)},
        {252, 0, "", true, std::string()},
        {6, 0, "", true, std::monostate{}},
        {10, 0, "2024-01-15", true, QVSQLDate(15, 1, 2024)},
        {11, 0, "10:20:30", true, QVSQLTime(10, 20, 30, 0)},
        {12, 0, "2024-01-15 10:20:30", true, QVSQLDateTime(15, 1, 2024, 10, 20, 30, 0)},
        {255, 0, "GEOM", false, {}},
        {245, 0, "{}", false, {}},
        {3, 0, "12a", false, {}},
    };
    for (const auto& c : cases) {
        QVSQLValue v;
        bool ok = detail::convertMySQLValue(c.type, c.flags, 2, c.bytes, v);
        EXPECT_EQ(ok, c.ok) << "type " << c.type << " '" << c.bytes << "'";
        if (ok && c.ok) {
            EXPECT_TRUE(v == c.value) << "type " << c.type << " '" << c.bytes << "'";
        }
    }
}

// The server's date and time texts, including those the fixed patterns do not take.
TEST(MySQLCreators, FullServerForms) {
    struct TimeCase {
        const char* text;
        bool valid;
        std::int64_t total;
    };
    const TimeCase times[] = {
        {"10:20:30", true, 37230000},   {"838:59:59", true, 3020399000},  {"-01:30:00", true, -5400000},
        {"-00:30:00", true, -1800000},  {"10:20:30.5", true, 37230500},   {"10:20:30.123456", true, 37230123},
        {"00:00:00", true, 0},          {"10:61:00", false, 0},           {"abc", false, 0},
    };
    for (const auto& c : times) {
        QVSQLTime t = detail::MYSQL_CREATESQLTIME(c.text);
        EXPECT_EQ(t.isValid(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(t.totalMilliseconds(), c.total) << c.text;
        }
    }
    QVSQLDateTime fraction = detail::MYSQL_CREATESQLDATETIME("2024-01-15 10:20:30.250");
    EXPECT_TRUE(fraction.equals(QVSQLDateTime(15, 1, 2024, 10, 20, 30, 250)));
    EXPECT_FALSE(detail::MYSQL_CREATESQLDATETIME("0000-00-00 00:00:00").isValid());
    EXPECT_FALSE(detail::MYSQL_CREATESQLDATETIME("2024-01-15 24:00:00.1").isValid());
    EXPECT_FALSE(detail::MYSQL_CREATESQLDATE("0000-00-00").isValid());
}

TEST(MySQLTables, ErrorAndTypeMaps) {
    const std::pair<int, int> errors[] = {{0, 0},     {2000, 1}, {2008, 2}, {2058, 3}, {2002, 4}, {2003, 4},
                                          {1045, 5},  {1146, 6}, {1064, 7}, {2013, 8}, {1062, 9}, {1048, 10},
                                          {1217, 11}, {1451, 11}, {1216, 12}, {1452, 12}, {2006, 1}, {9999, 1}};
    for (auto [mysql, layer] : errors) EXPECT_EQ(TRANSLATEMYSQLERRORTOQVSQLERROR(mysql), layer) << mysql;
    const std::pair<int, int> types[] = {{254, 1}, {253, 1}, {248, 1}, {247, 1}, {252, 2}, {10, 3}, {11, 4},
                                         {7, 5},   {12, 6},  {1, 7},   {2, 7},   {3, 7},   {9, 7},  {8, 7},
                                         {16, 7},  {13, 7},  {0, 8},   {246, 8}, {4, 8},   {5, 8},  {6, 9}};
    for (auto [mysql, layer] : types) EXPECT_EQ(CONVERTMYSQLTYPE(mysql), layer) << mysql;
    EXPECT_EQ(subcodeOf([] { CONVERTMYSQLTYPE(255); }), QVDBCRTERROR_SUBCODE_INVALIDSQLTYPE);
    EXPECT_EQ(subcodeOf([] { detail::QVDBC_MySQLResultCache c(0); }), 1);
}

}  // namespace
}  // namespace kel
