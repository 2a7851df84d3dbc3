#include "src/wallet/ClienteShipay.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <memory>

#include "jsonparser/JsonParser.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Log.h"
#include "src/common/Texto.h"
#include "src/common/Util.h"
#include "util/Json.h"

namespace kel::shipay {

namespace {

constexpr double kMargemToken = 60;  // seconds before an expiry at which a token is not used
constexpr double kSegundosDia = 86400;

AutenticacaoShipay& estado() {
    static AutenticacaoShipay a;
    return a;
}

bool desligado() { return !config::flagNaoN("SHIPAY", "Habilitado", "N"); }

// Headers go per request: each request names its own.
void poeAutorizacao(QVIPHttp& oHttp, const std::string& cBearer) { oHttp.addHeader({"authorization", cBearer}); }

// The error text of a request: empty when it succeeded. A transfer that failed gives the
// client's text (OEM bytes), converted when `lConverte`.
std::string erroDaRequisicao(QVIPHttp& oHttp, bool lOk, bool lConverte) {
    if (!lOk) return lConverte ? oemParaAnsi(oHttp.getErrorMessage()) : oHttp.getErrorMessage();
    if (!oHttp.getResponse().isSuccess()) return MENSAGEMERRO(oHttp);
    return "";
}

std::string comunicacao(const QVIPHttp& oHttp) {
    return "Erro de comunicação (" + std::to_string(oHttp.getResponse().getCode()) + ")";
}

bool perguntaTentarNovamente(const std::string& cErro, const std::string& cTitulo) {
    return MSGYESNO(cErro + "\r\n\r\nDeseja tentar novamente?", cTitulo);
}

// The body of the login: the shop's keys, every character kept.
std::string corpoLogin() {
    Json j;
    j.setUtilizaAcento(true);
    j.add("access_key", Valor(config::texto("SHIPAY", "AccessKey")));
    j.add("secret_key", Valor(config::texto("SHIPAY", "SecretKey")));
    j.add("client_id", Valor(config::texto("SHIPAY", "ClientID")));
    return j.toString();
}

std::string corpoPedido(const std::string& cId, double nValor, const std::string& cCarteira) {
    const Valor valor(static_cast<double>(centavos(nValor)) / 100.0, 2);
    Mapa item;
    item.set("item_title", Valor("Pagamento"));
    item.set("unit_price", valor);
    item.set("quantity", Valor(1));
    Json j;
    j.setUtilizaAcento(true);
    j.add("order_ref", Valor(cId));
    j.add("wallet", Valor(cCarteira));
    j.add("total", valor);
    j.add("items", Valor(Lista{Valor(item)}));
    return j.toString();
}

}  // namespace

const AutenticacaoShipay& autenticacao() { return estado(); }

std::string URL_SHIPAY() {
    auto& e = estado();
    if (e.cUrl.empty()) {
        const bool homologacao = config::lerPlano("SHIPAY", "Ambiente", "P") == "H";
        std::string url = Trim(instalacao::valor(homologacao ? "ShipayUrlHomologacao" : "ShipayUrlProducao", ""));
        // the paths begin with "/": the base ends in one, so each URL reads base + "/" + path
        if (!url.empty() && url.back() != '/') url += '/';
        e.cUrl = url;
    }
    return e.cUrl;
}

bool EFETUAAUTENTICACAOSHIPAY() {
    if (desligado()) return false;
    const std::string corpo = corpoLogin();
    TraceShipay trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    http->addHeader({"Content-Type", "application/json"});
    const bool ok = http->post("/pdvauth", corpo);
    // the alert shows the client's text converted too: OEM bytes would read as other letters
    std::string erro = erroDaRequisicao(*http, ok, true);
    if (erro.empty() && !ARMAZENADADOSAUTENTICACAO(*http)) erro = comunicacao(*http);
    http->end();
    if (!erro.empty()) {
        MSGALERT("Não foi possível autenticar o PDV na Shipay!\r\n" + erro, "Autenticação Shipay");
        return false;
    }
    return true;
}

bool AUTENTICACAOOK() {
    if (desligado()) return false;
    auto& e = estado();
    if (e.cAcesso.empty()) return EFETUAAUTENTICACAOSHIPAY();
    const double passou = decorridoDesde(e.nLogin);
    if (passou < e.nVidaAcesso - kMargemToken) return true;
    if (passou >= e.nVidaRenovacao - kMargemToken) return EFETUAAUTENTICACAOSHIPAY();

    TraceShipay trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    bool resultado = false;
    for (;;) {
        poeAutorizacao(*http, e.cRenovacao);
        const bool ok = http->post("/refresh-token", "");
        std::string erro = erroDaRequisicao(*http, ok, true);
        if (erro.empty() && ARMAZENADADOSAUTENTICACAO(*http)) {
            resultado = true;
            break;
        }
        if (erro.empty()) erro = comunicacao(*http);
        if (!perguntaTentarNovamente(erro, "Falha ao renovar autenticação na Shipay")) break;
    }
    http->end();
    return resultado;
}

bool ARMAZENADADOSAUTENTICACAO(const QVIPHttp& oHttp) {
    const Valor v = QV_JSON_DECODE(oHttp.getResponse().getData());
    if (!v.isMapa()) return false;
    const Mapa& m = v.mapa();
    const std::string acesso = textoDe(m.find("access_token"));
    const std::string renovacao = textoDe(m.find("refresh_token"));
    if (acesso.empty() || renovacao.empty()) return false;
    double vidaAcesso = 0, vidaRenovacao = 0;
    numeroDe(m.find("access_token_expires_in"), vidaAcesso);
    numeroDe(m.find("refresh_token_expires_in"), vidaRenovacao);
    // all at once: the state never mixes two answers
    AutenticacaoShipay novo = estado();
    novo.cAcesso = "Bearer " + acesso;
    novo.cRenovacao = "Bearer " + renovacao;
    novo.nVidaAcesso = vidaAcesso;
    novo.nVidaRenovacao = vidaRenovacao;
    novo.nLogin = segundosDoDia(relogio::agora());
    estado() = novo;
    return true;
}

std::vector<std::string> OBTEMCARTEIRASDIGITAIS(std::vector<std::string>& aCarteiras, const std::string& cCorpo) {
    aCarteiras.clear();
    const Valor v = QV_JSON_DECODE(cCorpo);
    const Valor* lista = v.isMapa() ? v.mapa().find("wallets") : nullptr;
    if (!lista || !lista->isLista()) return aCarteiras;
    for (const Valor& w : lista->lista()) {
        if (!w.isMapa()) continue;
        const Valor* ativo = w.mapa().find("active");
        const std::string nome = textoDe(w.mapa().find("name"));
        if (ativo && ativo->logico() && !nome.empty()) aCarteiras.push_back(nome);
    }
    return aCarteiras;
}

Mapa PROCESSACOMPRA(QVIPHttp& oHttp, const std::string& cId, double nValor, const std::string& cCarteira) {
    const std::string corpo = corpoPedido(cId, nValor, cCarteira);
    for (;;) {
        poeAutorizacao(oHttp, estado().cAcesso);
        oHttp.addHeader({"Content-Type", "application/json"});
        const bool ok = oHttp.post("/order", corpo);
        std::string erro = erroDaRequisicao(oHttp, ok, true);
        if (erro.empty()) {
            Valor v = QV_JSON_DECODE(oHttp.getResponse().getData());
            if (v.isMapa() && !textoDe(v.mapa().find("order_id")).empty()) {
                Mapa pedido = v.mapa();
                pedido.set("order_ref", Valor(cId));
                return pedido;
            }
            erro = comunicacao(oHttp);
        }
        if (!perguntaTentarNovamente(erro, "Falha ao processar compra na Shipay")) return {};
    }
}

std::string MENSAGEMERRO(const QVIPHttp& oHttp) {
    const std::string& corpo = oHttp.getResponse().getData();
    if (corpo.find("\"code\"") != std::string::npos) {
        const Valor v = QV_JSON_DECODE(corpo);
        const Valor* codigo = v.isMapa() ? v.mapa().find("code") : nullptr;
        if (codigo) {
            const std::string c = textoDe(codigo);
            if (c != "200") return "Erro " + c + " - " + textoDe(v.mapa().find("message"));
        }
    }
    return comunicacao(oHttp);
}

std::string caminhoPedido(QVIP& oHttp, const std::string& cIdPedido) {
    return "/order/" + oHttp.encodeString(cIdPedido);
}

double segundosDoDia(const DataHora& d) {
    return d.hora * 3600.0 + d.minuto * 60.0 + d.segundo + d.milissegundo / 1000.0;
}

double decorrido(double inicio, double agora) { return agora < inicio ? agora + kSegundosDia - inicio : agora - inicio; }

double decorridoDesde(double inicio) { return decorrido(inicio, segundosDoDia(relogio::agora())); }

std::string textoDe(const Valor* v) {
    if (!v) return "";
    if (v->isTexto()) return v->texto();
    if (v->isNumero()) {
        const double n = v->numero();
        if (!std::isfinite(n)) return "";
        char buf[64];
        const auto r = n == std::floor(n) && std::fabs(n) < 1e15 ? std::to_chars(buf, buf + sizeof buf, static_cast<long long>(n))
                                                                  : std::to_chars(buf, buf + sizeof buf, n);
        return std::string(buf, r.ptr);
    }
    return "";
}

bool numeroDe(const Valor* v, double& n) {
    if (!v) return false;
    if (v->isNumero()) {
        n = v->numero();
        return std::isfinite(n);
    }
    if (!v->isTexto()) return false;
    const std::string s = Trim(v->texto());
    double x = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), x);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(x)) return false;
    n = x;
    return true;
}

TraceShipay::TraceShipay() : fd_(HANDLEARQUIVOLOG("HTTP_Shipay")) {}
TraceShipay::~TraceShipay() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<QVIPHttp> novoHttp(int nTrace) {
    auto http = std::make_unique<QVIPHttp>(URL_SHIPAY());
    if (nTrace > 0) http->setHandleFileDebug(nTrace);
    return http;
}

namespace detail {
void reinicia() { estado() = AutenticacaoShipay{}; }
}  // namespace detail

}  // namespace kel::shipay
