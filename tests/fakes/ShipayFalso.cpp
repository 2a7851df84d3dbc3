/*
 * Keeps a small payment service in memory and answers HTTP requests from it. A request enters
 * through the routes into atende, which first offers it to the injected failures, then takes
 * mutex_ and hands it to one handler for login, renewal, wallets or orders. Handlers check the
 * bearer token against the last pair issued, then read or change pedidos_, and refusals also go to
 * recusas_. Orders, tokens and scripted steps live in this object rather than in the HTTP server,
 * so derruba and levanta can replace the server without losing them. A client has to log in before
 * its other requests are accepted.
 */
#include "fakes/ShipayFalso.h"

#include <cjson/cJSON.h>
#include <openssl/evp.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>

namespace kel::fakes {

namespace {

std::string base64(const std::string& bytes) {
    // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock also
    // writes a closing NUL, hence the extra byte: 4 input bytes need 8 + 1 = 9. The returned
    // length leaves the NUL out, so the resize below drops it.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Writes an amount with exactly two decimals, so 12.5 becomes "12.50" and 0 becomes "0.00".
std::string numero(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

}  // namespace

ShipayFalso::ShipayFalso() : srv_(std::make_unique<ServidorHttp>()) {
    qrCode_ = dataUriPng();
    // The address is kept apart from the server because base() and levanta() need it while srv_ is
    // null.
    url_ = srv_->url();
    rotas();
}

ShipayFalso::~ShipayFalso() {
    // Handlers capture this and use the members below, so the server has to stop before those
    // members are destroyed. srv_ is null here when derruba() came last.
    if (srv_) srv_->para();
}

void ShipayFalso::derruba() {
    if (!srv_) return;
    // The recordings belong to the server object, so they are copied out before reset() destroys
    // it. A null srv_ means the service is down, which makes a second call do nothing.
    auto r = srv_->requisicoes();
    anteriores_.insert(anteriores_.end(), r.begin(), r.end());
    srv_->para();
    srv_.reset();
}

void ShipayFalso::levanta() {
    if (srv_) return;
    ServidorHttp::Opcoes o;
    o.porta = std::stoi(url_.substr(url_.rfind(':') + 1));
    srv_ = std::make_unique<ServidorHttp>(o);
    // The new server starts with no routes, so they are registered again.
    rotas();
}

std::vector<RequisicaoGravada> ShipayFalso::requisicoes() const {
    // Requests from before the last derruba() go first, which keeps the whole list in order of
    // arrival. While the service is down they are the whole result.
    std::vector<RequisicaoGravada> r = anteriores_;
    if (srv_) {
        auto agora = srv_->requisicoes();
        r.insert(r.end(), agora.begin(), agora.end());
    }
    return r;
}

void ShipayFalso::rotas() {
    auto rota = [this](const char* metodo, const char* padrao) {
        const std::string m = metodo;
        // The handler runs long after this lambda has returned, so it holds its own copy of the
        // method name.
        srv_->rota(m, padrao, [this, m](const Rq& rq, Rs& rs) { atende(m, rq.path, rq, rs); });
    };
    rota("POST", "//pdvauth");
    rota("POST", "//refresh-token");
    rota("GET", "//wallets");
    rota("POST", "//order");
    // The pattern must match the whole path and wants at least one character after the slash, so
    // atende never gets an empty order id. It does not overlap with "//order".
    rota("GET", "//order/.+");
    rota("DELETE", "//order/.+");
}

const std::string& ShipayFalso::png() {
    // a 21 x 21 grey picture
    static const std::string p = [] {
        const unsigned char b[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
            0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x15, 0x08, 0x00, 0x00, 0x00, 0x00, 0x8C, 0x7C, 0xFA, 0x4A, 0x00,
            0x00, 0x00, 0x18, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0xF8, 0xFF, 0x1F, 0x1B, 0xC2, 0x21,
            0x86, 0x05, 0x30, 0x8C, 0x9A, 0x30, 0x68, 0x4C, 0x00, 0x00, 0xFC, 0x75, 0x55, 0xB9, 0xC4, 0x40, 0x60,
            0x19, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        // The picture contains zero bytes, so the length is passed explicitly; a string built from
        // the pointer alone would stop at the first one.
        return std::string(reinterpret_cast<const char*>(b), sizeof b);
    }();
    return p;
}

std::string ShipayFalso::dataUriPng() { return "data:image/png;base64," + base64(png()); }

void ShipayFalso::chaves(std::string acesso, std::string segredo, std::string cliente) {
    std::lock_guard<std::mutex> l(mutex_);
    acesso_ = std::move(acesso);
    segredo_ = std::move(segredo);
    cliente_ = std::move(cliente);
}
void ShipayFalso::carteiras(std::vector<std::pair<std::string, bool>> c) {
    std::lock_guard<std::mutex> l(mutex_);
    carteiras_ = std::move(c);
}
// These lifetimes are only reported in the token answer. No clock is checked against them; a test
// ends a token's life with revogaTokens().
void ShipayFalso::vidaTokens(int acesso, int renovacao) {
    std::lock_guard<std::mutex> l(mutex_);
    vidaAcesso_ = acesso;
    vidaRenovacao_ = renovacao;
}
void ShipayFalso::consultas(std::vector<Consulta> passos) {
    std::lock_guard<std::mutex> l(mutex_);
    // Replaces the steps still waiting instead of adding to them. The queue is shared by all
    // orders, so a query of one order uses up a step that another might have taken.
    consultas_.assign(passos.begin(), passos.end());
}
void ShipayFalso::falha(const std::string& metodo, const std::string& caminho, RespostaCrua r) {
    falhas_.poe(metodo + " " + caminho, std::move(r));
}
void ShipayFalso::reembolsoPendente(bool v) {
    std::lock_guard<std::mutex> l(mutex_);
    reembolsoPendente_ = v;
}
void ShipayFalso::reembolsoApos(int n) {
    std::lock_guard<std::mutex> l(mutex_);
    reembolsoApos_ = n;
}
void ShipayFalso::qrCode(std::string dataUri) {
    std::lock_guard<std::mutex> l(mutex_);
    qrCode_ = std::move(dataUri);
}
void ShipayFalso::revogaTokens() {
    std::lock_guard<std::mutex> l(mutex_);
    // autorizado refuses when the expected token is empty, so clearing both shuts out access and
    // renewal alike until a new login.
    tokenAcesso_.clear();
    tokenRenovacao_.clear();
}
void ShipayFalso::proximoIdPedido(std::string id) {
    std::lock_guard<std::mutex> l(mutex_);
    proximoId_ = std::move(id);
}
void ShipayFalso::poePedido(const std::string& id, const std::string& estado, double total, const std::string& ref,
                            const std::string& carteira) {
    std::lock_guard<std::mutex> l(mutex_);
    PedidoFalso p;
    p.id = id;
    p.ref = ref;
    p.carteira = carteira;
    p.estado = estado;
    p.total = total;
    // The conditional applies to the whole chain of comparisons: a total of 10 in state "approved"
    // is stored as 10 paid, in state "expired" as 0.
    p.pago = estado == "approved" || estado == "refunded" || estado == "refund_pending" ? total : 0;
    pedidos_.push_back(p);
}
std::string ShipayFalso::tokenAcesso() const {
    std::lock_guard<std::mutex> l(mutex_);
    return tokenAcesso_;
}
std::string ShipayFalso::tokenRenovacao() const {
    std::lock_guard<std::mutex> l(mutex_);
    return tokenRenovacao_;
}
// Returns a copy taken under the lock, so later requests do not change what the caller holds.
std::optional<PedidoFalso> ShipayFalso::pedido(const std::string& id) const {
    std::lock_guard<std::mutex> l(mutex_);
    for (const auto& p : pedidos_)
        if (p.id == id) return p;
    return std::nullopt;
}
std::vector<PedidoFalso> ShipayFalso::pedidos() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pedidos_;
}
std::vector<std::string> ShipayFalso::recusas() const {
    std::lock_guard<std::mutex> l(mutex_);
    return recusas_;
}

std::vector<RequisicaoGravada> ShipayFalso::requisicoes(const std::string& metodo, const std::string& caminho) const {
    std::vector<RequisicaoGravada> r;
    const bool prefixo = !caminho.empty() && caminho.back() == '*';
    const std::string c = prefixo ? caminho.substr(0, caminho.size() - 1) : caminho;
    for (auto& q : requisicoes())
        if (q.metodo == metodo && (prefixo ? q.caminho.rfind(c, 0) == 0 : q.caminho == c)) r.push_back(q);
    return r;
}

void ShipayFalso::atende(const std::string& metodo, const std::string& caminho, const Rq& rq, Rs& rs) {
    // Order paths are folded into one key, so an injected failure applies whatever the id. This
    // comes before the lock, so time spent in it does not hold up handlers that need mutex_.
    if (falhas_.responde(metodo + " " + (caminho.rfind("//order/", 0) == 0 ? "//order/*" : caminho), rs)) return;
    // Held until the handler returns. The private handlers and helpers rely on it and must not
    // call the public members that lock mutex_, since a std::mutex cannot be locked twice by one
    // thread.
    std::lock_guard<std::mutex> l(mutex_);
    if (caminho == "//pdvauth") return login(rq, rs);
    if (caminho == "//refresh-token") return renova(rq, rs);
    if (caminho == "//wallets") return listaCarteiras(rq, rs);
    if (caminho == "//order") return novoPedido(rq, rs);
    // 8 is the length of "//order/", so "//order/ord-1" leaves "ord-1". Only the GET and DELETE
    // routes get this far.
    const std::string id = caminho.substr(8);
    if (metodo == "GET") return consulta(id, rq, rs);
    cancela(id, rq, rs);
}

void ShipayFalso::recusa(Rs& rs, int status, const std::string& mensagem, const std::string& onde) {
    // The journal entry names the step that refused, for instance "login: Unauthorized", while the
    // client sees only the code and the message.
    recusas_.push_back(onde + ": " + mensagem);
    respondeJson(rs, status, "{\"code\":" + std::to_string(status) + ",\"message\":\"" + escapaAspas(mensagem) + "\"}");
}

bool ShipayFalso::autorizado(const Rq& rq, const std::string& esperado, Rs& rs, const std::string& onde) {
    // the header name as this client sends it; the service does not mind the case
    if (esperado.empty() || rq.get_header_value("authorization") != "Bearer " + esperado) {
        recusa(rs, 401, "Unauthorized", onde);
        return false;
    }
    return true;
}

void ShipayFalso::tokens(Rs& rs) {
    // The counter never goes back, so each answer carries new tokens: a login gives "acc-1" and
    // "ref-1", the following renewal "acc-2" and "ref-2". Overwriting the stored pair is what
    // revokes the earlier one.
    ++emitidos_;
    tokenAcesso_ = "acc-" + std::to_string(emitidos_);
    tokenRenovacao_ = "ref-" + std::to_string(emitidos_);
    respondeJson(rs, 200,
         "{\"access_token\":\"" + tokenAcesso_ + "\",\"refresh_token\":\"" + tokenRenovacao_ +
             "\",\"access_token_expires_in\":" + std::to_string(vidaAcesso_) +
             ",\"refresh_token_expires_in\":" + std::to_string(vidaRenovacao_) + "}");
}

void ShipayFalso::login(const Rq& rq, Rs& rs) {
    // The comparison is exact, so a value with a charset parameter is refused too.
    if (rq.get_header_value("Content-Type") != "application/json") return recusa(rs, 415, "Unsupported Media Type", "login");
    Json j = leJson(rq.body);
    if (!j || !cJSON_IsObject(j.get())) return recusa(rs, 400, "Invalid JSON", "login");
    if (textoJson(cJSON_GetObjectItemCaseSensitive(j.get(), "access_key")) != acesso_ ||
        textoJson(cJSON_GetObjectItemCaseSensitive(j.get(), "secret_key")) != segredo_ ||
        textoJson(cJSON_GetObjectItemCaseSensitive(j.get(), "client_id")) != cliente_)
        return recusa(rs, 401, "Unauthorized", "login");
    tokens(rs);
}

void ShipayFalso::renova(const Rq& rq, Rs& rs) {
    // This is the one request that expects the refresh token; an access token gets 401 here.
    if (!autorizado(rq, tokenRenovacao_, rs, "refresh-token")) return;
    if (!rq.body.empty()) return recusa(rs, 400, "Unexpected body", "refresh-token");
    tokens(rs);
}

void ShipayFalso::listaCarteiras(const Rq& rq, Rs& rs) {
    if (!autorizado(rq, tokenAcesso_, rs, "wallets")) return;
    std::string c = "{\"wallets\":[";
    // Inactive wallets are listed as well, marked false; novoPedido is where they are refused. No
    // wallets at all gives an empty array.
    for (std::size_t i = 0; i < carteiras_.size(); ++i)
        c += std::string(i ? "," : "") + "{\"name\":\"" + escapaAspas(carteiras_[i].first) + "\",\"active\":" +
             (carteiras_[i].second ? "true" : "false") + ",\"logo\":\"\"}";
    respondeJson(rs, 200, c + "]}");
}

void ShipayFalso::novoPedido(const Rq& rq, Rs& rs) {
    if (!autorizado(rq, tokenAcesso_, rs, "order")) return;
    if (rq.get_header_value("Content-Type") != "application/json") return recusa(rs, 415, "Unsupported Media Type", "order");
    Json j = leJson(rq.body);
    if (!j || !cJSON_IsObject(j.get())) return recusa(rs, 400, "Invalid JSON", "order");
    std::vector<std::string> chaves;
    // Walking the members in the order they were written lets one comparison catch a missing,
    // extra, repeated or misplaced key.
    for (const cJSON* c = j->child; c; c = c->next) chaves.push_back(c->string ? c->string : "");
    if (chaves != std::vector<std::string>{"order_ref", "wallet", "total", "items"})
        return recusa(rs, 400, "Invalid order fields", "order");
    const cJSON* ref = cJSON_GetObjectItemCaseSensitive(j.get(), "order_ref");
    const cJSON* carteira = cJSON_GetObjectItemCaseSensitive(j.get(), "wallet");
    const cJSON* total = cJSON_GetObjectItemCaseSensitive(j.get(), "total");
    const cJSON* itens = cJSON_GetObjectItemCaseSensitive(j.get(), "items");
    if (!cJSON_IsString(ref) || !cJSON_IsString(carteira) || !cJSON_IsNumber(total) || total->valuedouble <= 0)
        return recusa(rs, 400, "Invalid order values", "order");
    // a number with two decimals, as the service's amounts are written
    if (!std::regex_search(rq.body, std::regex("\"total\"\\s*:\\s*[0-9]+\\.[0-9]{2}\\s*,")))
        return recusa(rs, 400, "Total must have two decimals", "order");
    bool ativa = false;
    for (const auto& [nome, a] : carteiras_) ativa = ativa || (a && nome == textoJson(carteira));
    if (!ativa) return recusa(rs, 400, "Wallet not available", "order");
    // Anything but an array with exactly one element leaves item null, and the three lookups below
    // are then skipped.
    const cJSON* item = cJSON_IsArray(itens) && cJSON_GetArraySize(itens) == 1 ? cJSON_GetArrayItem(itens, 0) : nullptr;
    const cJSON* titulo = item ? cJSON_GetObjectItemCaseSensitive(item, "item_title") : nullptr;
    const cJSON* preco = item ? cJSON_GetObjectItemCaseSensitive(item, "unit_price") : nullptr;
    const cJSON* qtd = item ? cJSON_GetObjectItemCaseSensitive(item, "quantity") : nullptr;
    if (textoJson(titulo) != "Pagamento" || !cJSON_IsNumber(preco) || preco->valuedouble != total->valuedouble ||
        !cJSON_IsNumber(qtd) || qtd->valuedouble != 1)
        return recusa(rs, 400, "Invalid items", "order");

    PedidoFalso p;
    // A chosen id serves one order, because exchange empties it as it is read, and a refused order
    // does not use it up. Otherwise the number counts the orders already stored, including those
    // from poePedido(): after one of them the next is "ord-2".
    p.id = !proximoId_.empty() ? std::exchange(proximoId_, "") : "ord-" + std::to_string(pedidos_.size() + 1);
    p.ref = textoJson(ref);
    p.carteira = textoJson(carteira);
    p.total = total->valuedouble;
    p.corpo = rq.body;
    pedidos_.push_back(p);
    respondeJson(rs, 201,
         "{\"order_id\":\"" + escapaAspas(p.id) + "\",\"qr_code\":\"" + qrCode_ + "\",\"qr_code_text\":\"000201...\"," +
             "\"wallet\":\"" + escapaAspas(p.carteira) + "\",\"status\":\"pending\",\"pix_psp\":\"Banco\"}");
}

std::string ShipayFalso::corpoPedido(const PedidoFalso& p) const {
    return "{\"order_id\":\"" + escapaAspas(p.id) + "\",\"status\":\"" + p.estado + "\",\"paid_amount\":" + numero(p.pago) +
           ",\"total_order\":" + numero(p.total) + ",\"external_id\":\"" + escapaAspas(p.ref) + "\",\"wallet\":\"" +
           escapaAspas(p.carteira) + "\",\"created_at\":\"2024-03-06T14:30:00\"}";
}

bool ShipayFalso::semCorpo(const Rq& rq, Rs& rs, const std::string& onde) {
    // The header is examined as well because the HTTP library leaves a GET's body unread, so
    // rq.body alone would look empty.
    const std::string n = rq.get_header_value("Content-Length");
    if (rq.body.empty() && (n.empty() || n == "0")) return true;
    recusa(rs, 400, "Unexpected body", onde);
    return false;
}

void ShipayFalso::consulta(const std::string& id, const Rq& rq, Rs& rs) {
    if (!autorizado(rq, tokenAcesso_, rs, "order status")) return;
    if (!semCorpo(rq, rs, "order status")) return;
    // The pointer leads into pedidos_ and stays valid because nothing is added to the vector while
    // the lock is held.
    PedidoFalso* p = nullptr;
    for (auto& q : pedidos_)
        if (q.id == id) p = &q;
    if (!p) return recusa(rs, 404, "Order not found", "order status");
    // The counter moves only during a pending refund with a limit set. With a limit of 2 the first
    // query still answers "refund_pending" and the second already answers "refunded". This runs
    // before the script, so a scripted state has the last word.
    if (p->estado == "refund_pending" && reembolsoApos_ > 0 && ++p->consultasEmReembolso >= reembolsoApos_)
        p->estado = "refunded";
    if (!consultas_.empty()) {
        // The step is taken only after the token, body and order id have passed, so refused
        // queries do not use up the script.
        Consulta c = consultas_.front();
        consultas_.pop_front();
        if (c.crua) {
            // The wait happens with mutex_ held, so other handlers and the members that lock it
            // wait as well. A raw answer leaves the order's state as it was.
            if (c.crua->atrasoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.crua->atrasoMs));
            return respondeJson(rs, c.crua->status, c.crua->corpo);
        }
        if (c.estado) {
            p->estado = *c.estado;
            if (p->estado == "approved")
                p->pago = c.pagoParcial ? p->total - 1 : p->total;
            else if (p->estado != "refunded" && p->estado != "refund_pending")
                p->pago = 0;  // a refund keeps what was paid
        }
    }
    respondeJson(rs, 200, corpoPedido(*p));
}

void ShipayFalso::cancela(const std::string& id, const Rq& rq, Rs& rs) {
    if (!autorizado(rq, tokenAcesso_, rs, "order cancel")) return;
    if (!semCorpo(rq, rs, "order cancel")) return;
    PedidoFalso* p = nullptr;
    for (auto& q : pedidos_)
        if (q.id == id) p = &q;
    if (!p) return recusa(rs, 404, "Order not found", "order cancel");
    // A cancel never touches the paid amount, so a refunded order still shows it. An order already
    // in "refund_pending" passes through unchanged and its query count goes on, so repeating the
    // cancel does not delay the end of the refund.
    if (p->estado == "pending") {
        p->estado = "cancelled";
    } else if (p->estado == "approved") {
        p->estado = reembolsoPendente_ ? "refund_pending" : "refunded";
        p->consultasEmReembolso = 0;
    } else if (p->estado != "refund_pending")
        return recusa(rs, 400, "Order cannot be cancelled", "order cancel");
    respondeJson(rs, 200, "{\"order_id\":\"" + escapaAspas(p->id) + "\",\"status\":\"" + p->estado + "\"}");
}

}  // namespace kel::fakes
