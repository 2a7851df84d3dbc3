// The SiTef back-end's own modal boxes over its operator screen, seen from the back-end: the
// menu of the library's options and the notice of many lines. Plain C++, Windows-1252 text,
// no Qt, in the shape of src/dialogs/DialogosScope.h: the program installs the Qt
// implementation (src/dialogs/OperadorQt.h), tests install a recorded one; without one the
// menu is left with Encerrar and the notice goes to standard error.
// Yes/no questions and short notices are the common message boxes (src/common/Alertas.h).
// Thread: GUI thread only; each box is modal and returns when closed. Neither registers with
// the transaction time-out: an open box stays until the operator closes it (the time-out
// closes the screen under it). Failure: leaving a box is an answer, never an error.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "src/common/Restaura.h"

namespace kel {

// One row of a menu: the option number the library gave and the text shown.
struct OpcaoMenuSitef {
    int nOpcao = 0;
    std::string cTexto;
    bool operator==(const OpcaoMenuSitef&) const = default;
};

// How the menu was left: "Selecionar" on a row, "Encerrar", or closed another way.
enum class SaidaMenuSitef { Selecionar, Encerrar, Fechado };
struct EscolhaMenuSitef {
    SaidaMenuSitef saida = SaidaMenuSitef::Fechado;
    int nOpcao = 0;  // Selecionar: the option number of the row it was pressed on
};

class DialogosSitef {
public:
    virtual ~DialogosSitef() = default;
    // The rows in a grid titled `cTitulo`, with "Selecionar", "Encerrar" and the arrows.
    virtual EscolhaMenuSitef menu(const std::string& cTitulo, const std::vector<OpcaoMenuSitef>& aOpcoes) = 0;
    // Each line centred in 50 columns, in the colour given (a Windows colour value), and "Ok".
    virtual void avisoMultilinha(const std::vector<std::string>& aLinhas, const std::string& cTitulo, long nCor) = 0;
};

// The installed implementation; nullptr puts back the one without an operator.
DialogosSitef& dialogosSitef();
void instalaDialogosSitef(std::shared_ptr<DialogosSitef> d);
// The same for a scope: what was installed comes back when the guard ends.
Restaura trocaDialogosSitef(std::shared_ptr<DialogosSitef> d);

}  // namespace kel
