// The driver registry: the pool's reference count, load and unload codes, the driver folder.
#include <gtest/gtest.h>

#include "qvdbc/DriverFolder.h"
#include "qvdbc/Registry.h"
#include "src/common/Paths.h"

namespace kel {
namespace {

using teste::DriverFolder;
using teste::ScopedEnv;

TEST(QvdbcRegistry, PoolCountsLoadsAndFinalisesOnTheLast) {
    DriverFolder folder(KEL_FAKE_MYSQL_GOOD);
    ScopedEnv env("QVDBC_DRIVER_DIRECTORY", folder.path());
    int code = 77;
    std::string message = "x";
    EXPECT_FALSE(QVDBC_UNLOADDRIVER(1, code, message));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(message, "O driver QVDBC_DRIVER_MYSQL não foi carregado.");

    code = 77;
    message = "x";
    auto first = QVDBC_LOADDRIVER(1, code, message);
    ASSERT_TRUE(first);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(first->name(), "QVDBC_MySQL");
    EXPECT_EQ(first->version().major(), 1);
    EXPECT_FALSE(first->hasCapability(1));

    code = 77;
    message = "x";
    auto second = QVDBC_LOADDRIVER(1, code, message);
    EXPECT_EQ(second, first);
    EXPECT_EQ(code, 77);  // the pooled path leaves them as they were
    EXPECT_EQ(message, "x");
    EXPECT_TRUE(QVDBC_UNLOADDRIVER(1, code, message));
    EXPECT_EQ(code, 77);
    EXPECT_TRUE(QVDBC_UNLOADDRIVER(1, code, message));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(message, "");
    EXPECT_FALSE(QVDBC_UNLOADDRIVER(1, code, message));
    EXPECT_EQ(code, 1);
}

TEST(QvdbcRegistry, FailedFirstLoadLeavesNothingBehind) {
    DriverFolder folder;
    ScopedEnv env("QVDBC_DRIVER_DIRECTORY", folder.path() + "/");
    int code = 0;
    std::string message;
    EXPECT_FALSE(QVDBC_LOADDRIVER(1, code, message));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(message.rfind("Ocorreu um erro ao abrir o arquivo " + folder.libraryPath() + ". ", 0), 0u) << message;

    folder.put(KEL_FAKE_MYSQL_WRONGVERSION);
    EXPECT_FALSE(QVDBC_LOADDRIVER(1, code, message));
    EXPECT_EQ(code, 4);

    folder.put(KEL_MARIADB_CLIENT_LIB);
    ASSERT_TRUE(QVDBC_LOADDRIVER(1, code, message)) << message;
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QVDBC_UNLOADDRIVER(1, code, message));
}

TEST(QvdbcRegistry, DriverDirectory) {
    paths::setPrograma("/opt/kel");
    const std::string byDefault = "/opt/kel/dll/" + QVDBC_VERSIONINFORMATION_GETARCHITECTURE() + "/qvdbc/mysql";
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, byDefault}, {"", byDefault}, {"   ", byDefault}, {"/d", "/d/mysql"}, {"/d/", "/d/mysql"},
    };
    for (const auto& [value, expected] : cases) {
        ScopedEnv env("QVDBC_DRIVER_DIRECTORY", value);
        EXPECT_EQ(QVDBC_GETDRIVERDIRECTORY(1), expected) << value.value_or("(unset)");
    }
    EXPECT_EQ(QVDBC_GETDRIVERLIST(), std::vector<int>{1});
}

TEST(QvdbcRegistry, UnknownIdRaisesSubcode1) {
    int code = 0;
    std::string message;
    try {
        QVDBC_LOADDRIVER(2, code, message);
        FAIL();
    } catch (const QvdbcRuntimeError& e) {
        EXPECT_EQ(e.subCode(), 1);
        EXPECT_EQ(e.operation(), "QVDBC_DRIVERMETADATAAPI_VALIDATEDRIVERID");
    }
    EXPECT_THROW(QVDBC_DRIVERPOOLAPI_GET(1), QvdbcRuntimeError);
    EXPECT_THROW(QVDBC_DRIVERPOOLAPI_DEREFERENCE(1), QvdbcRuntimeError);
}

}  // namespace
}  // namespace kel
