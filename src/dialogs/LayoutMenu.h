// The layout of a menu of option cells (Qt side): the template holds a grid of cells two a
// row (6001 and 6002 in the first row, 6003 and 6004 in the second, ...) and below it a
// full-width exit 6000, all inside a group box, with the operator line below the group box.
// With fewer entries than cells the exit takes the next free cell when the count is odd,
// the cells left over are hidden, and the empty rows (and the exit's own band when it moved
// into a cell) are cut out of the group box and the dialog. The payment-method menu and the
// administrative menu share it.
// Thread: GUI thread only. Failure: none; absent controls are skipped.
#pragma once
#include <vector>

namespace kel::dialogos {

class Dialogo;

struct LayoutMenu {
    int nSaida = 6000;              // the exit's control: 6000, or the cell after the entries
    std::vector<int> aEscondidos;   // controls hidden (6000 included when the exit is in a cell)
    int nLinhasVazias = 0;          // rows of cells that stay empty and are cut out
    bool lCortaFaixaSaida = false;  // the full-width exit's band is cut out too
};

// For `nEntradas` entries (1 to 2 x `nLinhas`) in a grid of `nLinhas` rows.
LayoutMenu layoutMenu(int nEntradas, int nLinhas);

// Applies the layout to the dialog: hides, moves the exit up, shrinks the group box
// `nGrupo` and the dialog, moves the operator line `nLinhaOperador` up. The height cut out.
int aplicaLayoutMenu(Dialogo& dlg, const LayoutMenu& l, int nGrupo, int nLinhaOperador);

}  // namespace kel::dialogos
