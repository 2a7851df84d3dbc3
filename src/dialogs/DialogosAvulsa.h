// The two screens around sales and reversals that the administrative menu does not show,
// seen from the core: the reversal confirmation of a direct cancellation ("CONFIRMARESTORNO")
// and the stand-alone menu ("VENDAAVULSA": sale or reversal). Plain C++, no Qt, in the shape
// of src/dialogs/Dialogos.h: the program installs the Qt implementation
// (src/dialogs/OperadorQt.h), tests a recorded one; without one nothing is confirmed or
// chosen, after a line to standard error.
// Thread: GUI thread only; each dialog is modal and closes as left at the transaction
// time-out. Failure: leaving is an answer (false, nothing chosen).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "src/common/Restaura.h"

namespace kel {

// Codes of the stand-alone menu.
namespace opcaoavulsa {
constexpr int Venda = 1052;
constexpr int Estorno = 1053;
}  // namespace opcaoavulsa

class DialogosAvulsa {
public:
    virtual ~DialogosAvulsa() = default;
    // The sale's control number, amount ("12.34") and date as shown; true only when the
    // operator confirmed.
    virtual bool confirmaEstorno(const std::string& cControle, const std::string& cValor, const std::string& cData) = 0;
    // 1052 sale, 1053 reversal, 0 left.
    virtual int menu() = 0;
};

DialogosAvulsa& dialogosAvulsa();
void instalaDialogosAvulsa(std::shared_ptr<DialogosAvulsa> d);  // nullptr: none
Restaura trocaDialogosAvulsa(std::shared_ptr<DialogosAvulsa> d);

// The reversal confirmation of a direct cancellation: true when confirmed.
bool CONFIRMAESTORNO(const std::string& cControle, double nValor, const std::string& cData);
// The stand-alone menu: 1052 or 1053, nothing when left.
std::optional<int> SELECIONAVENDAAVULSA();

}  // namespace kel
