// The SiTef presets: answers that the callers of a SiTef function know beforehand (the
// payment form, the instalments, the reprint and cancellation data) and that the continue
// loop gives to the library's known prompts in place of the operator, and the rules that
// match prompts to them.
//
// A preset serves one function: callers set it before they start the function, and the
// continue loop clears every preset when the function ends, whatever the outcome (also after
// a refused start), so that nothing set for one function or request answers a later one.
// Dates are DDMMYYYY texts, values decimal texts with a point.
// Thread: GUI thread only (module state of the process). Failure: none.
#pragma once
#include <string>

namespace kel {

// Option answered to the menu "SELECIONE A FORMA DE PAGAMENTO" (0: the operator chooses).
void SETFORMAPAGAMENTOSITEF(int nForma);
int GETFORMAPAGAMENTOSITEF();
// Answered to "FORNECA O NUMERO DE PARCELAS" as 2 digits (0: the operator types).
void SETNUMEROPARCELASSITEF(int nParcelas);
int GETNUMEROPARCELASSITEF();
// Option answered to "TIPO DO COMPROVANTE A SER RE-IMPRESSO": 1 a given document, 2 the last.
void SET_REIMPRESSAOSITEF(int nTipo);
int GET_REIMPRESSAOSITEF();
// Option answered to the menu "VIA A SER REIMPRESSA" (0: the operator chooses).
void SITEF_SETVIAREIMPRESSAO(int nVia);
int GET_VIAREIMPRESSAOSITEF();
// The reprint's document, and the date and value that reprint and cancellation share (the
// setter called last wins).
void SITEF_SETDADOSREIMPRESSAO(const std::string& cDocumento, const std::string& cData, const std::string& cValor);
std::string GET_CONTROLEREIMPRESSAOSITEF();
std::string GET_DATATRANSACAOSITEF();
std::string GET_VALORTRANSACAOSITEF();
void SITEF_SETDADOSCANCELAMENTO(const std::string& cValor, const std::string& cData, const std::string& cDocumento);
// The cancellation document left-padded to `nTamanhoMaximo`: with "0" when that is 6, with
// blanks otherwise (so an empty document at maximum 6 reads "000000").
std::string SITEF_GETDOCUMENTOCANCELAMENTO(int nTamanhoMaximo);

namespace sitef {

// Every preset back to its unset value.
void limpaPredefinicoes();

// What a preset rule gives a prompt: nothing (the operator answers), a reply, or the menu of
// the options in the command's text (the operator chooses there).
struct RespostaPredefinida {
    enum class Tipo { Nenhuma, Resposta, Menu };
    Tipo tipo = Tipo::Nenhuma;
    std::string cResposta;
    bool operator==(const RespostaPredefinida&) const = default;
};

// The rules asked before the operator types a field, for the current prompt (as it is; the
// rules compare it in upper case) and the field's maximum length. The first rule that
// applies answers; the reprint type preset goes back to 0 once it has answered.
RespostaPredefinida respostaDeLeitura(const std::string& cPrompt, int nTamanhoMaximo);
// The rules of a menu (command 21) for the current prompt.
RespostaPredefinida respostaDeMenu(const std::string& cPrompt);
// Line 1 does not show a prompt that a preset will answer.
bool promptOcultado(const std::string& cPrompt);

}  // namespace sitef

}  // namespace kel
