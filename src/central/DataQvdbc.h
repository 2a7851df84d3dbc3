// The plain date of a date value of the SQL layer.
#pragma once

#include <optional>

#include "qvdbc/temporaltypes/TemporalTypes.h"
#include "src/common/Valor.h"

namespace kel {

// Year, month and day of the value; nothing (or an invalid date) gives the empty date.
Data CONVERTEDATAQVDBC(const std::optional<QVSQLDate>& data);

}  // namespace kel
