// The operator's choices of how a sale is paid, seen from the core: the payment-method
// menu (and the administrative menu built on the same cells), cash or instalments of a credit or debit sale, debit or credit of a balance enquiry,
// and the products a ValeCard fleet sale pays for. Plain C++, Windows-1252 text, no Qt, in
// the shape of src/dialogs/Dialogos.h: the program installs the Qt implementation
// (src/dialogs/OperadorQt.h), tests install a recorded operator; without one nothing is
// chosen, after a line to standard error.
// Thread: GUI thread only; each dialog is modal, registers its own closing with the
// transaction time-out (which closes it as left without a choice) and returns when closed.
// Failure: leaving a dialog is an answer, never an error.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "src/common/Restaura.h"
#include "src/common/Valor.h"
#include "src/dialogs/Produtos.h"

namespace kel {

// One entry of the payment-method menu: its label (the '&' stays in it), its bitmap and
// the code that pressing it gives.
struct EntradaMenuPagamento {
    std::string cRotulo, cBitmap;
    int nCodigo = 0;
    bool operator==(const EntradaMenuPagamento&) const = default;
};

// How the cash-or-instalments choice was closed: "A VISTA", the second button
// (instalments or pre-dated), "RETORNA" (back to the menu), or ENCERRAR and every other
// way out.
enum class EscolhaPrazo { Encerra, AVista, Prazo, Retorna };

class DialogosPagamento {
public:
    virtual ~DialogosPagamento() = default;
    // One button per entry, numbered 1, 2, ... in the given order: the code of the entry
    // pressed, 0 when the menu was left.
    virtual int menuPagamento(const std::vector<EntradaMenuPagamento>& aEntradas) = 0;
    // The administrative menu, with the same numbering: the code pressed, 0 when left.
    virtual int menuAdministrativo(const std::vector<EntradaMenuPagamento>& aEntradas) = 0;
    // Cash or instalments of a credit sale (`lCredito`), or cash or pre-dated of a debit sale.
    virtual EscolhaPrazo aVistaOuPrazo(bool lCredito) = 0;
    // The balance enquiry's card: 1 debit, 2 credit, 0 left.
    virtual int debitoOuCredito() = 0;
    // The products (rows {mark, code, name}) the sale pays for, confirmed only with a
    // quantity and a value on each and a total equal to the amount shown; empty when left.
    virtual ProdutosSelecionados selecionaProdutos(const std::string& cCartao, const std::string& cValorTela,
                                                   const Lista& aProdutos) = 0;
};

// The installed implementation; nullptr puts back the one without an operator.
DialogosPagamento& dialogosPagamento();
void instalaDialogosPagamento(std::shared_ptr<DialogosPagamento> d);
// The same for a scope: what was installed comes back when the guard ends.
Restaura trocaDialogosPagamento(std::shared_ptr<DialogosPagamento> d);

}  // namespace kel
