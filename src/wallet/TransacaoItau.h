// An Itau Digital Cash PIX sale (sale type 52), its refund and its reprint. The sale takes a
// new token, creates an immediate charge with an id of its own (txid), shows the charge's
// QR code on the wallet payment screen (src/dialogs/TelaCarteira.h, template
// "TELAFLUXOITAU"), also on a PIN pad that shows pictures, and queries the charge every two
// seconds until it is paid, expires, or the operator ends it; a charge it leaves unpaid is
// cancelled at the bank. There is no off-line mode. The refund gives a paid charge's money
// back; the reprint rebuilds a charge's receipt. A finished charge fills the record with the
// Itau receipt.
//
// A cancel the bank refuses is followed by a fresh read of the charge: a charge paid just as
// the operator closed the screen is recorded as paid, never lost. The wait ends by itself once
// the charge's life at the bank is over.
//
// Thread: GUI thread only, inside the request handler; the waits serve the GUI's messages
// (relogio::espera). Failure: the operator has seen why through boxes and the status line;
// the result is false with the record left empty. Every retry is the operator's choice.
#pragma once
#include <string>

#include "src/common/Valor.h"
#include "src/pdv/RetornoTransacao.h"

namespace kel::itau {

// One sale: the request's identification (001-000) and amount in cents (003-000). True when
// the record was filled.
bool PROCESSATRANSACAOITAU(const std::string& cId, const std::string& cCentavos, RetornoTransacao& hRetorno);
// The refund of the paid charge `cTxid`; the refund's id comes from the refund request's
// identification. True when the bank refunded it, with the record filled ("CANCELADA").
bool PROCESSACANCELAMENTOITAU(RetornoTransacao& hRetorno, const std::string& cTxid, const std::string& cIdRequisicao);
// The receipt of the charge `cTxid` again: the record filled when the charge was paid
// ("CANCELADA" when it was refunded), left as it was otherwise. The shape of the reprint
// router's wallet hook, for one network.
void PROCESSAREIMPRESSAOITAU(RetornoTransacao& hRetorno, const std::string& cTxid);

// The payment screen and its queries for a charge (the answer of the new charge; `cTxid` its
// id); fills the record when it was paid. `nTrace`: the caller's trace handle.
void AGUARDAPAGAMENTODACOMPRA(const Mapa& hCobranca, const std::string& cTxid, double nValor, RetornoTransacao& hRetorno,
                              int nTrace);
// The receipt and the record of a charge answer ("txid", "calendario"."criacao",
// "valor"."original"); the title says "CANCELADA" when `lCancelada`.
void MONTAHASHRETORNO(const Mapa& hCobranca, RetornoTransacao& hRetorno, bool lCancelada);
// The refund request of a charge's first pix element; false with the reason in `cErro`.
bool ESTORNOUPAGAMENTO(const Mapa& hPix, const std::string& cIdDevolucao, std::string& cErro, int nTrace);

namespace detail {
// Longest time the screen queries a charge: its life at the bank (3600 s) and a minute.
inline constexpr int kLimitePagamentoMs = 3660 * 1000;
}  // namespace detail

}  // namespace kel::itau
