// The Itau Digital Cash PIX API (the PIX "cob" API) as this POS uses it: the base URLs, the
// access token kept for the run, the charge and refund ids, the paths of a charge and of a
// refund, and the operator's text for a failed answer. The sale, refund and reprint
// (src/wallet/TransacaoItau.h) build on it.
//
// Every operation goes through one QVIPHttp object, so every request has the HTTP client's
// whole-transfer limit; each traces into the day's "HTTP_Itau" file, where the client masks
// the authorization header and writes no body, so the client secret and the token never
// reach it. Ids that reach a path are percent-encoded, so no id can change the request's
// target.
//
// Thread: GUI thread only; a request blocks it for at most the transfer limit. Failure: a
// failed token request ends in the alert described below and false, never an exception.
#pragma once
#include <memory>
#include <string>

#include "qvcurl/qvip/QVIPHttp.h"
#include "src/common/Relogio.h"

namespace kel::itau {

// The token state, kept for the run (empty at start). A new token replaces it; a failed
// request leaves it as it was.
struct AutenticacaoItau {
    int nProducao = -1;       // -1: not read yet; then 1 production, 0 sandbox (kept for the run)
    std::string cBearer;      // "Bearer " + access_token
    double nHora = 0;         // seconds since midnight when the token was stored
    double nVida = 0;         // expires_in, seconds
};
const AutenticacaoItau& autenticacao();

// The base URL: in production (`[ITAUCASH] Ambiente` exactly "P", read on the first call and
// kept) the installation's "ItauUrlAutenticacao" for the token and "ItauUrlApi" for the rest;
// otherwise "ItauUrlSandbox" for both. None has a default: the installation names the hosts.
// A final "/" is dropped, since every path begins with one.
std::string URL_ITAU(bool lToken = false);

// A usable token is stored. False without a request or a box when [ITAUCASH] Habilitado is
// "N". With `lVerifica` a stored token is used until 60 s before it expires; without it (and
// after that) a new one is requested (POST "/api/oauth/token", the form with the shop's
// client id and secret), and a failure alerts "Não foi possível obter o token de acesso!".
bool AUTENTICACAOOK(bool lVerifica = true);

// The id of a charge (txid) or of a refund from an identification: the digits of
// [CNXSRV] CNPJ, "Tolvane", then the last 11 characters of the identification left-padded
// with "0", or for an empty one today as ddmmyyyy and the seconds since midnight, rounded,
// as five digits.
void OBTEMTRANSACAOFORMATADA(std::string& cId);

// The operator's text for a completed transfer whose status is not a success.
std::string MENSAGEMERRO(const QVIPHttp& oHttp);

// ---- shared by the Itau operations

// The error text of a request: empty when it succeeded. A failed transfer gives the client's
// text converted to Windows-1252; an error status MENSAGEMERRO.
std::string erroDaRequisicao(QVIPHttp& oHttp, bool lOk);
// "/pix_recebimentos/v2/cob/" + the txid percent-encoded.
std::string caminhoCobranca(QVIP& oHttp, const std::string& cTxid);
// "/pix_recebimentos/v2/pix/" + endToEndId + "/devolucao/" + refund id, each percent-encoded.
std::string caminhoDevolucao(QVIP& oHttp, const std::string& cEndToEnd, const std::string& cIdDevolucao);

// The day's "HTTP_Itau" trace, open for the life of the object (-1 when it could not be
// opened: the log layer alerted and the requests go untraced).
class TraceItau {
public:
    TraceItau();
    ~TraceItau();
    TraceItau(const TraceItau&) = delete;
    TraceItau& operator=(const TraceItau&) = delete;
    int handle() const { return fd_; }

private:
    int fd_ = -1;
};
// A new HTTP object on the API base URL tracing into `nTrace` (when above 0).
std::unique_ptr<QVIPHttp> novoHttp(int nTrace);

namespace detail {
// The id rule at a given clock reading.
std::string idFormatado(const std::string& cId, const DataHora& agora);
// Tests: the token state and the environment forgotten.
void reinicia();
}  // namespace detail

}  // namespace kel::itau
