// The Shipay web API as this POS uses it: the base URL, the PDV's login with the shop's
// keys, the bearer token kept for the run and renewed before it expires, the shop's active
// wallets, a new payment order, and the operator's text for a failed answer. The payment
// flow (src/wallet/TransacaoShipay.h), the start-up login and the later refund, reprint and
// off-line operations build on it.
//
// Every operation goes through one QVIPHttp object, so every request has the HTTP client's
// whole-transfer limit; each traces into the day's "HTTP_Shipay" file, where the client masks
// the authorization header and writes no body, so no key or token reaches it. Bodies keep
// every character of the keys, the wallet name and the sale's identification ("+", "'").
//
// Thread: GUI thread only; a request blocks it for at most the transfer limit. Failure: a
// failed request ends in an operator box as described below and a false or empty result,
// never an exception.
#pragma once
#include <string>
#include <vector>

#include "qvcurl/qvip/QVIPHttp.h"
#include "src/common/Relogio.h"
#include "src/common/Valor.h"

namespace kel::shipay {

// The token state, kept for the run (empty at start). Every new login or renewal replaces
// all of it at once; a failed one leaves it as it was.
struct AutenticacaoShipay {
    std::string cUrl;         // the API base, fixed by its first use
    std::string cAcesso;      // "Bearer " + access_token
    std::string cRenovacao;   // "Bearer " + refresh_token
    double nLogin = 0;        // seconds since midnight (with fractions) of the last token answer
    double nVidaAcesso = 0;   // access_token_expires_in
    double nVidaRenovacao = 0;  // refresh_token_expires_in
};
const AutenticacaoShipay& autenticacao();

// The API base URL, ending in "/": installation setting "ShipayUrlHomologacao" when
// [SHIPAY] Ambiente is exactly "H", else "ShipayUrlProducao" (no default: the installation
// names the hosts). Read on the first call and kept for the run. The paths below begin with
// "/", so every request URL has "//" after the base.
std::string URL_SHIPAY();

// The PDV's login (POST "/pdvauth"). False without a request when [SHIPAY] Habilitado is
// "N"; false after the alert "Não foi possível autenticar o PDV na Shipay!" when it fails.
bool EFETUAAUTENTICACAOSHIPAY();
// A usable access token is stored: logs in when none is, uses the stored one until 60 s
// before it expires, renews it with the refresh token (POST "/refresh-token", retried while
// the operator says so) until 60 s before that one expires, and logs in again after.
bool AUTENTICACAOOK();
// Stores the tokens of a successful token answer; false (nothing stored) when the answer
// is not an object with both tokens.
bool ARMAZENADADOSAUTENTICACAO(const QVIPHttp& oHttp);
// The names of the active wallets of a wallet-list body, in answer order (also into
// `aCarteiras`); none when it holds no "wallets" list.
std::vector<std::string> OBTEMCARTEIRASDIGITAIS(std::vector<std::string>& aCarteiras, const std::string& cCorpo);
// A new order (POST "/order") on the caller's object, retried while the operator says so:
// the answer with "order_ref" set to `cId`, or an empty map when the operator gave up. An
// answer without an "order_id" counts as a failed one.
Mapa PROCESSACOMPRA(QVIPHttp& oHttp, const std::string& cId, double nValor, const std::string& cCarteira);
// The operator's text for a completed transfer whose status is not a success.
std::string MENSAGEMERRO(const QVIPHttp& oHttp);

// ---- shared by the Shipay operations

// "/order/" + the order id percent-encoded, so that no id can change the request's path.
std::string caminhoPedido(QVIP& oHttp, const std::string& cIdPedido);
// Seconds since midnight of a clock reading, with fractions.
double segundosDoDia(const DataHora& d);
// Seconds from `inicio` to `agora` (both seconds since midnight); one crossing of midnight
// counted when `agora` is the smaller.
double decorrido(double inicio, double agora);
// decorrido() from `inicio` to the clock's now.
double decorridoDesde(double inicio);
// The text of an answer value: a text as it is, a number in decimal, else "".
std::string textoDe(const Valor* v);
// The number of an answer value: a number, or a text that is a plain decimal number.
bool numeroDe(const Valor* v, double& n);

// The day's "HTTP_Shipay" trace, open for the life of the object (-1 when it could not be
// opened: the log layer alerted and the requests go untraced).
class TraceShipay {
public:
    TraceShipay();
    ~TraceShipay();
    TraceShipay(const TraceShipay&) = delete;
    TraceShipay& operator=(const TraceShipay&) = delete;
    int handle() const { return fd_; }

private:
    int fd_ = -1;
};
// A new HTTP object on the base URL tracing into `nTrace` (when above 0).
std::unique_ptr<QVIPHttp> novoHttp(int nTrace);

namespace detail {
// Tests: the token state and the base URL forgotten.
void reinicia();
}  // namespace detail

}  // namespace kel::shipay
