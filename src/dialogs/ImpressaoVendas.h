// The printed sales query: a day's `LinhaVenda` rows with their totals through the report
// class (platform/report/QVFastReport.h) and its built-in "RELATORIOCONSULTAVENDAS",
// previewed with the print dialog behind it. Plain C++.
// Thread: GUI thread only. Failure: none of its own; the report output answers whether it
// printed.
#pragma once
#include "src/common/Data.h"
#include "src/common/Valor.h"

namespace kel {

inline constexpr const char* kCamposConsultaVendas =
    "hora,C;controle,C;valor,N;bandeira,C;nsu,N;tipocartao,C;rede,C;status,C";

// dDataVendas: the date the rows were loaded for. True when the operator printed from the
// preview.
bool IMPRIMEDADOSBROWSE(const Lista& aLinhas, const Data& dDataVendas);

}  // namespace kel
