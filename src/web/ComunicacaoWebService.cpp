/*
 * Asks the management service about a client, its PDVs and its image with signed JSON requests,
 * and returns the answers as flat maps or lists of text. CONSULTAWEBSERVICE opens a fresh
 * connection for each call, runs the query its code names, logs a failure and checks the reply.
 * The queries share one request method, which works on the HTTP client, trace descriptor and last
 * error kept in the object. That error text is what the log entry is made from, so it is cleared
 * before each attempt.
 */
#include "src/web/ComunicacaoWebService.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "jsonparser/JsonParser.h"
#include "src/common/Alertas.h"
#include "src/common/Hash.h"
#include "src/common/Instalacao.h"
#include "src/common/Log.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Texto.h"
#include "src/common/Util.h"
#include "src/web/ClienteHttp.h"
#include "util/Json.h"

namespace kel {

namespace {

std::string nomeTrace(const Data& d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "http_gerenciador%02d-%02d-%04d.log", d.dia, d.mes, d.ano);
    return paths::junta(paths::atual(), buf);
}

// A text of the service reaches the store and the back-ends' ini files: no line breaks or
// other control characters in it.
std::string semControle(const std::string& s) {
    // The unsigned type matters: as negative chars, accented letters from 0x80 up would fail the
    // comparison and be dropped.
    std::string r;
    r.reserve(s.size());
    for (unsigned char c : s)
        if (c >= 0x20 && c != 0x7F) r += static_cast<char>(c);
    return r;
}

// Flattens one value to text. Nested lists and objects become their JSON text again, so a caller
// finds text under each key.
std::string comoTexto(const Valor& v) {
    switch (v.tipo()) {
        case Valor::Tipo::Texto: return semControle(v.texto());
        case Valor::Tipo::Logico: return v.logico() ? "true" : "false";
        case Valor::Tipo::Nulo: return "null";
        // The shortest text that reads back as the same number.
        case Valor::Tipo::Numero: return CONVERTEPARASTRING(Valor(v.numero(), 0)).value_or("null");
        default: return semControle(QV_JSON_ENCODE(v));
    }
}

// The objects of a reply: the array's objects, or the reply itself when it is one object.
std::vector<const Mapa*> objetos(const Valor& v) {
    // Array elements that are not objects are skipped, and a plain value gives an empty result.
    // The pointers lead into v, which must outlive them.
    std::vector<const Mapa*> r;
    if (v.isMapa()) r.push_back(&v.mapa());
    if (v.isLista())
        for (const auto& e : v.lista())
            if (e.isMapa()) r.push_back(&e.mapa());
    return r;
}

// Text "007" gives 7 and the number 7.6 gives 8. Other types give 0, as does a number that is not
// finite, for which llround has no defined result.
long long numeroPdv(const Valor& v) {
    double n = 0;
    if (v.isNumero()) n = v.numero();
    if (v.isTexto()) n = Val(v.texto());
    return std::isfinite(n) ? std::llround(n) : 0;
}

// The key a reply must hold to be accepted; null for an unknown code, which makes validaResposta
// refuse any reply.
const char* chaveObrigatoria(int nCode) {
    switch (nCode) {
        case MetodoWebService::DadosCliente: return "fantasia";
        case MetodoWebService::PDVsCliente: return "pdv";
        case MetodoWebService::PDVAtivo: return "liberado";
        case MetodoWebService::ImagemCliente: return "md5_imagem";
        default: return nullptr;
    }
}

}  // namespace

ComunicacaoWebService::ComunicacaoWebService()
    : cLoginWebService_(instalacao::valor("GerenciadorLogin", "")),
      cSenhaWebService_(instalacao::valor("GerenciadorSenha", "")),
      cChave_(instalacao::valor("GerenciadorChave", "")),
      cHost_(instalacao::valor("GerenciadorUrl", "")),
      cHost2_(instalacao::valor("GerenciadorUrlAlternativa", "")),
      dData_(relogio::agora().data) {}

ComunicacaoWebService::~ComunicacaoWebService() { fechaConexao(); }

