// ComunicacaoWebService: the client of the maker's management web service. Given the shop's
// CNPJ it fetches the shop's data (names, TEF back-end parameters, Shipay keys) or its logo;
// given the shop's client code it lists the shop's PDV numbers and tells whether one PDV is
// enabled. Each request is a POST of a JSON body carrying a SHA-256 request key, with HTTP
// Basic authentication; the reply is one JSON array holding one object.
//
//   std::unique_ptr<ComunicacaoWebService> ws;
//   if (INICIACONEXAOWEBSERVICE(ws)) {
//       ws->setCNPJ("12.345.678/0001-95");
//       Valor dados;
//       if (CONSULTAWEBSERVICE(MetodoWebService::DadosCliente, *ws, dados)) ... dados.mapa() ...
//   }
//
// Installation settings (read when the object is made): "GerenciadorUrl" and
// "GerenciadorUrlAlternativa" (base URLs, ".../gerenciador/api/gerenciador"),
// "GerenciadorLogin", "GerenciadorSenha" (Basic authentication) and "GerenciadorChave" (the
// constant mixed into every request key). Login, password and constant never reach a log
// or a trace: the trace masks the Authorization header and bodies are not traced.
//
// Thread: GUI thread only. A request blocks until its transfer ends; the HTTP client bounds
// the whole transfer ("HttpTempoLimite"). TLS peers are always verified.
// Failures: logical results, never exceptions. The message of the last failed request is in
// cMensagemUltimoErro (cleared when a connection is opened and before each request);
// CONSULTAWEBSERVICE writes it to the transaction log.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qvcurl/qvip/QVIPHttp.h"
#include "src/common/Valor.h"

namespace kel {

// Request codes of CONSULTAWEBSERVICE.
namespace MetodoWebService {
inline constexpr int DadosCliente = 1;   // consultaDadosCliente
inline constexpr int PDVsCliente = 2;    // obtemPDVsCliente
inline constexpr int PDVAtivo = 5;       // consultaPDVAtivo
inline constexpr int ImagemCliente = 6;  // consultaImagemCliente
}  // namespace MetodoWebService

class ComunicacaoWebService {
public:
    // The settings of the installation, and dData := today.
    ComunicacaoWebService();
    // Releases the connection before closing its trace file.
    ~ComunicacaoWebService();
    ComunicacaoWebService(const ComunicacaoWebService&) = delete;
    ComunicacaoWebService& operator=(const ComunicacaoWebService&) = delete;

    // The libcurl library can be loaded. When not: a line in
    // "ZurivudovudEDO_VerificacaoLibCURL.log" of the current folder and an information box.
    bool verificaArquivos();

    const std::string& getLogin() const { return cLoginWebService_; }
    const std::string& getSenha() const { return cSenhaWebService_; }
    const std::string& getCNPJ() const { return cCnpjCliente_; }
    const std::string& getCodigoCliente() const { return cCodigoCliente_; }
    const Data& getData() const { return dData_; }
    const std::string& getChave() const { return cChave_; }
    const std::string& getPDV() const { return cPDV_; }
    // The CNPJ as the service knows it: punctuated ("12.345.678/0001-95").
    void setCNPJ(std::string cnpj) { cCnpjCliente_ = std::move(cnpj); }
    void setCodigoCliente(std::string codigo) { cCodigoCliente_ = std::move(codigo); }
    void setData(const Data& data) { dData_ = data; }
    void setPDV(std::string pdv) { cPDV_ = std::move(pdv); }

    // Opens a new connection (and a new handle on today's trace file "http_gerenciador"
    // dd-mm-yyyy ".log" of the current folder), replacing the previous one.
    bool inicializaConexao();
    // dData as "yyyy/mm/dd", the date that enters the request key.
    std::string formataData() const;

    // One request each; the reply is stored into `xReply` only when the service answered
    // 200 or 201: a map of texts (a list of three-digit texts for the PDV list).
    bool consultaDadosCliente(Valor& xReply);
    bool obtemPDVsCliente(Valor& xReply);
    bool consultaPDVAtivo(Valor& xReply);
    bool consultaImagemCliente(Valor& xReply);

    // The members of the reply's object(s) as texts, in the reply's order, a later equal key
    // replacing the earlier value: strings without their control characters, numbers,
    // true, false and null as written. Text that is not JSON gives the empty map.
    static Mapa trataResposta(const std::string& cText);
    // Every member value of every object of the reply as a three-digit text ("001"); a
    // value that is not a number gives "000". Text that is not JSON gives the empty list.
    static Lista retornaArrayPDVs(const std::string& cText);
    // The reply is a map holding the key that the code requires.
    static bool validaResposta(const Valor& xReply, int nCode);

    // The connection of the last inicializaConexao; empty before the first.
    std::unique_ptr<QVIPHttp> oQVIPHttp;
    std::string cMensagemUltimoErro;

private:
    using CamposCorpo = std::vector<std::pair<std::string, std::string>>;
    // Posts the body made of `campos` and the request key over the same values.
    bool requisita(const std::string& caminho, const CamposCorpo& campos, bool listaDePdvs, Valor& xReply);
    void fechaConexao();

    std::string cLoginWebService_;
    std::string cSenhaWebService_;
    std::string cCnpjCliente_;
    std::string cChave_;
    std::string cCodigoCliente_;
    std::string cPDV_;
    std::string cHost_;
    std::string cHost2_;
    Data dData_;
    int nHandleTrace_ = -1;
};

// Creates a client into `oWS` and opens its connection.
bool INICIACONEXAOWEBSERVICE(std::unique_ptr<ComunicacaoWebService>& oWS);
// Opens a new connection on `oWS` and runs request `nCode` (set its inputs first with
// setCNPJ, setCodigoCliente, setPDV). A failure with a message is recorded in the transaction
// log under the request's name; the result is true only for a fresh reply that holds the
// code's key (for code 2: a non-empty list).
bool CONSULTAWEBSERVICE(int nCode, ComunicacaoWebService& oWS, Valor& xReply);
// The name logged for a request code.
std::string RETORNAMETODOEXECUTADO(int nCode);

}  // namespace kel
