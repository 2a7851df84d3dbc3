// The day's sales reports handed back to the POS as 40-column receipt text: the detailed
// report (every sale of the day) and the summary (counts and totals per brand). Built from
// the day's `LinhaVenda` rows of table `control`.
// Thread: GUI thread only (the tables' work areas). Failure: none; a day without sales
// reports the blank row.
#pragma once
#include <string>

#include "src/common/Data.h"
#include "src/dialogs/VendasDia.h"

namespace kel {

inline constexpr int kRelatorioDetalhado = 1, kRelatorioResumido = 2;

// Sums of the rows authorised and of the rows cancelled.
void PREENCHETOTAISRELATORIO(const Lista& aLinhas, double& nTotalVendas, double& nTotalCancelamentos);
// "RELATORIO TEF - dd/mm/yyyy" and the kind's lines: LF, then each line followed by LF.
void GERARELATORIO40COLUNAS(const Data& dData, int nTipo, std::string& cRelatorio);

}  // namespace kel