void ComunicacaoWebService::fechaConexao() {
    // The HTTP object keeps the descriptor's number: release it first.
    oQVIPHttp.reset();
    // The object owns the descriptor; setting it to -1 keeps a second call, such as the
    // destructor's, from closing a number that may be in use elsewhere by then.
    if (nHandleTrace_ >= 0) ::close(nHandleTrace_);
    nHandleTrace_ = -1;
}

bool ComunicacaoWebService::verificaArquivos() {
    if (QVCURL_LIBJACARREGADA() || QVCURL_OPENLIBRARY_OLD()) return true;
    GRAVALINHALOG(paths::junta(paths::atual(), "ZurivudovudEDO_VerificacaoLibCURL.log"),
                  "Não foi encontrado a LIB no seguinte local -> \"" + GETCURLLINKNAME() + "\"");
    MSGINFO("Arquivo LIBCURL.DLL não encontrado. Verifique!", "Atenção");
    return false;
}

// Closes any earlier connection first, so it can be called repeatedly. When the library is missing
// it returns false with the error text empty, because verificaArquivos has already logged and
// shown the reason.
bool ComunicacaoWebService::inicializaConexao() {
    cMensagemUltimoErro.clear();
    fechaConexao();
    if (!verificaArquivos()) return false;
    nHandleTrace_ = web::abreTrace(nomeTrace(relogio::agora().data));

    oQVIPHttp = std::make_unique<QVIPHttp>(cHost_);
    // The alternative host only when no object can be set up for the main one.
    if (oQVIPHttp->hasError()) oQVIPHttp = std::make_unique<QVIPHttp>(cHost2_);
    if (oQVIPHttp->hasError()) {
        cMensagemUltimoErro = oQVIPHttp->getErrorMessage();
        return false;
    }
    web::preparaJson(*oQVIPHttp, nHandleTrace_);
    oQVIPHttp->setBasicAuth().setAuthCredentials(cLoginWebService_, cSenhaWebService_);
    return true;
}

std::string ComunicacaoWebService::formataData() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", dData_.ano, dData_.mes, dData_.dia);
    return buf;
}

bool ComunicacaoWebService::requisita(const std::string& caminho, const CamposCorpo& campos, bool listaDePdvs,
                                      Valor& xReply) {
    // A message left by an earlier request must not be taken for this one's.
    cMensagemUltimoErro.clear();
    // A request made before any connection opens its own.
    if (!oQVIPHttp && !inicializaConexao()) return false;
    // The service hashes the texts it receives, which travel as UTF-8.
    std::string entrada;
    // The order of the fields is part of the signature. For codigoCliente "12" and pdv "003" the
    // hashed text is "12:003:", the date as yyyy/mm/dd, ":" and the key text. The date, taken when
    // the object was made, and the key text are not sent as fields; only the hash is.
    for (const auto& [nome, valor] : campos) entrada += cp1252ParaUtf8(valor) + ":";
    entrada += formataData() + ":" + cChave_;

    Json corpo;
    corpo.setUtilizaAcento(true);
    for (const auto& [nome, valor] : campos) corpo.add(nome, Valor(valor));
    corpo.add("key", Valor(sha256Hex(entrada)));

    if (!oQVIPHttp->post(caminho, corpo.toString())) {
        cMensagemUltimoErro = oQVIPHttp->getErrorMessage();
        return false;
    }
    const QVIPHttpResponse& r = oQVIPHttp->getResponse();
    if (!r.isSuccess()) {
        cMensagemUltimoErro = "Erro comunicação (" + std::to_string(r.getCode()) + ")";
        return false;
    }
    // Reached only after a successful status, so a failure leaves xReply untouched. A body that
    // holds no object still returns true, with an empty map or list; the check of the content is
    // left to the caller.
    xReply = listaDePdvs ? Valor(retornaArrayPDVs(r.getData())) : Valor(trataResposta(r.getData()));
    return true;
}

bool ComunicacaoWebService::consultaDadosCliente(Valor& xReply) {
    return requisita("/dadosScopeESitef", {{"cnpj", cCnpjCliente_}}, false, xReply);
}

bool ComunicacaoWebService::obtemPDVsCliente(Valor& xReply) {
    return requisita("/obterPDV", {{"codigoCliente", cCodigoCliente_}}, true, xReply);
}

