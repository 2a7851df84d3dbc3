// The reprint's two short questions, seen from the core: last transaction or a chosen sale
// ("Reimpressão de Cupom"), and which receipt copy ("Selecione qual via será reimpressa").
// Plain C++, no Qt, in the shape of src/dialogs/Dialogos.h: the program installs the Qt
// implementation (src/dialogs/OperadorQt.h), tests a recorded one; without one the operator
// leaves, after a line to standard error.
// Thread: GUI thread only; each dialog is modal and closes as left at the transaction
// time-out. Failure: leaving is an answer.
#pragma once
#include <memory>

#include "src/common/Restaura.h"

namespace kel {

class DialogosReimpressao {
public:
    virtual ~DialogosReimpressao() = default;
    // 1 the last transaction, 2 a chosen sale, 0 left.
    virtual int ultimaOuSelecionada() = 0;
    // 0 all copies, 1 the store's, 2 the cardholder's, -1 left.
    virtual int via() = 0;
};

DialogosReimpressao& dialogosReimpressao();
void instalaDialogosReimpressao(std::shared_ptr<DialogosReimpressao> d);  // nullptr: none
Restaura trocaDialogosReimpressao(std::shared_ptr<DialogosReimpressao> d);

// True when the operator chose; nEscolha 1 or 2.
bool ESCOLHESEREIMPRIMEULTIMOCARTAO(int& nEscolha);
inline bool REIMPRESSAO_IMPRIMEULTIMOCARTAO(int nEscolha) { return nEscolha == 1; }
inline bool REIMPRESSAO_SELECIONARTRANSACAO(int nEscolha) { return nEscolha == 2; }
// True when a copy was chosen; nVia 0, 1 or 2.
bool SCOPE_SELECIONAVIAREIMPRESSAO(int& nVia);

}  // namespace kel
