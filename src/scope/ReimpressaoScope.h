// The receipt reprint: the router between the card back-ends and the wallets, and its Scope
// branch. SiTef and the wallets are reached through hooks their own modules fill; an empty
// hook obtains no receipt.
// Thread: GUI thread only (the Scope flow and the operator dialogs run there). Failure:
// false when no receipt was obtained (the operator left, the server connection failed, the
// flow did not approve); the record then holds what the flow left in it.
#pragma once
#include <functional>
#include <string>

#include "src/pdv/RetornoTransacao.h"

namespace kel {

struct GanchosReimpressao {
    // The SiTef branch (record, copy indicator, POS-driven, control number).
    std::function<bool(RetornoTransacao&, int&, bool, const std::string&)> sitef;
    // The wallet reprint of one network's payment: fills the record.
    std::function<void(RetornoTransacao&, const std::string& cRede, const std::string& cIdPagamento)> carteira;
};
GanchosReimpressao& ganchosReimpressao();

// nVia: 0 all copies, 1 the store's, 2 the cardholder's, 3 after a wallet reprint, -1 none.
bool REIMPRESSAOCOMPROVANTE(RetornoTransacao& hRetorno, int& nVia, bool lPdv, const std::string& cControle,
                            bool lCartoesHabilitados);
bool REIMPRESSAOSCOPE(RetornoTransacao& hRetorno, int& nVia, bool lPdv, const std::string& cControle);
bool REIMPRESSAOPIX(RetornoTransacao& hRetorno, int& nVia);
// "SHIPAY" and "ITAU" (exact) reach the wallet hook; a filled record sets nVia to 3.
bool COMPROVANTEPIXOK(RetornoTransacao& hRetorno, int& nVia, const std::string& cRede,
                      const std::string& cIdPagamento);

}  // namespace kel
