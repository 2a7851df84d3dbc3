// The SiTef interactive continue loop: once a function was started in the library (a sale, a
// management function, a PIN-pad capture), ContinuaFuncaoSiTefInterativoA is called again and
// again; each call hands back a command (show a message, ask a question, offer a menu, read a
// field, check for the operator's stop, or hand over a field of the result), which the loop
// carries out on the operator screen (src/sitef/TelaInterativaSitef.h) or from the presets
// (src/sitef/PredefinicoesSitef.h), answering it in the next call, until the library ends the
// function.
//
// For the starters of the functions: call INICIALIZAVARIAVEISSTATICAS before the start, set
// the presets, start the function in the library and then
//   - accepted (10000 or 0): CONTINUATRANSACAOSITEF; true only when the library ended the
//     function with 0, and then `hCampos` holds the result's fields;
//   - refused: SITEF_CANCELATRANSACAO.
// Either way the presets are cleared afterwards.
//
// Sound where the library's answers are not: a result buffer with no number counts as a
// failure, never as "ended well"; the data buffer always has room for the library's longest
// text and its length text says so, whatever the length of the reply it carries.
//
// Thread: GUI thread only; one loop at a time (the request handler keeps a second request
// from starting a function while one runs). The loop lets window messages run between calls
// (relogio::espera), so the operator's clicks, the transaction time-out and re-entries of the
// request handler are served there. Failure: reported by the result only; the operator has
// seen the library's own texts through its commands.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "src/common/Valor.h"

namespace kel {

// The fields of a function's result: field type (decimal text, "121") -> text, in the order
// the library first gave them; only the types the back-end uses are kept.
using CamposSitef = OrderedMap<std::string>;

// Runs the function that was started to its end. The function code and the amount make the
// screen's title and choose how some replies are built; coupon, date and time are not sent.
// Ends with the screen closed and the PIN pad on its idle text.
bool CONTINUATRANSACAOSITEF(int nFuncao, long long nCupom, const Data& dData, const std::string& cHora,
                            CamposSitef& hCampos, double nValor = 0);
// Resets the loop's state for a new function (the screen closed, no reply, no stop request).
void INICIALIZAVARIAVEISSTATICAS();
// The one call with blank arguments that follows a start the library refused (its outcome is
// not looked at).
void SITEF_CANCELATRANSACAO();

namespace sitef {

// The characters of a blank reply and the least the data buffer's length text says.
constexpr std::size_t BRANCOS_RESPOSTA = 20001;
constexpr std::size_t TAMANHO_MINIMO_DADOS = 20003;

// The field types kept in the result, in their order.
const std::vector<int>& camposArmazenados();

// The data buffer's text for a reply, by the field type, command and maximum length of the
// command it answers and the running function: trimmed for the card number (512), the
// security code (514, as 5 digits) and 506, and for the document (516) of a cancellation
// (200, 210, 211) whose maximum is not 6; the document as 20 digits when the maximum is 20;
// otherwise padded with blanks to 20,001; "0:" in front for command 35.
std::string textoDaResposta(int nTipoCampo, int nComando, int nTamanhoMaximo, int nFuncao, const std::string& cResposta);
// The data buffer and its length text for a buffer text: "{" + text + "}", and its length as
// 6 digits, never less than TAMANHO_MINIMO_DADOS (the room the binding gives the library).
std::string dadosDaChamada(const std::string& cTextoBuffer);
std::string tamanhoDosDados(const std::string& cDados);

}  // namespace sitef

}  // namespace kel
