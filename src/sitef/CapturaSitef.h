// The capture of a CPF or CNPJ that the customer types on the PIN pad, through the SiTef
// library (the POS's data-capture request on a SiTef shop): the library is asked for the
// document with the software's capture key, then the continue loop runs until the library
// hands the typed digits back; a document whose check digits fail is asked for again.
//
// The capture key and its identifier are installation settings (src/sitef/ConexaoSitef.h);
// they reach the library only, never a log or the trace. Without them the library is not
// asked and the capture fails.
//
// Thread: GUI thread only, inside the request (the loop lets window messages run). Failure:
// false when the library refuses the capture, the loop ends badly (the customer or the
// operator cancelled) or the library ends well without a document; the variable then keeps
// what it held.
#pragma once
#include <cstddef>
#include <string>

namespace kel {

// The caller passes 11 blanks for a CPF or 14 for a CNPJ; true with the document's digits in
// the variable.
bool SITEF_OBTEMCPFOUCNPJNOPINPAD(std::string& cDocumento);

namespace sitef {
// The capture's input description for a document of `nTamanho` digits: "01", the length
// twice as two digits, the prompt in 32 characters and "Confirme:" in 16 (54 in all).
std::string descricaoCaptura(std::size_t nTamanho);
}  // namespace sitef

}  // namespace kel
