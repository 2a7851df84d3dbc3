// Driver registry of the SQL layer: the fixed table of known drivers and a pool that hands
// out one driver object per id with a reference count; the first load initialises the driver
// from its folder, the last unload finalises it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qvdbc/Interfaces.h"

namespace kel {

inline constexpr int QVDBC_DRIVER_MYSQL = 1;

// The driver, or nothing with `code` and `message` set. A load of a pooled driver leaves
// `code` and `message` as the caller had them.
std::shared_ptr<IQVSQLDriver> QVDBC_LOADDRIVER(int driverId, int& code, std::string& message);
bool QVDBC_UNLOADDRIVER(int driverId, int& code, std::string& message);
std::vector<int> QVDBC_GETDRIVERLIST();
// QVDBC_DRIVER_DIRECTORY, or the program folder's dll/<architecture>/qvdbc, plus the
// driver's own folder.
std::string QVDBC_GETDRIVERDIRECTORY(int driverId);
std::shared_ptr<IQVSQLDriver> QVDBC_INSTANTIATEDRIVER(int driverId);

// One row of the metadata table.
struct QvdbcDriverMetadata {
    int id;
    std::shared_ptr<IQVSQLDriver> (*create)();
    std::string name;
    std::string folder;
};

void QVDBC_DRIVERMETADATAAPI_INITIALIZEDRIVERMETADATAIFNECESSARY();
std::vector<int> QVDBC_DRIVERMETADATAAPI_GETDRIVERIDLIST();
// An unknown id raises the run-time error (subcode 1).
bool QVDBC_DRIVERMETADATAAPI_VALIDATEDRIVERID(int driverId);
const QvdbcDriverMetadata* QVDBC_DRIVERMETADATAAPI_GETDRIVERMETADATA(int driverId);
std::string QVDBC_DRIVERMETADATAAPI_GETDRIVERFOLDER(int driverId);
std::string QVDBC_DRIVERMETADATAAPI_GETDRIVERNAME(int driverId);

// Pool operations; misuse raises the run-time error (subcode 3).
void QVDBC_DRIVERPOOLAPI_INITIALIZEDRIVERPOOLIFNECESSARY();
bool QVDBC_DRIVERPOOLAPI_REGISTER(int driverId, std::shared_ptr<IQVSQLDriver> driver);
std::shared_ptr<IQVSQLDriver> QVDBC_DRIVERPOOLAPI_GET(int driverId);
bool QVDBC_DRIVERPOOLAPI_UNREGISTER(int driverId);
bool QVDBC_DRIVERPOOLAPI_ISREGISTERED(int driverId);
void QVDBC_DRIVERPOOLAPI_REFERENCE(int driverId);
int QVDBC_DRIVERPOOLAPI_DEREFERENCE(int driverId);

}  // namespace kel
