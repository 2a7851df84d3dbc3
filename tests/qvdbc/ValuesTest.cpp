// Records, connection options, errors, versions and the interfaces' default operations.
#include <gtest/gtest.h>

#include "qvdbc/Interfaces.h"

namespace kel {
namespace {

int subcodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const QvdbcRuntimeError& e) {
        return e.subCode();
    }
    return 0;
}

std::vector<QVSQLField> twoFields(const char* a, const char* b) {
    return {QVSQLField(a, QVSQLFIELDTYPE_INTEGER, 11, 0), QVSQLField(b, QVSQLFIELDTYPE_TEXT, 20, 0)};
}

TEST(QVSQLRecord, LooksUpByExactNameOrNumber) {
    EXPECT_EQ(subcodeOf([] { QVSQLRecord({std::int64_t{1}, std::string("a"), std::monostate{}}, twoFields("a", "b")); }),
              3);

    QVSQLRecord r({std::int64_t{7}, std::string("x")}, twoFields("id", "id"));
    EXPECT_EQ(std::get<std::int64_t>(r.getValue("id")), 7);  // first of two equal names
    EXPECT_THROW(r.getValue("ID"), std::out_of_range);
    EXPECT_THROW(r.getValue(0), std::out_of_range);
    EXPECT_THROW(r.getValue(3), std::out_of_range);
    EXPECT_EQ(std::get<std::string>(r.getValue(2)), "x");
    EXPECT_EQ(r.getField(2).length(), 20);
    EXPECT_EQ(r.fieldCount(), 2u);
    EXPECT_EQ(r.getAllValue().size(), 2u);
}

TEST(QVSQLConnectionOptions, AcceptsOnlyTheKnownOptionsAndKinds) {
    QVSQLConnectionOptions o;
    EXPECT_EQ(subcodeOf([&] { o.insertOption(1, true); }), 1);
    EXPECT_EQ(subcodeOf([&] { o.insertOption(4, "x"); }), 1);
    EXPECT_EQ(subcodeOf([&] { o.insertOption(2, 1); }), 1);
    EXPECT_FALSE(o.hasOption(3));
    EXPECT_THROW(o.getOptionValue(3), std::out_of_range);
    o.insertOption(2, false).insertOption(3, true).insertOption(1, "latin1");
    EXPECT_TRUE(o.hasOption(3));
    EXPECT_FALSE(o.getOptionValue(2).logical());
    o.insertOption(1, std::string("utf8mb4"));
    EXPECT_EQ(o.getOptionValue(1).text(), "utf8mb4");
    o.removeOption(3).removeOption(3);
    EXPECT_FALSE(o.hasOption(3));
}

TEST(QVSQLValues, Defaults) {
    QVSQLError e(2008);
    EXPECT_EQ(e.code(), 2008);
    EXPECT_EQ(e.databaseCode(), 0);
    EXPECT_EQ(e.databaseMessage(), "");
    QVSQLDriverVersion v(1, 0, 0);
    EXPECT_EQ(v.revision(), 0);
    EXPECT_EQ(v.major(), 1);
}

TEST(QVSQLInterfaces, OperationsNotProvidedRaiseSubcode4) {
    struct OnlyName : IQVSQLDriver {
        std::string name() const override { return "x"; }
    };
    struct Nothing : IQVSQLDatabase {};
    struct NoRows : IQVSQLResult {};
    OnlyName d;
    EXPECT_EQ(d.name(), "x");
    EXPECT_EQ(subcodeOf([&] { d.getDatabaseObject(); }), 4);
    Nothing db;
    try {
        db.executeProcedure("p");
        FAIL();
    } catch (const QvdbcRuntimeError& e) {
        EXPECT_EQ(e.subCode(), 4);
        EXPECT_EQ(e.operation(), "executeProcedure");
        EXPECT_EQ(e.arguments(), std::vector<std::string>{"p"});
    }
    try {
        db.connect("h", "u", "secret-pw", "d", 3306, nullptr);
        FAIL();
    } catch (const QvdbcRuntimeError& e) {
        for (const auto& a : e.arguments()) EXPECT_EQ(a.find("secret-pw"), std::string::npos);
    }
    NoRows r;
    EXPECT_EQ(subcodeOf([&] { r.currentRecordNumber(); }), 4);
}

}  // namespace
}  // namespace kel