bool ComunicacaoWebService::consultaPDVAtivo(Valor& xReply) {
    return requisita("/ativoPDV", {{"codigoCliente", cCodigoCliente_}, {"pdv", cPDV_}}, false, xReply);
}

bool ComunicacaoWebService::consultaImagemCliente(Valor& xReply) {
    return requisita("/imagemCliente", {{"cnpj", cCnpjCliente_}}, false, xReply);
}

Mapa ComunicacaoWebService::trataResposta(const std::string& cText) {
    // Decoded, not cut by hand: a value may hold commas, colons, brackets and escapes.
    const Valor v = QV_JSON_DECODE(cText);
    // The objects of an array are merged into one map: [{"a":1},{"b":true}] gives a = "1" and b =
    // "true".
    Mapa r;
    for (const Mapa* o : objetos(v))
        for (const auto& [chave, valor] : *o) r.set(semControle(chave), Valor(comoTexto(valor)));
    return r;
}

Lista ComunicacaoWebService::retornaArrayPDVs(const std::string& cText) {
    const Valor v = QV_JSON_DECODE(cText);
    Lista r;
    // Takes each value whatever its key: [{"pdv":7},{"pdv":"12"}] gives "007" and "012". A value
    // that is no number gives "000".
    for (const Mapa* o : objetos(v))
        for (const auto& kv : *o) r.push_back(Valor(StrZero(numeroPdv(kv.second), 3)));
    return r;
}

bool ComunicacaoWebService::validaResposta(const Valor& xReply, int nCode) {
    const char* chave = chaveObrigatoria(nCode);
    // Tests that the key is present, not what it holds: "liberado" with "false" is still a valid
    // reply.
    return chave && xReply.isMapa() && !xReply.mapa().empty() && xReply.mapa().contains(chave);
}

bool INICIACONEXAOWEBSERVICE(std::unique_ptr<ComunicacaoWebService>& oWS) {
    // The object stays in oWS even when the connection fails, so the caller can still read its
    // error text.
    oWS = std::make_unique<ComunicacaoWebService>();
    return oWS->inicializaConexao();
}

bool CONSULTAWEBSERVICE(int nCode, ComunicacaoWebService& oWS, Valor& xReply) {
    // Only a reply of this call counts: the caller's variable may hold an earlier one.
    Valor resposta;
    bool feito = false;
    // Replaces a connection opened earlier, by INICIACONEXAOWEBSERVICE for instance, so each query
    // gets a new client and the trace file of the current day.
    if (oWS.inicializaConexao()) {
        switch (nCode) {
            case MetodoWebService::DadosCliente: feito = oWS.consultaDadosCliente(resposta); break;
            // Nothing is logged for the PDV list: the caller tells an empty list.
            case MetodoWebService::PDVsCliente:
                if (!oWS.obtemPDVsCliente(resposta)) return false;
                // An empty list is handed over too, though the result is then false; a failed
                // request leaves the caller's variable alone.
                xReply = resposta;
                return !resposta.lista().empty();
            case MetodoWebService::PDVAtivo: feito = oWS.consultaPDVAtivo(resposta); break;
            case MetodoWebService::ImagemCliente: feito = oWS.consultaImagemCliente(resposta); break;
            default: break;
        }
    }
    if (!oWS.cMensagemUltimoErro.empty()) {
        GRAVALOG("Erro de Comunicação", RETORNAMETODOEXECUTADO(nCode) + " - " + oWS.cMensagemUltimoErro);
        return false;
    }
    // Covers failures without an error text: a missing library or an unknown code. They are not
    // logged here.
    if (!feito) return false;
    // Assigned before the check, so a reply without its required key still reaches the caller
    // along with false.
    xReply = resposta;
    return ComunicacaoWebService::validaResposta(xReply, nCode);
}

std::string RETORNAMETODOEXECUTADO(int nCode) {
    switch (nCode) {
        case MetodoWebService::DadosCliente: return "consultaDadosCliente()";
        case MetodoWebService::PDVsCliente: return "obtemPDVsCliente()";
        case MetodoWebService::PDVAtivo: return "consultaPDVAtivo()";
        case MetodoWebService::ImagemCliente: return "consultaImagemCliente()";
        default: return "Método desconhecido";
    }
}

}  // namespace kel
