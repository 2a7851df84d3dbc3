// The POS's data-capture request (CDP): a CPF ("F"), a CNPJ ("J") or free digits after a
// prompt ("X", not on SiTef) typed by the customer on the PIN pad of the configured back-end,
// answered with the data-capture answer or the cancelled one. The back-ends' captures are
// reached through GanchosCaptura; an empty hook fails its capture.
//
// Thread: GUI thread only, inside the request, after its status file. Failure: every CDP gets
// one answer; a capture that failed, was cancelled or gave no valid CPF/CNPJ is answered
// cancelled ("77"), never concluded.
#pragma once
#include <functional>
#include <string>

#include "src/pdv/ComunicacaoPdv.h"

namespace kel {

struct GanchosCaptura {
    // Each gets the variable filled with blanks (11 a CPF, 14 a CNPJ, 16 free digits) and
    // returns true with what was typed in it.
    std::function<bool(std::string& cDocumento)> cpfCnpjScope;
    std::function<bool(std::string& cDado, const std::string& cMensagem)> dadosScope;
    std::function<bool(std::string& cDocumento)> cpfCnpjSitef;
};
GanchosCaptura& ganchosCaptura();

// Runs the capture that 006-000 names and writes the answer.
void CAPTURADADOSPINPAD(Requisicao& hRequisicao);

}  // namespace kel
