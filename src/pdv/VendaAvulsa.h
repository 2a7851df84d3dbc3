// The stand-alone sale and reversal: the operator runs a card sale or a refund without the
// POS (started from the tray menu). The program builds the request itself, runs it through
// the sale routing or the refund exactly as a POS request, and prints the receipt of the
// answer that operation wrote, through the report class and its built-in "COMPROVANTE".
// The operation writes its status and answer files into the POS's response folder, as any
// request does.
// Thread: GUI thread only, outside any POS request. Failure: a menu left, an amount of 0 or
// a wrong or cancelled refund password runs nothing; a failed or cancelled operation prints
// nothing (the operation itself told the operator); an answer in the response folder that
// is not this operation's is left where it is for the POS.
#pragma once
#include <string>
#include <vector>

#include "src/pdv/ComunicacaoPdv.h"

namespace kel {

// The synthetic request: 000-000 the command ("CRT" or "ADM"), 001-000 and 002-000 the
// identifier MMDDhhmmss from the clock, 003-000 the amount in cents, 004-000 and 999-999 "0".
Requisicao GERAHASHDEVENDA(const std::string& cComando, double nValor);

// The receipt lines of an answer: 029-001..029-N (N = 028-000), then, when it has 714-000,
// three empty lines and 715-001..715-M; double quotes removed.
std::vector<std::string> LINHASCOMPROVANTE(const Requisicao& hResposta);

// Prints the receipt of the answer to `hRequisicao` in the response folder: only an answer
// whose 000-000 and 001-000 are the request's is read (its values whole, "=" and all) and
// deleted, and only an approved one (009-000 = 0) with lines prints. Direct to the printer
// when [PRN] ImprimirDireto is "S", else the preview. True when a receipt was sent.
bool IMPRIMECOMPROVANTE(const Requisicao& hRequisicao);

// The stand-alone menu, then the sale (amount asked, "Venda Avulsa") or the refund (after
// the refund password when [PRN] SenhaEstorno is set), then the receipt. Does nothing while
// a POS request is being handled: its answer must not be overwritten.
void PROCESSAVENDAAVULSA();
// Runs PROCESSAVENDAAVULSA; true.
bool VENDAAVULSA();

}  // namespace kel
