// A loopback stand-in for the Shipay API, on ServidorHttp, as strict as the real service
// is for what this POS sends. The base URL ends in "/" and the client's paths begin with
// "/", so every route is matched with its leading "//" ("//pdvauth", "//order/<id>").
//
//   kel::fakes::ShipayFalso shipay;                  // started; shipay.base() = "http://127.0.0.1:PORT/"
//   shipay.carteiras({{"pix", true}, {"picpay", false}});
//   shipay.consultas({Consulta::estado("pending"), Consulta::estado("approved")});
//   shipay.falha("GET", "//wallets", {500, R"({"code":500,"message":"Internal"})"});
//   ... the code under test talks to it ...
//   shipay.pedido("ord-1")->estado, shipay.requisicoes(), shipay.recusas()
//
// What it checks, refusing (and journalling in recusas()) what the service would refuse:
// - the login: Content-Type application/json and a JSON object whose access_key, secret_key
//   and client_id equal the configured keys (else 401 {"code":401,"message":"Unauthorized"});
// - the renewal: "authorization: Bearer <refresh token>" of the last token answer and an
//   empty body; a renewal or a new login revokes the earlier tokens;
// - every other request: "authorization: Bearer <access token>" of the last token answer;
// - a new order: Content-Type application/json; a JSON object with exactly the keys
//   order_ref (text), wallet (an active wallet), total (a number written with two
//   decimals, above 0) and items (one object: item_title "Pagamento", unit_price equal to
//   total, quantity 1), in this order (else 400 with code and message);
// - an order query or cancel: a known order id (else 404) and no body (else 400: a GET or
//   DELETE carrying the body of an earlier request).
// Orders are "pending" until the script of queries moves them; a cancel turns a pending
// order "cancelled", a paid one "refunded" (or "refund_pending" when asked), answers
// "refund_pending" again for a refund still being processed, and refuses one that is
// already cancelled, refunded or expired (400). A refund being processed ends ("refunded")
// at the query that reembolsoApos() names, or when the script of queries says so; a
// refunded order keeps its paid amount.
// derruba() takes the service off the network (connections refused) and levanta() brings it
// back on the same port with everything it knew; requisicoes() keeps what came before.
//
// Scripted answers:
// - consultas(): each query of an order takes the next step (a new state, then the order's
//   answer; or a raw answer: status, body, delay); once used up the order answers its state.
// - falha(): the next `vezes` requests of that method and path answer the given raw
//   answer instead (refused, slow, broken JSON, 500, ...), the checks above skipped.
// Handlers run on the server's threads; every member is guarded.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/RespostasFalsas.h"
#include "fakes/ServidorHttp.h"

namespace kel::fakes {

struct Consulta {
    std::optional<std::string> estado;  // the order's new state before it answers
    std::optional<RespostaCrua> crua;   // or this answer instead of the order's
    bool pagoParcial = false;           // "approved" with paid_amount below total_order

    static Consulta de(std::string e) {
        Consulta c;
        c.estado = std::move(e);
        return c;
    }
    static Consulta parcial() {
        Consulta c = de("approved");
        c.pagoParcial = true;
        return c;
    }
    static Consulta resposta(int status, std::string corpo, int atrasoMs = 0) {
        Consulta c;
        c.crua = RespostaCrua{status, std::move(corpo), atrasoMs, 1};
        return c;
    }
};

struct PedidoFalso {
    std::string id, ref, carteira, estado = "pending";
    double total = 0, pago = 0;
    std::string corpo;  // the body that created it, as it arrived
    int consultasEmReembolso = 0;  // queries since the refund began processing
};

class ShipayFalso {
public:
    ShipayFalso();
    ~ShipayFalso();  // stops the server before the state its handlers use goes

    // "http://127.0.0.1:PORT/".
    std::string base() const { return url_ + "/"; }
    ServidorHttp& servidor() { return *srv_; }
    void derruba();
    void levanta();

    void chaves(std::string acesso, std::string segredo, std::string cliente);
    void carteiras(std::vector<std::pair<std::string, bool>> c);
    void vidaTokens(int acesso, int renovacao);
    void consultas(std::vector<Consulta> passos);
    void falha(const std::string& metodo, const std::string& caminho, RespostaCrua r);
    // A cancel of a paid order answers "refund_pending" (the order stays so).
    void reembolsoPendente(bool v);
    // A refund being processed ends at its n-th query after the cancel (0: never by itself).
    void reembolsoApos(int n);
    // The qr_code of new orders ("data:image/png;base64," + the picture's Base64 text).
    void qrCode(std::string dataUri);
    // The tokens of the last answer stop being accepted (as an expiry would).
    void revogaTokens();
    // The id of the next new order (default "ord-N").
    void proximoIdPedido(std::string id);
    // An order the service already knows (as if a sale had made it), in that state; a paid
    // one ("approved", "refunded", "refund_pending") has its total paid.
    void poePedido(const std::string& id, const std::string& estado, double total, const std::string& ref = "",
                   const std::string& carteira = "pix");

    // The PNG every new order carries by default, and its data URI.
    static const std::string& png();
    static std::string dataUriPng();

    std::string tokenAcesso() const;
    std::string tokenRenovacao() const;
    std::optional<PedidoFalso> pedido(const std::string& id) const;
    std::vector<PedidoFalso> pedidos() const;
    std::vector<RequisicaoGravada> requisicoes() const;
    // The requests of a method and path ("GET", "//wallets"); a path ending in "*" is a prefix.
    std::vector<RequisicaoGravada> requisicoes(const std::string& metodo, const std::string& caminho) const;
    std::vector<std::string> recusas() const;

private:
    using Rq = httplib::Request;
    using Rs = httplib::Response;
    void atende(const std::string& metodo, const std::string& caminho, const Rq& rq, Rs& rs);
    bool autorizado(const Rq& rq, const std::string& esperado, Rs& rs, const std::string& onde);
    void recusa(Rs& rs, int status, const std::string& mensagem, const std::string& onde);
    void tokens(Rs& rs);
    void login(const Rq& rq, Rs& rs);
    void renova(const Rq& rq, Rs& rs);
    void listaCarteiras(const Rq& rq, Rs& rs);
    void novoPedido(const Rq& rq, Rs& rs);
    void consulta(const std::string& id, const Rq& rq, Rs& rs);
    void cancela(const std::string& id, const Rq& rq, Rs& rs);
    std::string corpoPedido(const PedidoFalso& p) const;
    bool semCorpo(const Rq& rq, Rs& rs, const std::string& onde);
    void rotas();

    std::unique_ptr<ServidorHttp> srv_;
    std::string url_;
    std::vector<RequisicaoGravada> anteriores_;  // received before the last derruba()
    mutable std::mutex mutex_;
    std::string acesso_ = "ak-loja+1'", segredo_ = "sk+segredo'/=", cliente_ = "cli-001";
    std::vector<std::pair<std::string, bool>> carteiras_ = {{"pix", true}};
    int vidaAcesso_ = 3600, vidaRenovacao_ = 7200;
    int emitidos_ = 0;
    std::string tokenAcesso_, tokenRenovacao_;
    std::deque<Consulta> consultas_;
    FalhasInjetadas falhas_;
    bool reembolsoPendente_ = false;
    int reembolsoApos_ = 0;
    std::string qrCode_;
    std::string proximoId_;
    std::vector<PedidoFalso> pedidos_;
    std::vector<std::string> recusas_;
};

}  // namespace kel::fakes
