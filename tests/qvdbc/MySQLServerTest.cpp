// The MySQL driver against a real MariaDB server: connection and options, the error map,
// results with random access, statements without rows, transactions, character sets, the
// parameter form and TLS refusal.
#include <gtest/gtest.h>

#include <functional>

#include "qvdbc/DriverFolder.h"
#include "qvdbc/Registry.h"
#include "qvdbc/Servidor.h"
#include "qvdbc/mysql/Driver.h"
#include "support/LocaleVirgula.h"

namespace kel {
namespace {

using teste::DriverFolder;
using teste::ScopedEnv;

std::int64_t asInt(const QVSQLValue& v) {
    if (auto* u = std::get_if<std::uint64_t>(&v)) return static_cast<std::int64_t>(*u);
    if (auto* s = std::get_if<std::int64_t>(&v)) return *s;
    ADD_FAILURE() << "not an integer";
    return 0;
}

class MySQLServer : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = teste::servidorDeTeste();
        if (!s) GTEST_SKIP() << "KEL_MYSQL_HOST is not set: run through scripts/test for a server";
        server = *s;
        int code = 0;
        std::string message;
        driver = QVDBC_LOADDRIVER(1, code, message);
        ASSERT_TRUE(driver) << code << " - " << message;
        db = connect();
        table = std::string("kel_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        run("DROP TABLE IF EXISTS " + table);
    }
    void TearDown() override {
        if (db && db->isConnected()) run("DROP TABLE IF EXISTS " + table);
        db.reset();
        if (driver) {
            int code = 0;
            std::string message;
            QVDBC_UNLOADDRIVER(1, code, message);
        }
    }
    std::shared_ptr<IQVSQLDatabase> connect(const char* charset = "utf8mb4") {
        auto d = driver->getDatabaseObject();
        QVSQLConnectionOptions o;
        o.insertOption(QVSQLOPTION_CHARSET, charset).insertOption(QVSQLOPTION_COMPRESS, true);
        o.insertOption(QVSQLOPTION_LOCALINFILE, false);
        EXPECT_TRUE(d->connect(server.host, server.user, server.password, server.database, server.port, &o))
            << "the test server at " << server.host << ":" << server.port
            << " cannot be reached: " << d->getLastError().databaseMessage();
        return d;
    }
    std::shared_ptr<IQVSQLResult> run(const std::string& sql, IQVSQLDatabase* on = nullptr) {
        auto r = (on ? on : db.get())->executeQuery(sql);
        EXPECT_TRUE(r) << sql << ": " << (on ? on : db.get())->getLastError().databaseMessage();
        return r;
    }

