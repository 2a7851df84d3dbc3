// The Scope sale starters (debit and the fleet cards, credit, digital wallets) and the bill
// payment with its brand choice. Each opens the TEF session, starts the operation in the
// library, follows it through the transaction flow and runs it again for as long as the
// operator asks after a failure. The session stays open for the POS's confirm or undo.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/pdv/RetornoTransacao.h"

namespace kel {

// Debit sale; `nAVista` 1 at sight, else pre-dated; the title "CARTAO DEBITO" (also when
// empty), "MAXIFROTA" or "VALECARD". True when the last run ended approved.
bool PROCESSACARTAODEDEBITOSCOPE(const std::string& cCentavos, const std::string& cValorTela,
                                 RetornoTransacao& hRetorno, int nAVista = 1,
                                 const std::string& cTitulo = "CARTAO DEBITO");
// Credit sale. `nTipoVenda` (11 or 12 for instalments) answers the instalment-type question
// and keeps what the operator set there for a run again.
bool PROCESSACARTAODECREDITOSCOPE(const std::string& cCentavos, const std::string& cValorTela,
                                  RetornoTransacao& hRetorno, int nAVista, int& nTipoVenda, int nParcelas,
                                  bool lParcelado);
// Digital-wallet sale (the library asks the amount later; the flow answers it).
bool PROCESSACARTEIRASDIGITAIS(const std::string& cCentavos, const std::string& cValorTela,
                               RetornoTransacao& hRetorno);
// Bill payment, after the operator chose the brand.
bool PAGAMENTOCONTASCOPE(RetornoTransacao& hRetorno);

// One brand of the bill-payment list: code and name.
using Bandeira = std::pair<int, std::string>;
// The brands of [PRN] Bandeiras found in the brand table, in the stored order.
std::vector<Bandeira> OBTEMBANDEIRAS();
// The brand choice: false only when the operator left it; `nBandeira` 0 for none or the
// barcode button.
bool SELECIONOUBANDEIRA(int& nBandeira);

// The brand table (code, name) of the configuration's brand list; until it is given, none.
struct GanchosIniciaScope {
    std::function<std::vector<Bandeira>()> tabelaBandeiras;
};
GanchosIniciaScope& ganchosIniciaScope();

}  // namespace kel
