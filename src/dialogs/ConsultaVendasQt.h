// The sales browse in Qt: the grid of a day's `LinhaVenda` rows on a dialog's grid control,
// the purchase-id line under it, and the "Consulta de Vendas" dialog (template
// "BROWSECONSULTAVENDAS") behind src/dialogs/VendasDia.h. The refund, the reprint and the
// reports share the dialog through browseVendas().
// Thread: GUI thread only. Failure: none; a missing control is skipped, leaving the dialog
// is an answer.
#pragma once
#include <QPointer>
#include <QWidget>

#include "src/common/Data.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Grade.h"
#include "src/dialogs/VendasDia.h"

namespace kel {

// The purchase-id line: the label, the read-only id and the copy button.
struct ControlesIdCompra {
    QPointer<QWidget> texto;
    QPointer<dialogos::Entrada> id;
    QPointer<QWidget> botao;
};

void MOSTRAIDPIX(const LinhaVenda& l, const ControlesIdCompra& c);
// Takes over the dialog's grid `nId` over aLinhas (shown in place) with the eight sales
// columns; with purchase-id controls, their line follows the selected row.
void VARARIZIZAVIVIVOR_DEFINEBROWSECONSULTAVENDAS(dialogos::Grade*& oBrw, int nId, dialogos::Dialogo& dlg,
                                                  Lista* aLinhas, const ControlesIdCompra* c = nullptr);
// Reloads the grid's own list for the date, repaints it, focuses it and runs its row change.
void VARARIZIZAVIVIVOR_ATUALIZABROWSECONSULTA(const Data& dData, dialogos::Grade* oBrw, bool lTodas = true);

namespace dialogos::qt {
// lEstorno: the refund's browse over all sales ("Selecionar", "Estorno Manual", Enter selects).
ConsultaVendas consultaVendas(bool lTodas, bool lEstorno = false);
// The query of the sales report: the day's rows, printed by "Imprimir" (F3), closed by
// "Encerrar" (F11) or the transaction time-out.
void consultaRelatorio(const Data& dData);
// A date field's text "dd/mm/yyyy", and its spinner arrows (up a day forward, down a day
// back; an empty or invalid date moves from today).
std::string dataNaTela(const Data& d);
void ligaSetasData(Entrada* e);
}

}  // namespace kel