    DriverFolder folder{KEL_MARIADB_CLIENT_LIB};
    ScopedEnv env{"QVDBC_DRIVER_DIRECTORY", folder.path()};
    teste::Servidor server;
    std::shared_ptr<IQVSQLDriver> driver;
    std::shared_ptr<IQVSQLDatabase> db;
    std::string table;
};

TEST_F(MySQLServer, ConnectsWithOptionsOnce) {
    ASSERT_TRUE(db->isConnected());
    EXPECT_EQ(db->host(), server.host);
    EXPECT_EQ(db->port(), server.port);
    EXPECT_EQ(db->userName(), server.user);
    EXPECT_EQ(db->databaseName(), server.database);
    EXPECT_EQ(db->driver(), driver);
    auto mysql = std::dynamic_pointer_cast<detail::QVDBC_MySQLDatabase>(db);
    ASSERT_TRUE(mysql);
    EXPECT_EQ(MYSQL_CHARACTER_SET_NAME(mysql->handle()), "utf8mb4");

    EXPECT_FALSE(db->connect(server.host, server.user, server.password, server.database, server.port, nullptr));
    EXPECT_EQ(db->getLastError().code(), 3);
    EXPECT_EQ(db->getLastError().databaseCode(), 2058);
    EXPECT_EQ(db->getLastError().databaseMessage(),
              "This handle is already connected. Use a separate handle for each connection.");
    EXPECT_TRUE(db->isConnected());

    auto transaction = db->getTransactionObject();
    db->disconnect();
    EXPECT_FALSE(db->isConnected());
    EXPECT_EQ(db->getLastError().code(), 0);
    EXPECT_EQ(db->host(), "");
    EXPECT_NE(db->getTransactionObject(), transaction);
    EXPECT_FALSE(transaction->begin());  // the old object still speaks for this connection
    EXPECT_EQ(db->getLastError().databaseCode(), 2000);
    EXPECT_EQ(db->getLastError().databaseMessage(), "An unknown error occurred.");
}

TEST_F(MySQLServer, FailedConnectionsMapTheirErrors) {
    struct Case {
        std::string password, database;
        int port;
        int code;
        std::vector<int> mysql;
    };
    const Case cases[] = {
        {"wrong-password", server.database, server.port, 5, {1045}},
        {server.password, server.database, teste::portaFechada(), 4, {2002, 2003}},
        {server.password, "kel_no_such_db", server.port, 1, {1049}},
    };
    for (const auto& c : cases) {
        auto d = driver->getDatabaseObject();
        EXPECT_FALSE(d->connect(server.host, server.user, c.password, c.database, c.port, nullptr));
        EXPECT_EQ(d->getLastError().code(), c.code) << d->getLastError().databaseMessage();
        EXPECT_NE(std::find(c.mysql.begin(), c.mysql.end(), d->getLastError().databaseCode()), c.mysql.end())
            << d->getLastError().databaseCode();
        EXPECT_FALSE(d->isConnected());
    }
}

TEST_F(MySQLServer, ErrorMap) {
    const std::string parent = table + "_p", child = table + "_c";
    run("DROP TABLE IF EXISTS " + child);
    run("DROP TABLE IF EXISTS " + parent);
    run("CREATE TABLE " + parent + " (id INT PRIMARY KEY, nome VARCHAR(10) NOT NULL) ENGINE=InnoDB");
    run("CREATE TABLE " + child + " (id INT, pai INT, FOREIGN KEY (pai) REFERENCES " + parent +
        "(id)) ENGINE=InnoDB");
    run("INSERT INTO " + parent + " VALUES (1, 'a')");
    run("INSERT INTO " + child + " VALUES (1, 1)");
    struct Case {
        std::string sql;
        int code, mysql;
    };
    const Case cases[] = {
        {"SELEC 1", 7, 1064},
        {"SELECT * FROM kel_no_such_table", 6, 1146},
        {"INSERT INTO " + parent + " VALUES (1, 'b')", 9, 1062},
        {"INSERT INTO " + parent + " VALUES (2, NULL)", 10, 1048},
        {"DELETE FROM " + parent, 11, 1451},
        {"INSERT INTO " + child + " VALUES (2, 99)", 12, 1452},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(db->executeQuery(c.sql)) << c.sql;
        EXPECT_EQ(db->getLastError().code(), c.code) << c.sql;
        EXPECT_EQ(db->getLastError().databaseCode(), c.mysql) << c.sql;
        EXPECT_FALSE(db->getLastError().databaseMessage().empty());
    }
    // A statement that succeeds leaves the last error as it was.
    run("SELECT 1");
    EXPECT_EQ(db->getLastError().databaseCode(), 1452);
    run("DROP TABLE " + child);
    run("DROP TABLE " + parent);
}

TEST_F(MySQLServer, LostConnection) {
    auto id = run("SELECT CONNECTION_ID()");
    ASSERT_TRUE(id && id->fetch(QVSQLFETCH_NEXT));
    auto admin = connect();
    run("KILL " + std::to_string(asInt(id->getRecord()->getValue(1))), admin.get());
    EXPECT_FALSE(db->executeQuery("SELECT 1"));
    EXPECT_EQ(db->getLastError().code(), 1);
    EXPECT_EQ(db->getLastError().databaseCode(), 2000);
    EXPECT_FALSE(db->isConnected());
}

TEST_F(MySQLServer, StatementWithoutRows) {
    run("CREATE TABLE " + table + " (n INT)");
    auto r = run("INSERT INTO " + table + " VALUES (1), (2), (3)");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rowCount(), 3);
    EXPECT_EQ(r->fieldCount(), 0u);
    EXPECT_FALSE(r->fetch(QVSQLFETCH_NEXT));
    EXPECT_FALSE(r->getRecord());
    EXPECT_THROW(r->getField(1), std::out_of_range);
    try {
        r->currentRecordNumber();
        FAIL();
    } catch (const QvdbcRuntimeError& e) {
        EXPECT_EQ(e.subCode(), 4);
    }
}

