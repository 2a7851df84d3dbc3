// Receipts and the finished-transaction record of a Scope operation, and the two texts the
// transaction flow keeps for its callers after it ends.
#pragma once
#include <cstdint>
#include <string>

#include "src/pdv/RetornoTransacao.h"
#include "src/scope/ScopeApi.h"

namespace kel {

// The customer, store and reduced receipts of the operation (NULs removed); the library's code.
int32_t PEGACUPOM(std::string& cCupomCliente, std::string& cCupomLoja, std::string& cCupomReduzido);
// The promotional receipt into the caller's buffer (the text the library wrote).
void PEGACUPOMPROMOCIONAL(std::string& cBuffer);
// Puts the shop's receipt line (30 characters) into a receipt text.
void COLOCAMENSAGEMTEF(std::string& cCupom, const std::string& cMensagem);
// Writes the transaction's fields into the record, at approval.
void PEGADADOSDATRANSACAO(RetornoTransacao& hRetorno, const std::string& cTipoCartao);
// The operator message of the flow's last state 0xFCFF.
std::string PEGAULTIMAMENSAGEMOPERADOR();
// What the flow showed when the operation was approved (the balance text of an enquiry).
std::string PEGAULTIMAMENSAGEMCONFIRMACAO();

namespace scope {
// Set by the transaction flow.
void setUltimaMensagemOperador(const std::string& cTexto);
void setUltimaMensagemConfirmacao(const std::string& cTexto);
}  // namespace scope

}  // namespace kel
