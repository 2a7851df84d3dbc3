#include "src/central/DataQvdbc.h"

namespace kel {

Data CONVERTEDATAQVDBC(const std::optional<QVSQLDate>& data) {
    if (!data || !data->isValid()) return Data{};
    return Data{data->year(), data->month(), data->day()};
}

}  // namespace kel
