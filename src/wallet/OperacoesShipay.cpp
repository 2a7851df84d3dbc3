#include "src/wallet/OperacoesShipay.h"

#include <memory>
#include <optional>
#include <vector>

#include "jsonparser/JsonParser.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "src/common/Relogio.h"
#include "src/common/Texto.h"
#include "src/common/Util.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "src/wallet/ClienteShipay.h"
#include "src/wallet/TransacaoShipay.h"

namespace kel::shipay {

namespace {

const char* const kTitulo = "Transação Shipay";
const char* const kTextoEspera = "Estorno ainda em processamento, aguarde...";
const char* const kTagShipoff = "shipoff1";  // "status+idshipay"

// The answer of the last request when it succeeded and is a JSON object.
std::optional<Mapa> objetoDaResposta(QVIPHttp& oHttp, bool lOk) {
    if (!lOk || !oHttp.getResponse().isSuccess()) return std::nullopt;
    const Valor v = QV_JSON_DECODE(oHttp.getResponse().getData());
    if (!v.isMapa()) return std::nullopt;
    return v.mapa();
}

std::string statusDe(const Mapa& m) { return textoDe(m.find("status")); }

// One GET of the order on the caller's object.
std::optional<Mapa> consultaPedido(QVIPHttp& oHttp, const std::string& cIdPedido) {
    oHttp.addHeader({"authorization", autenticacao().cAcesso});
    const bool ok = oHttp.get(caminhoPedido(oHttp, cIdPedido));
    return objetoDaResposta(oHttp, ok);
}

}  // namespace

Mapa OBTEMCOMPRACANCELADA(const std::string& cIdPedido, int nTrace) {
    std::optional<TraceShipay> proprio;
    if (nTrace <= 0) nTrace = proprio.emplace().handle();
    std::unique_ptr<QVIPHttp> http = novoHttp(nTrace);
    Mapa resposta;
    for (int falhas = 0;; ++falhas) {
        if (falhas > 0 && falhas % detail::kTentativasConsulta == 0 &&
            !MSGYESNO("Falha ao obter pagamento! Tentar novamente?", kTitulo))
            break;
        // a pause before each new try, so that a Shipay that fails is not hammered
        if (falhas > 0) relogio::espera(detail::kPausaConsultaMs);
        if (auto m = consultaPedido(*http, cIdPedido)) {
            resposta = std::move(*m);
            break;
        }
    }
    http->end();
    return resposta;
}

bool AGUARDAREEMBOLSODACOMPRA(AvisoCarteira& oAviso, const std::string& cIdPedido, Mapa& hResposta) {
    TraceShipay trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    bool reembolsado = false;
    int contador = detail::kContagemReembolso, rodadas = 0;
    for (;;) {
        oAviso.mostraTexto(std::string(kTextoEspera) + " (" + std::to_string(contador) + " segundos)");
        relogio::espera(1000);
        // a fetch that fails counts as "not yet": the next second tries again
        if (auto m = consultaPedido(*http, cIdPedido); m && statusDe(*m) == "refunded") {
            hResposta = std::move(*m);
            reembolsado = true;
            break;
        }
        if (--contador > 0) continue;
        contador = detail::kContagemReembolso;
        if (++rodadas % detail::kRodadasAntesDePerguntar == 0 &&
            !MSGYESNO("Estorno ainda em processamento! Deseja continuar aguardando?",
                      std::string(kTitulo) + ": " + cIdPedido))
            break;
    }
    http->end();
    return reembolsado;
}

bool PROCESSACANCELAMENTOSHIPAY(RetornoTransacao& hRetorno, const std::string& cIdPedido) {
    if (!AUTENTICACAOOK()) return false;
    TraceShipay trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    const std::string caminho = caminhoPedido(*http, cIdPedido);
    bool resultado = false;
    for (;;) {
        http->addHeader({"authorization", autenticacao().cAcesso});
        const bool ok = http->delete_(caminho);
        const std::optional<Mapa> resposta = objetoDaResposta(*http, ok);
        const std::string status = resposta ? statusDe(*resposta) : "";
        if (status == "refunded") {
            Mapa pedido = OBTEMCOMPRACANCELADA(cIdPedido, trace.handle());
            if (pedido.empty()) {
                // the money went back all the same: the refund stands, with what is known of it
                GRAVALOG("ESTORNO SHIPAY SEM OS DADOS DO PEDIDO", "Id Shipay..: " + cIdPedido);
                pedido = *resposta;
                if (textoDe(pedido.find("order_id")).empty()) pedido.set("order_id", Valor(cIdPedido));
            }
            MONTAHASHRETORNO(pedido, hRetorno);
            resultado = true;
            break;
        }
        if (status == "refund_pending") {
            Mapa pedido;
            std::unique_ptr<AvisoCarteira> aviso =
                abreAvisoCarteira(std::string(kTitulo) + ": " + cIdPedido, kTextoEspera);
            resultado = AGUARDAREEMBOLSODACOMPRA(*aviso, cIdPedido, pedido);
            aviso.reset();
            if (resultado) {
                MONTAHASHRETORNO(pedido, hRetorno);
            } else {
                // Shipay may still finish it: the order id lets support follow it up
                GRAVALOG("ESTORNO SHIPAY AINDA EM PROCESSAMENTO", "Id Shipay..: " + cIdPedido);
            }
            break;
        }
        if (!MSGYESNO("Falha ao estornar pagamento! Tentar novamente?", kTitulo)) break;
    }
    http->end();
    return resultado;
}

void PROCESSAREIMPRESSAOSHIPAY(RetornoTransacao& hRetorno, const std::string& cIdPedido) {
    if (!AUTENTICACAOOK()) return;
    TraceShipay trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    for (;;) {
        if (auto m = consultaPedido(*http, cIdPedido); m && m->find("status")) {
            MONTAHASHRETORNO(*m, hRetorno);
            break;
        }
        if (!MSGYESNO("Falha ao obter pagamento! Tentar novamente?", kTitulo)) break;
    }
    http->end();
}

namespace {
// An answer about the order itself (unknown, not cancellable), not about the service or the
// login: the next order is worth sending.
bool recusaDoPedido(long codigo) {
    return codigo == 400 || codigo == 404 || codigo == 409 || codigo == 410 || codigo == 422;
}
}  // namespace

void VERIFICASEHATRANSACOESSHIPAYACANCELAR() {
    if (!config::flagNaoN("SHIPAY", "Habilitado", "N")) return;
    static bool emCurso = false;
    if (emCurso) return;
    emCurso = true;
    struct Fim {
        ~Fim() { emCurso = false; }
    } fim;

    dbf::Tabela* t = dbf::areas().area("SHIPOFF");
    if (!t) return;
    struct Pendente {
        std::uint32_t registro;
        std::string id;
    };
    // The pending rows first, in tag order: settling one moves it within the tag, so the
    // walk does not depend on it.
    std::vector<Pendente> pendentes;
    const dbf::Tabela::Posicao antes = t->posicao();
    try {
        if (!t->setOrdem(kTagShipoff)) return;
        for (t->busca(kShipoffPendente); !t->eof() && t->texto("STATUS") == kShipoffPendente; t->pula(1))
            pendentes.push_back({t->recno(), RTrim(t->texto("IDSHIPAY"))});
    } catch (const dbf::Erro& e) {
        GRAVALOG("CANCELAMENTOS OFF-LINE SHIPAY", std::string("Falha ao ler a fila: ") + e.what());
        return;
    }
    if (pendentes.empty()) {
        t->restaura(antes);
        return;
    }

    TraceShipay trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    for (const Pendente& p : pendentes) {
        http->addHeader({"authorization", autenticacao().cAcesso});
        const bool ok = http->delete_(caminhoPedido(*http, p.id));
        const long codigo = http->getResponse().getCode();
        if (ok && !http->getResponse().isSuccess() && recusaDoPedido(codigo)) {
            // Shipay refused this order itself: it stays pending, and the rows behind it are
            // still sent, so that one order cannot hold back every other cancellation.
            GRAVALOG("CANCELAMENTOS OFF-LINE SHIPAY",
                     "Id Shipay..: " + p.id + " - recusado pela Shipay (HTTP " + std::to_string(codigo) + ")");
            continue;
        }
        if (!ok || !http->getResponse().isSuccess()) break;  // the rest waits for the next tick
        const Valor v = QV_JSON_DECODE(http->getResponse().getData());
        const std::string status = v.isMapa() ? statusDe(v.mapa()) : "";
        if (status != "cancelled" && status != "refunded") continue;
        try {
            t->vaiPara(p.registro);
            if (!t->trava()) continue;  // another holder has it: the next tick settles it
            if (t->texto("STATUS") == kShipoffPendente && RTrim(t->texto("IDSHIPAY")) == p.id) {
                t->poeTexto("STATUS", kShipoffResolvido);
                t->confirma();
            }
            t->destrava();
        } catch (const dbf::Erro& e) {
            GRAVALOG("CANCELAMENTOS OFF-LINE SHIPAY", "Id Shipay..: " + p.id + " - " + e.what());
            try {
                t->destrava();
            } catch (...) {
            }
        }
    }
    http->end();
    try {
        t->restaura(antes);
    } catch (const dbf::Erro&) {
    }
}

}  // namespace kel::shipay
