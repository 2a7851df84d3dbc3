// The printed sales query: the day's `LinhaVenda` rows laid out as the built-in report
// "RELATORIOCONSULTAVENDAS" (src/../platform/report/RelatorioPdf.h).
// Thread: any. Failure: none; the PDF writer reports its own.
#pragma once
#include <string>

#include "platform/report/RelatorioPdf.h"
#include "src/common/Valor.h"

namespace kel {

// cData: the date of the rows, dd/mm/yyyy; cEmitido: today, dd/mm/yyyy.
relatorio::Relatorio RELATORIOCONSULTAVENDAS(const Lista& aLinhas, const std::string& cEmpresa,
                                             const std::string& cData, const std::string& cEmitido);

}  // namespace kel