TEST_F(MySQLServer, EveryColumnTypeRoundTrips) {
    run("CREATE TABLE " + table +
        " (ti TINYINT, tu TINYINT UNSIGNED, mu MEDIUMINT UNSIGNED, bu BIGINT UNSIGNED, de DECIMAL(10,2),"
        " dbl DOUBLE, bi BIT(16), yr YEAR, d DATE, tm TIME, tm1 TIME(1), dt DATETIME, dt3 DATETIME(3),"
        " ts TIMESTAMP NULL, ch CHAR(3), vc VARCHAR(10), tx TEXT, bl BLOB, en ENUM('a','b'), st SET('x','y'),"
        " nu INT NULL)");
    run("INSERT INTO " + table +
        " VALUES (-128, 200, 16777215, 18446744073709551615, 1234.56, 2.5, b'0000000100000010', 2024,"
        " '2024-01-15', '-838:59:59', '10:20:30.5', '2024-01-15 10:20:30', '2024-01-15 10:20:30.250',"
        " '2024-01-15 10:20:30', 'abc', 'a\\0b', 'texto', 0x00FF, 'b', 'x,y', NULL)");
    auto r = run("SELECT * FROM " + table);
    ASSERT_TRUE(r && r->fetch(QVSQLFETCH_FIRST));
    auto rec = r->getRecord();
    struct Case {
        const char* column;
        int type;
        QVSQLValue value;
    };
    const Case cases[] = {
        {"ti", 7, std::int64_t{-128}},
        {"tu", 7, std::uint64_t{200}},
        {"mu", 7, std::uint64_t{16777215}},
        {"bu", 7, std::uint64_t{UINT64_MAX}},
        {"de", 8, QVSQLNumber{1234.56, 2}},
        {"bi", 7, std::uint64_t{258}},
        {"yr", 7, std::uint64_t{2024}},
        {"d", 3, QVSQLDate(15, 1, 2024)},
        {"tm", 4, QVSQLTime(std::int64_t{-(838LL * 3600000 + 59 * 60000 + 59000)})},
        {"tm1", 4, QVSQLTime(10, 20, 30, 500)},
        {"dt", 6, QVSQLDateTime(15, 1, 2024, 10, 20, 30, 0)},
        {"dt3", 6, QVSQLDateTime(15, 1, 2024, 10, 20, 30, 250)},
        {"ts", 5, QVSQLDateTime(15, 1, 2024, 10, 20, 30, 0)},
        {"ch", 1, std::string("abc")},
        {"vc", 1, std::string("a\0b", 3)},
        {"tx", 2, std::string("texto")},
        {"bl", 2, std::string("\0\xff", 2)},
        {"en", 1, std::string("b")},
        {"st", 1, std::string("x,y")},
        {"nu", 7, std::monostate{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rec->getField(c.column).type(), c.type) << c.column;
        EXPECT_TRUE(rec->getValue(c.column) == c.value) << c.column;
    }
    EXPECT_DOUBLE_EQ(std::get<QVSQLNumber>(rec->getValue("dbl")).value, 2.5);
    EXPECT_EQ(r->getField(5).precision(), 2);
    EXPECT_EQ(r->fieldCount(), 21u);
}

TEST_F(MySQLServer, RandomAccessPastTheCheckpoints) {
    auto r = run("SELECT seq FROM seq_1_to_120");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rowCount(), 120);
    auto at = [&] { return asInt(r->getRecord()->getValue(1)); };
    const std::tuple<int, std::int64_t, std::int64_t> steps[] = {
        {QVSQLFETCH_LAST, 0, 120},    {QVSQLFETCH_ABSOLUTE, 60, 60}, {QVSQLFETCH_PREVIOUS, 0, 59},
        {QVSQLFETCH_RELATIVE, 42, 101}, {QVSQLFETCH_FIRST, 0, 1},    {QVSQLFETCH_ABSOLUTE, 52, 52},
        {QVSQLFETCH_NEXT, 0, 53},     {QVSQLFETCH_RELATIVE, -3, 50},
    };
    for (const auto& [mode, n, expected] : steps) {
        ASSERT_TRUE(r->fetch(mode, n)) << mode << " " << n;
        EXPECT_EQ(at(), expected) << mode << " " << n;
        EXPECT_EQ(r->currentRecordNumber(), expected);
    }
    EXPECT_FALSE(r->fetch(QVSQLFETCH_ABSOLUTE, 121));
    EXPECT_EQ(at(), 50);
    EXPECT_EQ(r->getField(1).name(), "seq");
}

