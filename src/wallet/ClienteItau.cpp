#include "src/wallet/ClienteItau.h"

#include <unistd.h>

#include <cmath>

#include "jsonparser/JsonParser.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Log.h"
#include "src/common/Texto.h"
#include "src/common/Util.h"
#include "src/wallet/ClienteShipay.h"

namespace kel::itau {

namespace {

constexpr double kMargemToken = 60;  // seconds before the expiry at which a token is not used

AutenticacaoItau& estado() {
    static AutenticacaoItau a;
    return a;
}

bool desligado() { return !config::flagNaoN("ITAUCASH", "Habilitado", "N"); }

bool producao() {
    auto& e = estado();
    if (e.nProducao < 0) e.nProducao = config::lerPlano("ITAUCASH", "Ambiente", "P") == "P" ? 1 : 0;
    return e.nProducao == 1;
}

std::string base(const char* chave) {
    std::string url = Trim(instalacao::valor(chave, ""));
    if (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// A form value: the shop's text as UTF-8, every byte but the unreserved ones as %XX.
std::string campoForm(const std::string& cTexto) { return codificaUrl(cp1252ParaUtf8(cTexto)); }

std::string comunicacao(const QVIPHttp& oHttp) {
    return "Erro de comunicação (" + std::to_string(oHttp.getResponse().getCode()) + ")";
}

// Accents off, case kept, as the bank's Portuguese messages are shown.
std::string semAcentos(const std::string& s) { return RETIRAACENTOUTF8(s, ",.'", false); }

// Stores a token answer; false (nothing stored) when it holds no access_token.
bool armazena(const QVIPHttp& oHttp) {
    const Valor v = QV_JSON_DECODE(oHttp.getResponse().getData());
    if (!v.isMapa()) return false;
    const std::string token = shipay::textoDe(v.mapa().find("access_token"));
    double vida = 0;
    if (token.empty() || !shipay::numeroDe(v.mapa().find("expires_in"), vida)) return false;
    auto& e = estado();
    e.cBearer = "Bearer " + token;
    e.nVida = vida;
    e.nHora = shipay::segundosDoDia(relogio::agora());
    return true;
}

}  // namespace

const AutenticacaoItau& autenticacao() { return estado(); }

std::string URL_ITAU(bool lToken) {
    if (!producao()) return base("ItauUrlSandbox");
    return base(lToken ? "ItauUrlAutenticacao" : "ItauUrlApi");
}

bool AUTENTICACAOOK(bool lVerifica) {
    if (desligado()) return false;
    auto& e = estado();
    if (lVerifica && !e.cBearer.empty() && shipay::decorridoDesde(e.nHora) < e.nVida - kMargemToken) return true;

    const std::string corpo = "grant_type=client_credentials&client_id=" +
                              campoForm(config::texto("ITAUCASH", "ClientID")) +
                              "&client_secret=" + campoForm(config::texto("ITAUCASH", "ClientSecret"));
    TraceItau trace;
    auto http = std::make_unique<QVIPHttp>(URL_ITAU(true));
    if (trace.handle() > 0) http->setHandleFileDebug(trace.handle());
    http->addHeader({"Content-Type", "application/x-www-form-urlencoded"});
    const bool ok = http->post("/api/oauth/token", corpo);
    std::string erro = erroDaRequisicao(*http, ok);
    if (erro.empty() && !armazena(*http)) erro = comunicacao(*http);
    http->end();
    if (!erro.empty()) {
        MSGALERT("Não foi possível obter o token de acesso!\r\n" + erro, "Autenticação Itaú");
        return false;
    }
    return true;
}

void OBTEMTRANSACAOFORMATADA(std::string& cId) { cId = detail::idFormatado(cId, relogio::agora()); }

std::string MENSAGEMERRO(const QVIPHttp& oHttp) {
    const Valor v = QV_JSON_DECODE(oHttp.getResponse().getData());
    if (!v.isMapa()) return comunicacao(oHttp);
    const Mapa& m = v.mapa();
    auto texto = [&](const char* k) { return shipay::textoDe(m.find(k)); };
    if (m.find("errorCode")) return "Erro " + texto("errorCode") + " - " + texto("message");
    if (m.find("codigo_erro")) return "Erro " + texto("codigo_erro") + " - " + semAcentos(texto("mensagem"));
    if (m.find("codigo") && m.find("mensagem")) return "Erro " + texto("codigo") + " - " + semAcentos(texto("mensagem"));
    const Valor* status = m.find("status");
    if (status && status->isNumero() && status->numero() >= 400) {
        std::string r = "Erro " + texto("status");
        if (m.find("message"))
            r += " - " + texto("message");
        else if (m.find("detail"))
            r += " - " + semAcentos(texto("detail"));
        return r;
    }
    return comunicacao(oHttp);
}

std::string erroDaRequisicao(QVIPHttp& oHttp, bool lOk) {
    if (!lOk) return oemParaAnsi(oHttp.getErrorMessage());
    if (!oHttp.getResponse().isSuccess()) return MENSAGEMERRO(oHttp);
    return "";
}

std::string caminhoCobranca(QVIP& oHttp, const std::string& cTxid) {
    return "/pix_recebimentos/v2/cob/" + oHttp.encodeString(cTxid);
}

std::string caminhoDevolucao(QVIP& oHttp, const std::string& cEndToEnd, const std::string& cIdDevolucao) {
    return "/pix_recebimentos/v2/pix/" + oHttp.encodeString(cEndToEnd) + "/devolucao/" + oHttp.encodeString(cIdDevolucao);
}

TraceItau::TraceItau() : fd_(HANDLEARQUIVOLOG("HTTP_Itau")) {}
TraceItau::~TraceItau() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<QVIPHttp> novoHttp(int nTrace) {
    auto http = std::make_unique<QVIPHttp>(URL_ITAU());
    if (nTrace > 0) http->setHandleFileDebug(nTrace);
    return http;
}

namespace detail {

std::string idFormatado(const std::string& cId, const DataHora& agora) {
    std::string fim;
    if (cId.empty()) {
        const long long segundos = std::llround(shipay::segundosDoDia(agora));
        fim = DDMMAAAA(agora.data, "") + StrZero(segundos, 5);
    } else {
        fim = PadL(cId.size() > 11 ? cId.substr(cId.size() - 11) : cId, 11, '0');
    }
    return APENASNUMEROS(config::texto("CNXSRV", "CNPJ")) + "Tolvane" + fim;
}

void reinicia() { estado() = AutenticacaoItau{}; }

}  // namespace detail

}  // namespace kel::itau
