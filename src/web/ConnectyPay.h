// The ConnectyPay sales feed: every finished card sale, and every reversal of one, posted
// to the ConnectyPay web service as one HTTPS POST of {"action":"DEBCRED","request":R},
// where R is the Base64 of the compact JSON sale record. The resend posts the rows of a
// period that ConnectyPay never accepted (CONNECTY blank in table `control`).
//
// Thread: GUI thread only. A posting blocks its caller until the transfer ends; every
// transfer is bounded by the HTTP client's whole-transfer limit (installation setting
// "HttpTempoLimite"), so a peer that never answers costs at most that long.
// Failures: only the HTTP status counts (200 and 201 accept); the reply body is never
// read. A failure appends one line to "ErroConnectyPay.log" in the current folder (an
// HTTP error with its status); a sale's failure also shows the operator an alert.
// Installation setting "ConnectyPayUrl": the service's base URL, ending in "/rest/";
// empty (the default) means not configured, and every posting then fails without
// reaching the network.
#pragma once
#include <memory>
#include <string>

#include "qvcurl/qvip/QVIPHttp.h"
#include "src/common/Valor.h"
#include "src/pdv/RetornoTransacao.h"

namespace kel {

// The error log of the feed, in the current folder.
inline constexpr const char* kArquivoErroConnectyPay = "ErroConnectyPay.log";
// The path the postings go to, under the base URL.
inline constexpr const char* kCaminhoConnectyPay = "WSTransationPOS";

// True when [CNXSRV] UsaConnectyPay deciphers to "S".
bool USACONNECTYPAY();
// [CNXSRV] Empresa, Filial and NumeroSeriePOS as stored (the serial number untrimmed,
// default ten blanks).
std::string RETORNAEMPRESACONFIGURADA();
std::string RETORNAFILIALCONFIGURADA();
std::string RETORNANUMEROSERIEPOS();
// The base URL of the service (installation setting "ConnectyPayUrl").
std::string CONNECTYPAY_RETORNAHOSTAPI();

// "CREDITO" for card type "C", else "DEBITO"; then " PARCELADO" for more than one
// instalment, else " A VISTA".
std::string RETORNATIPOTRANSACAO(const std::string& cTipoCartao, double nParcelas);
// "0" for card type "D", else the instalments text as it is.
std::string RETORNANUMEROPARCELASTRATADO(const std::string& cTipoCartao, const std::string& cParcelas);

// One posting's HTTP object and its trace file (today's "http_connectypay" file in the
// current folder); both are released when it goes.
struct ConexaoConnectyPay {
    std::unique_ptr<QVIPHttp> http;
    int fdTrace = -1;
    ConexaoConnectyPay() = default;
    ~ConexaoConnectyPay();
    ConexaoConnectyPay(const ConexaoConnectyPay&) = delete;
    ConexaoConnectyPay& operator=(const ConexaoConnectyPay&) = delete;
};
// Sets up the HTTP object on the base URL with the JSON content type and the trace. False
// with the reason in `cErro` when it is unusable (no library, no handle, no base URL).
bool INICIACONEXAOCONNECTYPAY(ConexaoConnectyPay& oConexao, std::string& cErro);

// The envelope of a sale: the record built from the sale, its amount in cents and the
// authorisation code the caller records.
std::string MONTAJSONVENDACONNECTYPAY(const RetornoTransacao& hVenda, const std::string& cCentavos,
                                      const std::string& cCodigoAutorizacao);
// The envelope of the reversal of the current row of `control` (empty text without one).
std::string MONTAJSONESTORNOCONNECTYPAY();

// Posts a sale; true when ConnectyPay accepted it. On failure: the log line and the alert
// "Não foi possível enviar venda para o Connecty Pay!". The caller marks its row.
bool CONNECTYPAY_ENVIATRANSACAO(const RetornoTransacao& hVenda, const std::string& cCentavos,
                                const std::string& cCodigoAutorizacao);
// Posts the reversal of the row with that control number; failures only go to the log.
// The table keeps the order and row it had.
void ESTORNATRANSACAOCONNECTYPAY(const std::string& cControle);

// The sale map of the current row of `control`, as the resend posts it.
RetornoTransacao CONNECTYPAY_MONTAHASHDADOSVENDA();
// Posts every row dated from `dInicio` to `dFim` (both included) whose CONNECTY is blank,
// whatever its status, and marks "S" each one accepted; `nContador` counts them. A row
// that another holder has locked is left for a later resend, unsent.
void CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO(const Data& dInicio, const Data& dFim, int& nContador);

}  // namespace kel
