#include "qvdbc/Interfaces.h"

namespace kel {

namespace {
[[noreturn]] void naoOferecida(const char* operation, std::vector<std::string> arguments = {}) {
    QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_NOTIMPLEMENTED, operation, std::move(arguments));
}
}  // namespace

// The password is left out of the error's arguments: the error may reach error.log.
bool IQVSQLDatabase::connect(const std::string& host, const std::string& user, const std::string&,
                             const std::string& database, int port, const QVSQLConnectionOptions*) {
    naoOferecida("connect", {host, user, database, std::to_string(port)});
}
std::string IQVSQLDatabase::databaseName() const { naoOferecida("databaseName"); }
IQVSQLDatabase& IQVSQLDatabase::disconnect() { naoOferecida("disconnect"); }
std::shared_ptr<IQVSQLDriver> IQVSQLDatabase::driver() const { naoOferecida("driver"); }
bool IQVSQLDatabase::executeProcedure(const std::string& argument) { naoOferecida("executeProcedure", {argument}); }
std::shared_ptr<IQVSQLResult> IQVSQLDatabase::executeQuery(const std::string& sql) {
    naoOferecida("executeQuery", {sql});
}
std::shared_ptr<IQVSQLResult> IQVSQLDatabase::executeQuery(const std::string& sql,
                                                           const std::vector<QVSQLParameter>&) {
    naoOferecida("executeQuery", {sql});
}
QVSQLError IQVSQLDatabase::getLastError() const { naoOferecida("getLastError"); }
std::shared_ptr<IQVSQLTransaction> IQVSQLDatabase::getTransactionObject() { naoOferecida("getTransactionObject"); }
std::string IQVSQLDatabase::host() const { naoOferecida("host"); }
bool IQVSQLDatabase::isConnected() { naoOferecida("isConnected"); }
int IQVSQLDatabase::port() const { naoOferecida("port"); }
std::string IQVSQLDatabase::userName() const { naoOferecida("userName"); }

std::shared_ptr<IQVSQLDatabase> IQVSQLDriver::getDatabaseObject() { naoOferecida("getDatabaseObject"); }
bool IQVSQLDriver::hasCapability(int capability) const {
    naoOferecida("hasCapability", {std::to_string(capability)});
}
std::string IQVSQLDriver::name() const { naoOferecida("name"); }
QVSQLDriverVersion IQVSQLDriver::version() const { naoOferecida("version"); }
bool IQVSQLDriver::initialize(const std::string& directory, int&, std::string&) {
    naoOferecida("initialize", {directory});
}
bool IQVSQLDriver::finalize(int&, std::string&) { naoOferecida("finalize"); }

std::int64_t IQVSQLResult::currentRecordNumber() const { naoOferecida("currentRecordNumber"); }
bool IQVSQLResult::fetch(int mode, std::int64_t number) {
    naoOferecida("fetch", {std::to_string(mode), std::to_string(number)});
}
std::size_t IQVSQLResult::fieldCount() const { naoOferecida("fieldCount"); }
const QVSQLField& IQVSQLResult::getField(std::size_t number) { naoOferecida("getField", {std::to_string(number)}); }
std::shared_ptr<const QVSQLRecord> IQVSQLResult::getRecord() const { naoOferecida("getRecord"); }
std::int64_t IQVSQLResult::rowCount() const { naoOferecida("rowCount"); }

bool IQVSQLTransaction::begin() { naoOferecida("begin"); }
bool IQVSQLTransaction::commit() { naoOferecida("commit"); }
bool IQVSQLTransaction::rollback() { naoOferecida("rollback"); }

}  // namespace kel
