// The daily clean-up of the start-up, after the tables have been opened: sales rows older
// than [PRN] ArmazenamentoVendas days (default 30) are dropped from `control` and `shipoff`
// (there only the settled ones: a cancellation still to be sent to Shipay stays),
// dated log files older than [PRN] ArmazenamentoLogs days (default 0: kept) are deleted,
// and once per installation every sales row is marked as already reported to ConnectyPay.
//
// A table is rebuilt into <name>n.dbf with the rows it keeps; then the table file gets a
// second name <name>a.dbf (the previous day's copy is deleted first) and the rebuilt file
// takes the table's name in one step, so that the table file exists at every moment. Each
// step is checked: when one fails, the rebuilt file and the second name are removed, the
// table is left as it was and the failure goes to the transaction log.
//
// GUI thread only, inside the init step: nothing else uses the tables meanwhile.
#pragma once
#include <string>

#include "src/common/Valor.h"

namespace kel {

// Runs the clean-up when [TABELAS] UltimaLimpeza is before today, then stores today there.
// False only when the tables could not be reopened after a rebuild.
bool APAGAREGISTROSANTIGOS();
// Rebuilds each table with a row to drop before the limit (an empty table too). True when
// a table was closed for it (rebuilt, or its swap undone): the tables are then all closed
// and must be reopened.
bool APAGAVENDASANTIGAS();
// Deletes the dated log files of every family older than the configured days.
void APAGALOGSANTIGOS();
// Deletes the program folder's files `cMascara` + ".log" ('?' one character, letter case
// ignored) dated before `dLimite` or not dated at all. The date starts at the mask's first
// '?': "DD-MM-YYYY", or "YYYYMMDD" with `lDataSemSeparador`.
void APAGAARQUIVOSLOG(const Data& dLimite, const std::string& cMascara, bool lDataSemSeparador);
// Once per installation ([TABELAS] AtualizadoControl_ConnectyPay empty): CONNECTY "S" on
// every row of `control`, then "S" in that key.
void ATUALIZACAMPOCONNECTYPAY();

}  // namespace kel
