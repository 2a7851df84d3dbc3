#include "qvdbc/Registry.h"

#include <cstdlib>
#include <map>

#include "qvdbc/mysql/Driver.h"
#include "src/common/Paths.h"

namespace kel {

namespace {

struct PoolEntry {
    std::shared_ptr<IQVSQLDriver> driver;
    int count = 0;
};

// Both live for the whole process; never destroyed, so that drivers held by static objects
// outlive nothing they need.
std::vector<QvdbcDriverMetadata>*& metadata() {
    static std::vector<QvdbcDriverMetadata>* m = nullptr;
    return m;
}

std::map<int, PoolEntry>*& pool() {
    static std::map<int, PoolEntry>* p = nullptr;
    return p;
}

std::shared_ptr<IQVSQLDriver> createMySQLDriver() { return std::make_shared<detail::QVDBC_MySQLDriver>(); }

[[noreturn]] void poolError(const char* operation, int driverId) {
    QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_INVALIDSTATE, operation, {std::to_string(driverId)});
}

bool blank(const char* s) {
    if (!s) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t') return false;
    return true;
}

}  // namespace

void QVDBC_DRIVERMETADATAAPI_INITIALIZEDRIVERMETADATAIFNECESSARY() {
    if (!metadata())
        metadata() = new std::vector<QvdbcDriverMetadata>{
            {QVDBC_DRIVER_MYSQL, &createMySQLDriver, "QVDBC_DRIVER_MYSQL", "mysql"},
        };
}

std::vector<int> QVDBC_DRIVERMETADATAAPI_GETDRIVERIDLIST() {
    QVDBC_DRIVERMETADATAAPI_INITIALIZEDRIVERMETADATAIFNECESSARY();
    std::vector<int> ids;
    for (const auto& m : *metadata()) ids.push_back(m.id);
    return ids;
}

bool QVDBC_DRIVERMETADATAAPI_VALIDATEDRIVERID(int driverId) {
    QVDBC_DRIVERMETADATAAPI_INITIALIZEDRIVERMETADATAIFNECESSARY();
    for (const auto& m : *metadata())
        if (m.id == driverId) return true;
    QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_INVALIDARGUMENT, "QVDBC_DRIVERMETADATAAPI_VALIDATEDRIVERID",
                                   {std::to_string(driverId)});
}

const QvdbcDriverMetadata* QVDBC_DRIVERMETADATAAPI_GETDRIVERMETADATA(int driverId) {
    QVDBC_DRIVERMETADATAAPI_VALIDATEDRIVERID(driverId);
    for (const auto& m : *metadata())
        if (m.id == driverId) return &m;
    return nullptr;
}

std::string QVDBC_DRIVERMETADATAAPI_GETDRIVERFOLDER(int driverId) {
    const auto* m = QVDBC_DRIVERMETADATAAPI_GETDRIVERMETADATA(driverId);
    return m ? m->folder : std::string();
}

std::string QVDBC_DRIVERMETADATAAPI_GETDRIVERNAME(int driverId) {
    const auto* m = QVDBC_DRIVERMETADATAAPI_GETDRIVERMETADATA(driverId);
    return m ? m->name : std::string();
}

void QVDBC_DRIVERPOOLAPI_INITIALIZEDRIVERPOOLIFNECESSARY() {
    if (!pool()) pool() = new std::map<int, PoolEntry>;
}

bool QVDBC_DRIVERPOOLAPI_REGISTER(int driverId, std::shared_ptr<IQVSQLDriver> driver) {
    QVDBC_DRIVERPOOLAPI_INITIALIZEDRIVERPOOLIFNECESSARY();
    if (pool()->count(driverId)) poolError("QVDBC_DRIVERPOOLAPI_REGISTER", driverId);
    (*pool())[driverId] = PoolEntry{std::move(driver), 0};
    return true;
}

std::shared_ptr<IQVSQLDriver> QVDBC_DRIVERPOOLAPI_GET(int driverId) {
    QVDBC_DRIVERPOOLAPI_INITIALIZEDRIVERPOOLIFNECESSARY();
    auto it = pool()->find(driverId);
    if (it == pool()->end()) poolError("QVDBC_DRIVERPOOLAPI_GET", driverId);
    return it->second.driver;
}

