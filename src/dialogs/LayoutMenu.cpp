/*
 * Fits a two-column menu to its number of entries in two steps: layoutMenu() works out from the
 * counts alone which controls go and how many rows fall away, and aplicaLayoutMenu() turns that
 * into pixels measured on the dialog.
 */
#include "src/dialogs/LayoutMenu.h"

#include "src/dialogs/Dialogo.h"

namespace kel::dialogos {

LayoutMenu layoutMenu(int nEntradas, int nLinhas) {
    LayoutMenu l;
    const int nCelulas = 2 * nLinhas;
    const bool impar = nEntradas % 2 != 0;
    if (impar) {
        l.nSaida = 6000 + nEntradas + 1;
        l.aEscondidos.push_back(6000);
        l.lCortaFaixaSaida = true;
    }
    for (int id = 6001 + nEntradas; id <= 6000 + nCelulas; ++id)
        if (id != l.nSaida) l.aEscondidos.push_back(id);
    // ceil((2 x rows - 1 - n) / 2), never below 0
    const int vazias = nCelulas - 1 - nEntradas;
    // With 3 entries in 3 rows, 6004 becomes the exit, 6005 and 6006 are hidden, vazias is 2 and
    // one row goes.
    l.nLinhasVazias = vazias > 0 ? (vazias + 1) / 2 : 0;
    return l;
}

int aplicaLayoutMenu(Dialogo& dlg, const LayoutMenu& l, int nGrupo, int nLinhaOperador) {
    QWidget* primeira = dlg.controle(6001);
    QWidget* terceira = dlg.controle(6003);
    QWidget* saidaLarga = dlg.controle(6000);
    QWidget* grupo = dlg.controle(nGrupo);
    if (!primeira || !terceira || !saidaLarga || !grupo) return 0;
    for (int id : l.aEscondidos)
        if (QWidget* w = dlg.controle(id)) w->hide();
    // Measured before anything moves; in SELECIONAFORMAPAGTO the step is 96 and the exit band 444
    // - 392 = 52.
    const int passo = terceira->y() - primeira->y();
    int corte = passo * l.nLinhasVazias;
    if (l.lCortaFaixaSaida) corte += grupo->geometry().bottom() + 1 - saidaLarga->y();
    if (l.nSaida == 6000) saidaLarga->move(saidaLarga->x(), saidaLarga->y() - corte);
    grupo->resize(grupo->width(), grupo->height() - corte);
    if (QWidget* linha = dlg.controle(nLinhaOperador)) linha->move(linha->x(), linha->y() - corte);
    dlg.setFixedSize(dlg.width(), dlg.height() - corte);
    return corte;
}

}  // namespace kel::dialogos
