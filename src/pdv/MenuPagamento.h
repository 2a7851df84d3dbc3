// The payment-method menu that a sale without a sale type opens, its sub-choices (cash or
// instalments of a credit or debit sale, the special fleet and voucher cards, the wallets)
// and the debit-or-credit choice of the balance enquiry. The switches are read afresh at
// each call; the operator is reached through src/dialogs/DialogosPagamento.h and SELECIONA.
// The SiTef payment-form preset that a cash-or-instalments choice leaves for the sale is set
// only when that choice gave a sale type, and cleared whatever other way the menu is left.
// Thread: GUI thread only, inside the sale request. Failure: leaving a dialog is an answer
// (no sale type, or false where a sub-choice says so), never an error.
#pragma once
#include <optional>
#include <vector>

#include "src/dialogs/DialogosPagamento.h"
#include "src/pdv/VendaPdv.h"

namespace kel {

// The sale type the operator chose, 0 for none. `nTipoCartao` is the request's card kind
// (731-000) when the POS-type setting led here: 1 runs only the credit choice, 2 only the
// debit choice. No payment method enabled: a stop box and 0.
int SELECIONAFORMADEPAGAMENTO(std::optional<int> nTipoCartao = std::nullopt);

// Cash or instalments: false only when the operator went back ("RETORNA"); the sale type is
// set by a choice only, or at once (10, 20) when the shop has no instalments of that kind.
bool SELECIONACREDITOAVISTAOUPRAZO(int& nTipoVenda);
bool SELECIONADEBITOAVISTAOUPRAZO(int& nTipoVenda);

// The special-card list (with the other-vouchers row when `lOutrosVouchers`): true with the
// sale type of the row chosen, false when the list was left.
bool SELECIONAOUTROSCARTOES(const CartoesEspeciais& hCartoes, int& nTipoVenda, bool lOutrosVouchers = false);

// The wallets need no further choice: 50, 51 and 52.
bool SELECIONACARTEIRASDIGITAIS(int& nTipoVenda);
bool SELECIONATRANSACAOSHIPAY(int& nTipoVenda);
bool SELECIONATRANSACAOITAUCASH(int& nTipoVenda);

// The balance enquiry's card: 1056 debit or 1057 credit on a choice, `nOpcao` unchanged
// when left; true in every case.
bool SELECIONADEBITOCREDITO(int& nOpcao);

// The menu's entries for the switches as they are now, in menu order.
std::vector<EntradaMenuPagamento> entradasMenuPagamento(const CartoesEspeciais& hCartoes);

}  // namespace kel