bool QVDBC_DRIVERPOOLAPI_UNREGISTER(int driverId) {
    QVDBC_DRIVERPOOLAPI_INITIALIZEDRIVERPOOLIFNECESSARY();
    if (!pool()->erase(driverId)) poolError("QVDBC_DRIVERPOOLAPI_UNREGISTER", driverId);
    return true;
}

bool QVDBC_DRIVERPOOLAPI_ISREGISTERED(int driverId) {
    QVDBC_DRIVERPOOLAPI_INITIALIZEDRIVERPOOLIFNECESSARY();
    return pool()->count(driverId) != 0;
}

void QVDBC_DRIVERPOOLAPI_REFERENCE(int driverId) {
    QVDBC_DRIVERPOOLAPI_INITIALIZEDRIVERPOOLIFNECESSARY();
    auto it = pool()->find(driverId);
    if (it == pool()->end()) poolError("QVDBC_DRIVERPOOLAPI_REFERENCE", driverId);
    ++it->second.count;
}

int QVDBC_DRIVERPOOLAPI_DEREFERENCE(int driverId) {
    QVDBC_DRIVERPOOLAPI_INITIALIZEDRIVERPOOLIFNECESSARY();
    auto it = pool()->find(driverId);
    if (it == pool()->end() || it->second.count <= 0) poolError("QVDBC_DRIVERPOOLAPI_DEREFERENCE", driverId);
    return --it->second.count;
}

std::vector<int> QVDBC_GETDRIVERLIST() { return QVDBC_DRIVERMETADATAAPI_GETDRIVERIDLIST(); }

std::string QVDBC_GETDRIVERDIRECTORY(int driverId) {
    const char* env = std::getenv("QVDBC_DRIVER_DIRECTORY");
    std::string dir;
    if (blank(env))
        dir = paths::programa() + "/dll/" + QVDBC_VERSIONINFORMATION_GETARCHITECTURE() + "/qvdbc";
    else
        dir = env;
    if (dir.back() != '/') dir += '/';
    return dir + QVDBC_DRIVERMETADATAAPI_GETDRIVERFOLDER(driverId);
}

std::shared_ptr<IQVSQLDriver> QVDBC_INSTANTIATEDRIVER(int driverId) {
    const auto* m = QVDBC_DRIVERMETADATAAPI_GETDRIVERMETADATA(driverId);
    return m && m->create ? m->create() : nullptr;
}

std::shared_ptr<IQVSQLDriver> QVDBC_LOADDRIVER(int driverId, int& code, std::string& message) {
    QVDBC_DRIVERMETADATAAPI_VALIDATEDRIVERID(driverId);
    std::shared_ptr<IQVSQLDriver> driver;
    if (!QVDBC_DRIVERPOOLAPI_ISREGISTERED(driverId)) {
        driver = QVDBC_INSTANTIATEDRIVER(driverId);
        QVDBC_DRIVERPOOLAPI_REGISTER(driverId, driver);
        bool ok = false;
        try {
            ok = driver && driver->initialize(QVDBC_GETDRIVERDIRECTORY(driverId), code, message);
        } catch (...) {
            QVDBC_DRIVERPOOLAPI_UNREGISTER(driverId);
            throw;
        }
        if (!ok) {
            QVDBC_DRIVERPOOLAPI_UNREGISTER(driverId);
            return nullptr;
        }
    } else {
        driver = QVDBC_DRIVERPOOLAPI_GET(driverId);
        if (!driver) {
            code = 6;
            message = "Não foi possível obter o driver " + QVDBC_DRIVERMETADATAAPI_GETDRIVERNAME(driverId);
            return nullptr;
        }
    }
    QVDBC_DRIVERPOOLAPI_REFERENCE(driverId);
    return driver;
}

bool QVDBC_UNLOADDRIVER(int driverId, int& code, std::string& message) {
    QVDBC_DRIVERMETADATAAPI_VALIDATEDRIVERID(driverId);
    if (!QVDBC_DRIVERPOOLAPI_ISREGISTERED(driverId)) {
        message = "O driver " + QVDBC_DRIVERMETADATAAPI_GETDRIVERNAME(driverId) + " não foi carregado.";
        code = 1;
        return false;
    }
    if (QVDBC_DRIVERPOOLAPI_DEREFERENCE(driverId) == 0) {
        auto driver = QVDBC_DRIVERPOOLAPI_GET(driverId);
        QVDBC_DRIVERPOOLAPI_UNREGISTER(driverId);
        return driver->finalize(code, message);
    }
    return true;
}

}  // namespace kel
