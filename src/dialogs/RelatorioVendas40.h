// The sales reports handed back to the POS as 40-column receipt text: the detailed report
// (every sale of the day) and the summary (counts and totals per brand), built from the
// day's `LinhaVenda` rows of table `control`; the PDV closing (a period's counts per status
// and authorised totals per network, type and brand), built from the rows of `control`.
// Thread: GUI thread only (the tables' work areas). Failure: none; a day without sales
// reports the blank row.
#pragma once
#include <string>

#include "src/common/Data.h"
#include "src/dialogs/VendasDia.h"

namespace kel {

inline constexpr int kRelatorioDetalhado = 1, kRelatorioResumido = 2, kRelatorioFechamento = 3;

// A period of sales: from the start date and time to the end date and time, times as four
// digits hhmm; the end time counts to the end of its minute.
struct PeriodoVendas {
    Data dInicio;
    std::string cHoraInicio = "0000";
    Data dFim;
    std::string cHoraFim = "2359";
};

// Sums of the rows authorised and of the rows cancelled.
void PREENCHETOTAISRELATORIO(const Lista& aLinhas, double& nTotalVendas, double& nTotalCancelamentos);
// "RELATORIO TEF - dd/mm/yyyy" and the kind's lines: LF, then each line followed by LF.
void GERARELATORIO40COLUNAS(const Data& dData, int nTipo, std::string& cRelatorio);
// The PDV closing of the period, with the shop's name and PDV number from the settings and
// the emission time from the clock: every line preceded by LF.
void GERARELATORIOFECHAMENTOPDV(const PeriodoVendas& p, std::string& cRelatorio);
// A date and time as the order of `control` by date and time sorts them: "YYYYMMDDhhmm".
std::string instanteVendas(const Data& d, const std::string& cHhmm);
// Whether `control` has a row inside the period.
bool existeVendaNoPeriodo(const PeriodoVendas& p);

}  // namespace kel
