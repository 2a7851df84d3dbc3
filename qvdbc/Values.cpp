#include "qvdbc/Values.h"

#include <stdexcept>

namespace kel {

QVSQLRecord::QVSQLRecord(std::vector<QVSQLValue> values, std::vector<QVSQLField> fields) {
    if (values.size() != fields.size())
        QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_INVALIDSTATE, "QVSQLRecord:New",
                                       {std::to_string(values.size()), std::to_string(fields.size())});
    aValues = std::move(values);
    aFields = std::move(fields);
}

std::size_t QVSQLRecord::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < aFields.size(); ++i)
        if (aFields[i].name() == name) return i;
    throw std::out_of_range("QVSQLRecord: no field named " + name);
}

std::size_t QVSQLRecord::indexOf(std::size_t number) const {
    if (number < 1 || number > aFields.size())
        throw std::out_of_range("QVSQLRecord: no field number " + std::to_string(number));
    return number - 1;
}

const QVSQLField& QVSQLRecord::getField(const std::string& name) const { return aFields[indexOf(name)]; }
const QVSQLField& QVSQLRecord::getField(std::size_t number) const { return aFields[indexOf(number)]; }
const QVSQLValue& QVSQLRecord::getValue(const std::string& name) const { return aValues[indexOf(name)]; }
const QVSQLValue& QVSQLRecord::getValue(std::size_t number) const { return aValues[indexOf(number)]; }

const QVSQLOptionValue& QVSQLConnectionOptions::getOptionValue(int option) const {
    auto it = hOptions.find(option);
    if (it == hOptions.end()) throw std::out_of_range("QVSQLConnectionOptions: no option " + std::to_string(option));
    return it->second;
}

bool QVSQLConnectionOptions::isValidOptionValue(int option, const QVSQLOptionValue& value) {
    switch (option) {
        case QVSQLOPTION_CHARSET: return value.isText();
        case QVSQLOPTION_COMPRESS:
        case QVSQLOPTION_LOCALINFILE: return value.isLogical();
        default: return false;
    }
}

QVSQLConnectionOptions& QVSQLConnectionOptions::insertOption(int option, const QVSQLOptionValue& value) {
    if (!isValidOptionValue(option, value))
        QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_INVALIDARGUMENT, "QVSQLConnectionOptions:insertOption",
                                       {std::to_string(option)});
    hOptions.insert_or_assign(option, value);
    return *this;
}

QVSQLConnectionOptions& QVSQLConnectionOptions::removeOption(int option) {
    hOptions.erase(option);
    return *this;
}

}  // namespace kel
