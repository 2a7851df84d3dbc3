// The sales report the POS asks for (administrative function 1058), seen from the core:
// the operator's choice (a 40-column text of a kind, or the on-screen sales query), its
// checks and what OK does with it. Plain C++; the Qt dialog (src/dialogs/RelatorioVendasQt.h)
// keeps its fields in a EscolhaRelatorio and calls CONFIRMARELATORIO.
// Thread: GUI thread only (the tables' work areas, the boxes). Failure: an input error is an
// alert ("Atenção") and OK answers false, so the dialog stays open.
#pragma once
#include <string>

#include "src/common/Data.h"
#include "src/dialogs/RelatorioVendas40.h"

namespace kel {

struct EscolhaRelatorio {
    bool l40Colunas = false;
    int nTipo = 0;  // kRelatorioDetalhado, kRelatorioResumido, kRelatorioFechamento; 0 none
    PeriodoVendas periodo;  // a day report uses its start date only
};

// A date given as text "dd/mm/yyyy" (the slashes optional): the calendar date, or an empty
// one when the text is not a date.
Data dataDoCampo(const std::string& cTexto);
namespace relatorio_vendas {
// The dialog's own checks (the common DATAVALIDA asks only for a date filled in).
// True for a calendar date; otherwise the alert "Data inválida!".
bool DATAVALIDA(const Data& d);
// True for four digits hhmm (blanks read as 0) of hours 0 to 23 and minutes 0 to 59;
// otherwise the alert "Hora inválida!".
bool HORAVALIDA(const std::string& cHora);
}  // namespace relatorio_vendas
// The closing's end is not before its start (other kinds: true); otherwise the alert.
bool PERIODOVALIDO(const EscolhaRelatorio& e);
// The closing: a row inside the period; other kinds: a row on the start date. None: the
// alert "Não existem dados para a data selecionada!".
bool EXISTEMDADOS(const EscolhaRelatorio& e);
// OK: the checks, then the 40-column report of the kind (behind the wait box "Gerando
// relatório...") into cTexto, or the sales query of the start date (cTexto empty). False:
// a check failed.
bool CONFIRMARELATORIO(const EscolhaRelatorio& e, std::string& cTexto);
// The modal sales query of a day, from which the operator prints (browseVendas()).
void BROWSECONSULTA(const Data& dData);

}  // namespace kel