TEST_F(MySQLServer, TransactionSeenFromASecondConnection) {
    run("CREATE TABLE " + table + " (n INT) ENGINE=InnoDB");
    auto other = connect();
    auto count = [&] {
        auto r = run("SELECT COUNT(*) FROM " + table, other.get());
        return r && r->fetch(QVSQLFETCH_NEXT) ? asInt(r->getRecord()->getValue(1)) : -1;
    };
    auto t = db->getTransactionObject();
    ASSERT_TRUE(t->begin());
    run("INSERT INTO " + table + " VALUES (1)");
    EXPECT_EQ(count(), 0);
    ASSERT_TRUE(t->rollback());
    EXPECT_EQ(count(), 0);
    ASSERT_TRUE(t->begin());
    run("INSERT INTO " + table + " VALUES (2)");
    ASSERT_TRUE(t->commit());
    EXPECT_EQ(count(), 1);
}

TEST_F(MySQLServer, CharacterSetDecidesTheBytes) {
    run("CREATE TABLE " + table + " (t VARCHAR(20)) CHARACTER SET utf8mb4");
    const std::string utf8 = "a\xc3\xa7\xc3\xa3o";  // "ação" in UTF-8
    const std::string latin1 = "a\xe7\xe3o";        // the same in Windows-1252
    auto l1 = connect("latin1");
    auto l1mysql = std::dynamic_pointer_cast<detail::QVDBC_MySQLDatabase>(l1);
    EXPECT_EQ(MYSQL_CHARACTER_SET_NAME(l1mysql->handle()), "latin1");
    ASSERT_TRUE(db->executeQuery("INSERT INTO " + table + " VALUES (?)", {utf8}));
    ASSERT_TRUE(l1->executeQuery("INSERT INTO " + table + " VALUES (?)", {latin1}));
    for (auto* on : {db.get(), l1.get()}) {
        auto r = run("SELECT t FROM " + table, on);
        const std::string& expected = on == db.get() ? utf8 : latin1;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(r->fetch(QVSQLFETCH_NEXT));
            EXPECT_EQ(std::get<std::string>(r->getRecord()->getValue(1)), expected);
        }
    }
}

