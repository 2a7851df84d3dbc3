// The administrative functions on the SiTef back-end, each mapped into the shared
// finished-transaction record: the reversal of a sale named by its control number (its date
// and card type taken from the sale's row in `control`), the balance enquiries and the
// receipt reprint with its presets. The administrative routers (src/pdv/Administrativo.h)
// and the reprint router (src/scope/ReimpressaoScope.h) reach them through their hooks.
// Thread: GUI thread only (the continue loop and the operator dialogs run there). Failure:
// false when the library did not end the function well or the operator left; the record is
// then empty.
#pragma once
#include <functional>
#include <string>

#include "src/pdv/RetornoTransacao.h"

namespace kel {

// Reversal of the sale `cControle` (empty: SiTef asks for it) of `nValor` reais (0: SiTef
// asks).
bool PROCESSACANCELAMENTOSITEF(RetornoTransacao& hRetorno, double& nValor, std::string& cControle);
// Balance enquiry (function 601); the record carries `cTipoCartao` ("D" debit, "" credit).
bool CONSULTASALDOSITEF(RetornoTransacao& hRetorno, const std::string& cTipoCartao);
bool CONSULTASALDODEBITOSITEF(RetornoTransacao& hRetorno);
bool CONSULTASALDOCREDITOSITEF(RetornoTransacao& hRetorno);

// The wallet reprint of a wallet sale the operator picked: (record, copy, network, payment id).
using ComprovanteCarteira =
    std::function<bool(RetornoTransacao&, int& nVia, const std::string& cRede, const std::string& cIdPagamento)>;
// Receipt reprint (function 112). POS-driven: the last receipt, or the sale of `cControle`
// by its row's NSU, date and value, in the copy nVia asks for (0 all: SiTef's 3). Operator-
// driven: the last receipt or a sale from the browse, SiTef asks for the copy and nVia
// becomes 0; a wallet sale goes to `carteira`. The reprint presets are empty again after.
bool REIMPRESSAOSITEF(RetornoTransacao& hRetorno, int& nVia, bool lPdv, const std::string& cControle,
                      const ComprovanteCarteira& carteira = {});

}  // namespace kel
