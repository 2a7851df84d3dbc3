// The two built-in reference tables of the card sales: the card brands (the configuration's
// accepted brands and the bill payment's brand list look their codes up here) and the
// ValeCard fleet-card products, with the products the shop accepts. Plain C++, no Qt.
// Thread: any; each call builds fresh rows, so marks set by one screen never reach another.
// Failure: none; a stored product code the table does not hold is skipped.
#pragma once
#include "src/common/Valor.h"

namespace kel {

// The brand table: 283 rows {mark " ", code (number), name padded with blanks to 43}, in
// ascending code order except 332, which stands between 321 and 327.
Lista LISTABANDEIRAS();
// The ValeCard product table: 43 rows {mark " ", code (number), name padded to 16}, in
// ascending code order.
Lista LISTAPRODUTOSVALECARD();
// The accepted ValeCard products: a copy of the product row for each two-digit code of
// [PRODLIST] ValeCard, in the stored order.
Lista OBTEMPRODUTOSVALECARD();

}  // namespace kel