TEST_F(MySQLServer, ParametersAreEscapedByTheConnection) {
    run("CREATE TABLE " + table + " (t VARBINARY(200), n BIGINT, x DOUBLE)");
    const std::string hostile = std::string("O'Brien\\", 8) + std::string(1, '\0') + "x'); DROP TABLE " + table + "; --";
    ASSERT_TRUE(db->executeQuery("INSERT INTO " + table + " VALUES (?, ?, ?)", {hostile, -7, 0.25}));
    ASSERT_TRUE(db->executeQuery("INSERT INTO " + table + " VALUES (?, ?, NULL)", {nullptr, std::uint64_t{1}}));
    auto r = run("SELECT t, n, x FROM " + table + " ORDER BY n");
    ASSERT_TRUE(r->fetch(QVSQLFETCH_NEXT));
    EXPECT_EQ(std::get<std::string>(r->getRecord()->getValue(1)), hostile);
    EXPECT_EQ(asInt(r->getRecord()->getValue(2)), -7);
    EXPECT_DOUBLE_EQ(std::get<QVSQLNumber>(r->getRecord()->getValue(3)).value, 0.25);
    ASSERT_TRUE(r->fetch(QVSQLFETCH_NEXT));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r->getRecord()->getValue(1)));
    // A "?" inside quotes is text, not a placeholder.
    auto q = db->executeQuery("SELECT '?', \"?\", ?", {5});
    ASSERT_TRUE(q && q->fetch(QVSQLFETCH_NEXT));
    EXPECT_EQ(std::get<std::string>(q->getRecord()->getValue(1)), "?");
    EXPECT_EQ(std::get<std::string>(q->getRecord()->getValue(2)), "?");
    EXPECT_EQ(asInt(q->getRecord()->getValue(3)), 5);
    EXPECT_THROW(db->executeQuery("SELECT ?", {}), QvdbcRuntimeError);
    EXPECT_THROW(db->executeQuery("SELECT 1", {1}), QvdbcRuntimeError);
}

// Under a shop's decimal-comma locale a double parameter still goes as one SQL number, and
// the server's decimal texts still read back.
TEST_F(MySQLServer, DoublesUnderACommaLocale) {
    KEL_COM_LOCALE_VIRGULA(loc);
    auto q = db->executeQuery("SELECT ?", {0.25});
    ASSERT_TRUE(q) << db->getLastError().databaseMessage();
    EXPECT_EQ(q->fieldCount(), 1u);
    ASSERT_TRUE(q->fetch(QVSQLFETCH_NEXT));
    EXPECT_DOUBLE_EQ(std::get<QVSQLNumber>(q->getRecord()->getValue(1)).value, 0.25);

    run("CREATE TABLE " + table + " (x DOUBLE, d DECIMAL(10,2))");
    const double valores[] = {0.25, -1234.5, 1e20, 0.1 + 0.2, 5e-324};
    for (double v : valores)
        ASSERT_TRUE(db->executeQuery("INSERT INTO " + table + " VALUES (?, ?)", {v, 12.34}))
            << v << ": " << db->getLastError().databaseMessage();
    auto r = run("SELECT x, d FROM " + table);
    for (double v : valores) {
        ASSERT_TRUE(r->fetch(QVSQLFETCH_NEXT));
        EXPECT_EQ(std::get<QVSQLNumber>(r->getRecord()->getValue(1)).value, v);
        EXPECT_DOUBLE_EQ(std::get<QVSQLNumber>(r->getRecord()->getValue(2)).value, 12.34);
    }
}

TEST_F(MySQLServer, RequiredTlsRefusesAServerWithoutIt) {
    auto d = std::dynamic_pointer_cast<detail::QVDBC_MySQLDatabase>(driver->getDatabaseObject());
    d->setTlsSettings({true, true, std::nullopt, std::nullopt});
    EXPECT_FALSE(d->connect(server.host, server.user, server.password, server.database, server.port, nullptr));
    EXPECT_EQ(d->getLastError().databaseCode(), 2026) << d->getLastError().databaseMessage();
    EXPECT_FALSE(d->isConnected());
}

}  // namespace
}  // namespace kel
