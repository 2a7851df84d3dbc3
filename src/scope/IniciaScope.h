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

// The administrative operations on the same loop. The reversal asks the amount (titled
// "Cancelamento") only when `nValor` is 0, once: a run again keeps it; 0 there ends it
// false without a library call. The control number goes to the flow, which stores back
// what the operator typed.
bool PROCESSACANCELAMENTOSCOPE(RetornoTransacao& hRetorno, double& nValor, std::string& cControle);
// Balance enquiries: when approved, the balance box with the flow's last confirmation
// message and the record's "CupomLoja" with the five lines of the enquiry receipt.
bool CONSULTASALDOCREDITOSCOPE(RetornoTransacao& hRetorno);
bool CONSULTASALDODEBITOSCOPE(RetornoTransacao& hRetorno);
// Instalment-credit simulation, always on Scope: the amount is asked on every run; none
// given ends it false.
bool SIMULACAOCREDIARIO(RetornoTransacao& hRetorno);
// Mobile top-up; `cDados` (the POS's top-up data, may be empty) answers the phone states.
bool RECARGASCOPE(RetornoTransacao& hRetorno, const std::string& cDados);
// The amount in cents as the library takes it: whole cents, digits only.
std::string centavosScope(double nValor);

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
