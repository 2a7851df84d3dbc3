/*
 * Plays a PIX bank API from memory: one catch-all route sorts each request by method and path,
 * lets an injected failure answer first, and otherwise passes it to the handler of its kind.
 * Tokens, charges, refund ids and the journal of refusals are shared state under one mutex, which
 * atende holds while a handler runs. The private handlers and helpers therefore expect the lock to
 * be held already and must not call the public members that take it. A client first gets a token,
 * then creates a charge; a refund finds its charge only once a payment has given it an endToEndId.
 */
#include "fakes/ItauFalso.h"

#include <cjson/cJSON.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <thread>

#include "fakes/ShipayFalso.h"

namespace kel::fakes {

namespace {

// The -1 for a character that is no hex digit is what lets decodifica tell a broken escape from a
// value of 0.
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; nullopt for a broken escape. `mais`: "+" is a blank (forms).
std::optional<std::string> decodifica(const std::string& s, bool mais) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // Both digits must lie inside the text: "%4" at the end is refused, not read past the
            // end.
            if (i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) return std::nullopt;
            // "%2B" gives 2 * 16 + 11 = 43, the character "+"; since it comes from an escape it is
            // never turned into a blank.
            r += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else if (mais && s[i] == '+') {
            r += ' ';
        } else {
            r += s[i];
        }
    }
    return r;
}

// A form body as its pairs, in order; nullopt when it is not a form.
std::optional<std::vector<std::pair<std::string, std::string>>> form(const std::string& corpo) {
    std::vector<std::pair<std::string, std::string>> r;
    std::size_t i = 0;
    // The bound is inclusive so that an empty last pair is looked at too: "a=1&" and an empty body
    // both reach a pair without "=" and are refused.
    while (i <= corpo.size()) {
        const std::size_t fim = std::min(corpo.find('&', i), corpo.size());
        const std::string par = corpo.substr(i, fim - i);
        const std::size_t igual = par.find('=');
        if (igual == std::string::npos) return std::nullopt;
        // Decoding comes after the split, so an escaped "&" or "=" inside a value does not divide
        // it.
        auto k = decodifica(par.substr(0, igual), true), v = decodifica(par.substr(igual + 1), true);
        if (!k || !v) return std::nullopt;
        r.emplace_back(*k, *v);
        i = fim + 1;
    }
    return r;
}

// One to ten digits, a point and exactly two decimals: the length limit keeps std::stoll in range.
// "0.00" passes, so callers test for a positive amount themselves.
bool valorPix(const std::string& v) { return std::regex_match(v, std::regex("[0-9]{1,10}\\.[0-9]{2}")); }
// Cuts by position, so the text must already have the form valorPix accepts: "12.34" gives 12 *
// 100 + 34 = 1234. Whole cents keep the refund sums exact.
long long centavos(const std::string& v) { return std::stoll(v.substr(0, v.size() - 3)) * 100 + std::stoll(v.substr(v.size() - 2)); }
// The reverse of centavos for amounts that are not negative: 1205 gives "12.05", the %02 keeping
// the zero.
std::string reais(long long c) {
    char b[32];
    std::snprintf(b, sizeof b, "%lld.%02lld", c / 100, c % 100);
    return b;
}

}  // namespace

ItauFalso::ItauFalso() {
    // Registered in the constructor body, when every member is ready; the server is already
    // running by then and answers 404 without a route.
    srv_.rota("*", ".*", [this](const Rq& rq, Rs& rs) { atende(rq, rs); });
}

// Splits the path into decoded segments and compares them with the known shapes: a GET of
// "/api/pix_recebimentos/v2/cob/abc?x=1" gives {"cob", "api", "abc", ""}. Whatever fits none
// returns an Alvo with an empty tipo, which atende answers with 404.
ItauFalso::Alvo ItauFalso::alvo(const std::string& metodo, const std::string& caminho) {
    Alvo a;
    std::string p = caminho.substr(0, caminho.find('?'));
    std::vector<std::string> seg;
    if (p.empty() || p[0] != '/') return a;
    std::size_t i = 1;
    for (;;) {
        const std::size_t fim = p.find('/', i);
        // Segments are decoded one by one after the split, so "%2F" stays inside an id. A trailing
        // slash leaves an empty last segment and is refused.
        auto s = decodifica(p.substr(i, fim == std::string::npos ? std::string::npos : fim - i), false);
        if (!s || s->empty()) return a;  // "//" or a broken escape
        seg.push_back(*s);
        if (fim == std::string::npos) break;
        i = fim + 1;
    }
    if (seg.empty()) return a;
    // The first segment chooses the environment; with it removed, the indexes below count from the
    // API's own root.
    const std::string amb = seg[0];
    seg.erase(seg.begin());
    // A token asked for under "auth" is filed as "api", because that is the environment autorizado
    // compares on production requests.
    if ((amb == "auth" || amb == "sandbox") && metodo == "POST" && seg == std::vector<std::string>{"api", "oauth", "token"})
        return {"token", amb == "auth" ? "api" : "sandbox", "", ""};
    if (amb != "api" && amb != "sandbox") return a;
    // The size test must come first, as it guards the indexes after it.
    if (seg.size() >= 4 && seg[0] == "pix_recebimentos" && seg[1] == "v2" && seg[2] == "cob") {
        if (seg.size() == 4 && (metodo == "PUT" || metodo == "GET" || metodo == "PATCH")) return {"cob", amb, seg[3], ""};
        if (seg.size() == 5 && seg[4] == "qrcode" && metodo == "GET") return {"qrcode", amb, seg[3], ""};
    }
    // Two ids here: seg[3] is the endToEndId of the payment and seg[5] the id the client chose for
    // the refund.
    if (seg.size() == 6 && seg[0] == "pix_recebimentos" && seg[1] == "v2" && seg[2] == "pix" && seg[4] == "devolucao" &&
        metodo == "PUT")
        return {"devolucao", amb, seg[3], seg[5]};
    return a;
}

// Applies to later token requests; tokens already issued stay valid.
void ItauFalso::credenciais(std::string cliente, std::string segredo) {
    std::lock_guard<std::mutex> l(mutex_);
    cliente_ = std::move(cliente);
    segredo_ = std::move(segredo);
}
void ItauFalso::chavePix(std::string chave) {
    std::lock_guard<std::mutex> l(mutex_);
    chave_ = std::move(chave);
}
// Only the expires_in of later token answers changes. No issue time is kept, so a token is
// accepted until revogaTokens() whatever its stated life.
void ItauFalso::vidaToken(int segundos) {
    std::lock_guard<std::mutex> l(mutex_);
    vida_ = segundos;
}
// Replaces the steps still waiting. There is one script for all charges, so queries of different
// charges draw from the same queue.
void ItauFalso::consultas(std::vector<ConsultaItau> passos) {
    std::lock_guard<std::mutex> l(mutex_);
    consultas_.assign(passos.begin(), passos.end());
}
// The key must be built just as atende builds it, for example "PUT cob". falhas_ has its own lock,
// so mutex_ is not needed.
void ItauFalso::falha(const std::string& metodo, const std::string& tipo, RespostaCrua r) {
    falhas_.poe(metodo + " " + tipo, std::move(r));
}
void ItauFalso::pagaNoCancelamento(bool v) {
    std::lock_guard<std::mutex> l(mutex_);
    pagaNoCancelamento_ = v;
}
// Read when an answer is built, not stored with the refund: switching it also changes how earlier
// refunds appear in later queries.
void ItauFalso::devolucaoEmProcessamento(bool v) {
    std::lock_guard<std::mutex> l(mutex_);
    emProcessamento_ = v;
}
// Charges keep no creation time of their own, so the new text shows in every later answer, also
// for charges that already exist.
void ItauFalso::criacao(std::string c) {
    std::lock_guard<std::mutex> l(mutex_);
    criacao_ = std::move(c);
}
// Skips the checks of novaCobranca, duplicates included. `original` must have the "12.34" form,
// since a refund later passes it to centavos.
void ItauFalso::criaCobranca(const std::string& txid, const std::string& original, bool pagar, const std::string& ambiente) {
    std::lock_guard<std::mutex> l(mutex_);
    CobrancaItau c;
    c.txid = txid;
    c.original = original;
    c.ambiente = ambiente;
    c.chave = chave_;
    cobrancas_.push_back(c);
    // Pays the stored element: push_back made a copy, so changing `c` now would be lost.
    if (pagar) paga(cobrancas_.back());
}
// Requests with an old token get 401 until the client fetches a new one; ultimoToken() still
// returns the last one issued.
void ItauFalso::revogaTokens() {
    std::lock_guard<std::mutex> l(mutex_);
    tokens_.clear();
}
std::string ItauFalso::ultimoToken() const {
    std::lock_guard<std::mutex> l(mutex_);
    return ultimoToken_;
}
// Looks at the txid alone: when both environments hold it, the charge stored first is returned, as
// a copy.
std::optional<CobrancaItau> ItauFalso::cobranca(const std::string& txid) const {
    std::lock_guard<std::mutex> l(mutex_);
    for (const auto& c : cobrancas_)
        if (c.txid == txid) return c;
    return std::nullopt;
}
std::vector<CobrancaItau> ItauFalso::cobrancas() const {
    std::lock_guard<std::mutex> l(mutex_);
    return cobrancas_;
}
std::vector<std::string> ItauFalso::recusas() const {
    std::lock_guard<std::mutex> l(mutex_);
    return recusas_;
}

std::vector<RequisicaoGravada> ItauFalso::requisicoes(const std::string& metodo, const std::string& tipo) const {
    std::vector<RequisicaoGravada> r;
    // Sorts the recorded requests again with alvo, so those answered by an injected failure or
    // refused are included.
    for (auto& q : srv_.requisicoes())
        if (q.metodo == metodo && alvo(q.metodo, q.alvo).tipo == tipo) r.push_back(q);
    return r;
}

void ItauFalso::atende(const Rq& rq, Rs& rs) {
    const Alvo a = alvo(rq.method, rq.target);
    // Comes before the lock, so a delayed failure does not hold up other requests, and before the
    // checks, so it needs no valid token.
    if (falhas_.responde(rq.method + " " + a.tipo, rs)) return;
    std::lock_guard<std::mutex> l(mutex_);
    if (a.tipo.empty()) return recusa(rs, 404, "Recurso não encontrado: " + rq.method + " " + rq.target, "caminho");
    if (a.tipo == "token") return token(rq, a.ambiente, rs);
    // autorizado has already written the 401 when it returns false.
    if (!autorizado(rq, a.ambiente, rs, a.tipo)) return;
    if (a.tipo == "qrcode") return qrCode(a, rs);
    if (a.tipo == "devolucao") return devolve(rq, a, rs);
    // Only "cob" is left here, and alvo gives that kind to PUT, GET and PATCH alone; what falls
    // through to cancela is a PATCH.
    if (rq.method == "PUT") return novaCobranca(rq, a, rs);
    if (rq.method == "GET") return consulta(a, rs);
    cancela(rq, a, rs);
}

void ItauFalso::recusa(Rs& rs, int status, const std::string& detalhe, const std::string& onde) {
    // The journal line is the kind and the detail, such as "cob: Content-Type", for tests to
    // compare with recusas().
    recusas_.push_back(onde + ": " + detalhe);
    respondeJson(rs, status, "{\"type\":\"https://pix.bcb.gov.br/api/v2/error/Erro\",\"title\":\"Erro\",\"status\":" +
                         std::to_string(status) + ",\"detail\":\"" + escapaAspas(detalhe) + "\"}");
}

bool ItauFalso::autorizado(const Rq& rq, const std::string& ambiente, Rs& rs, const std::string& onde) {
    const std::string h = rq.get_header_value("Authorization");
    // rfind at position 0 is a prefix test; substr(7) drops "Bearer " and leaves the token. Any
    // other scheme counts as an unknown token.
    const auto it = h.rfind("Bearer ", 0) == 0 ? tokens_.find(h.substr(7)) : tokens_.end();
    // A repeated header is refused even if its first value is good. The end() test must precede
    // the use of it->second.
    if (rq.get_header_value_count("Authorization") != 1 || it == tokens_.end() || it->second != ambiente) {
        recusa(rs, 401, "Token inválido", onde);
        return false;
    }
    return true;
}

void ItauFalso::token(const Rq& rq, const std::string& ambiente, Rs& rs) {
    // Compared as a whole, so a parameter such as "; charset=utf-8" after the type is refused.
    if (rq.get_header_value("Content-Type") != "application/x-www-form-urlencoded") {
        recusas_.push_back("token: Content-Type");
        return respondeJson(rs, 415, R"({"error":"invalid_request","error_description":"Content-Type"})");
    }
    const auto f = form(rq.body);
    const std::vector<std::pair<std::string, std::string>> esperado = {
        {"grant_type", "client_credentials"}, {"client_id", cliente_}, {"client_secret", segredo_}};
    // The vectors compare pair by pair, so a missing, extra or reordered field fails. A "+" sent
    // unescaped in the secret arrives as a blank and fails too.
    if (!f || *f != esperado) {
        recusas_.push_back("token: invalid_client");
        return respondeJson(rs, 401, R"({"error":"invalid_client","error_description":"Credenciais inválidas"})");
    }
    // The counter makes each token distinct ("tok-1-api", then "tok-2-api"), and earlier ones stay
    // valid beside it.
    ultimoToken_ = "tok-" + std::to_string(++emitidos_) + "-" + ambiente;
    tokens_[ultimoToken_] = ambiente;
    respondeJson(rs, 200,
         "{\"access_token\":\"" + ultimoToken_ + "\",\"token_type\":\"Bearer\",\"expires_in\":" + std::to_string(vida_) +
             ",\"scope\":\"cob.write cob.read pix.write pix.read\"}");
}

// The pointer goes into cobrancas_, so it holds only until a charge is added and while mutex_ is
// held.
CobrancaItau* ItauFalso::acha(const std::string& txid, const std::string& ambiente) {
    for (auto& c : cobrancas_)
        if (c.txid == txid && c.ambiente == ambiente) return &c;
    return nullptr;
}

// State and endToEndId are set together, since the id is what makes the payment visible in answers
// and open to refunds. Calling it again would give the charge a new id.
void ItauFalso::paga(CobrancaItau& c) {
    c.estado = "CONCLUIDA";
    char b[40];
    // The counter is padded to 11 digits, the first payment ending in 00000000001, so no two
    // charges share an id and devolve finds just one.
    std::snprintf(b, sizeof b, "E60701190202403050915%011d", ++pagos_);
    c.endToEnd = b;
}

void ItauFalso::novaCobranca(const Rq& rq, const Alvo& a, Rs& rs) {
    if (!std::regex_match(a.id, std::regex("[a-zA-Z0-9]{26,35}"))) return recusa(rs, 400, "txid inválido: " + a.id, "cob");
    // The same txid may exist once in each environment.
    if (acha(a.id, a.ambiente)) return recusa(rs, 409, "Cobrança já existe", "cob");
    if (rq.get_header_value("Content-Type") != "application/json") return recusa(rs, 415, "Content-Type", "cob");
    Json j = leJson(rq.body);
    if (!j || !cJSON_IsObject(j.get())) return recusa(rs, 400, "JSON inválido", "cob");
    const cJSON* cal = cJSON_GetObjectItemCaseSensitive(j.get(), "calendario");
    const cJSON* exp = cal ? cJSON_GetObjectItemCaseSensitive(cal, "expiracao") : nullptr;
    // Accepts digits as text or a positive number. A missing member is null, for which both cJSON
    // tests are false.
    const bool expOk = (cJSON_IsString(exp) && std::regex_match(textoJson(exp), std::regex("[0-9]+"))) ||
                       (cJSON_IsNumber(exp) && exp->valuedouble > 0);
    if (!expOk) return recusa(rs, 400, "calendario.expiracao inválido", "cob");
    const cJSON* valor = cJSON_GetObjectItemCaseSensitive(j.get(), "valor");
    const cJSON* original = valor ? cJSON_GetObjectItemCaseSensitive(valor, "original") : nullptr;
    // The order matters: centavos may run only on text that valorPix accepted, as std::stoll
    // throws on other input. "0.00" has the form but is 0 cents, hence refused.
    if (!cJSON_IsString(original) || !valorPix(textoJson(original)) || centavos(textoJson(original)) <= 0)
        return recusa(rs, 400, "valor.original inválido", "cob");
    const cJSON* chave = cJSON_GetObjectItemCaseSensitive(j.get(), "chave");
    if (!cJSON_IsString(chave) || textoJson(chave) != chave_) return recusa(rs, 400, "chave inválida", "cob");
    CobrancaItau c;
    c.txid = a.id;
    c.ambiente = a.ambiente;
    c.original = textoJson(original);
    c.chave = textoJson(chave);
    // The body is kept as received, so that a test can inspect what the client sent.
    c.corpo = rq.body;
    cobrancas_.push_back(c);
    respondeJson(rs, 201, corpoCobranca(c));
}

// The "expiracao" answered is always 3600, whatever the client asked for.
std::string ItauFalso::corpoCobranca(const CobrancaItau& c) const {
    std::string r = "{\"calendario\":{\"criacao\":\"" + criacao_ + "\",\"expiracao\":3600},\"txid\":\"" + escapaAspas(c.txid) +
                    "\",\"revisao\":0,\"status\":\"" + c.estado + "\",\"valor\":{\"original\":\"" + c.original +
                    "\"},\"chave\":\"" + escapaAspas(c.chave) + "\",\"location\":\"pix.example/qr/v2/" + escapaAspas(c.txid) + "\"";
    // Depends on the endToEndId and not on the state, so a paid charge that a script moves to
    // another state still shows its payment.
    if (!c.endToEnd.empty()) {
        r += ",\"pix\":[{\"endToEndId\":\"" + c.endToEnd + "\",\"txid\":\"" + escapaAspas(c.txid) + "\",\"valor\":\"" +
             c.original + "\",\"horario\":\"" + criacao_ + "\"";
        if (!c.devolucoes.empty()) {
            // devolucoes and valoresDevolvidos are read with one index: entry i of both describes
            // the same refund.
            r += ",\"devolucoes\":[";
            for (std::size_t i = 0; i < c.devolucoes.size(); ++i)
                r += std::string(i ? "," : "") + "{\"id\":\"" + escapaAspas(c.devolucoes[i]) + "\",\"valor\":\"" +
                     c.valoresDevolvidos[i] + "\",\"status\":\"" + (emProcessamento_ ? "EM_PROCESSAMENTO" : "DEVOLVIDO") +
                     "\"}";
            r += "]";
        }
        r += "}]";
    }
    return r + "}";
}

void ItauFalso::qrCode(const Alvo& a, Rs& rs) {
    if (!acha(a.id, a.ambiente)) return recusa(rs, 404, "Cobrança não encontrada", "qrcode");
    // substr(22) cuts as many characters as "data:image/png;base64," has, since this field carries
    // the picture without a URI prefix.
    respondeJson(rs, 200,
         "{\"emv\":\"00020101021226860014br.gov.bcb.pix\",\"imagem_base64\":\"" + ShipayFalso::dataUriPng().substr(22) +
             "\"}");
}

void ItauFalso::consulta(const Alvo& a, Rs& rs) {
    CobrancaItau* c = acha(a.id, a.ambiente);
    // Returns before the script is touched, so a query of an unknown charge uses up no step.
    if (!c) return recusa(rs, 404, "Cobrança não encontrada", "cob");
    if (!consultas_.empty()) {
        ConsultaItau p = consultas_.front();
        consultas_.pop_front();
        if (p.crua) {
            // atende holds mutex_ during this wait, so other requests and the test's own calls
            // wait as well; a delay given through falha() does not have that effect.
            if (p.crua->atrasoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(p.crua->atrasoMs));
            return respondeJson(rs, p.crua->status, p.crua->corpo);
        }
        // A step naming the current state changes nothing, so a repeated "CONCLUIDA" keeps the
        // endToEndId already given.
        if (p.estado && *p.estado != c->estado) {
            if (*p.estado == "CONCLUIDA")
                paga(*c);
            else
                c->estado = *p.estado;
        }
    }
    respondeJson(rs, 200, corpoCobranca(*c));
}

void ItauFalso::cancela(const Rq& rq, const Alvo& a, Rs& rs) {
    CobrancaItau* c = acha(a.id, a.ambiente);
    if (!c) return recusa(rs, 404, "Cobrança não encontrada", "cob");
    if (rq.get_header_value("Content-Type") != "application/json") return recusa(rs, 415, "Content-Type", "cob");
    Json j = leJson(rq.body);
    // Exactly one member is allowed; textoJson gives "" for a missing or non-text status, which
    // then fails the comparison.
    if (!j || !cJSON_IsObject(j.get()) || cJSON_GetArraySize(j.get()) != 1 ||
        textoJson(cJSON_GetObjectItemCaseSensitive(j.get(), "status")) != "REMOVIDA_PELO_USUARIO_RECEBEDOR")
        return recusa(rs, 400, "Corpo de revisão inválido", "cob");
    // Must run before the state test below: the charge turns "CONCLUIDA", the cancel is refused,
    // and the next query shows it paid.
    if (pagaNoCancelamento_ && c->estado == "ATIVA") paga(*c);
    if (c->estado != "ATIVA") {
        // the bank's answer to a charge it cannot remove; not a fault of the request
        return respondeJson(rs, 400, "{\"status\":400,\"title\":\"Cobrança não encontra-se mais com o status ATIVA\","
                             "\"detail\":\"A cobrança não pode ser removida: " + c->estado + "\"}");
    }
    c->estado = "REMOVIDA_PELO_USUARIO_RECEBEDOR";
    respondeJson(rs, 200, corpoCobranca(*c));
}

void ItauFalso::devolve(const Rq& rq, const Alvo& a, Rs& rs) {
    CobrancaItau* c = nullptr;
    // An unpaid charge has an empty endToEnd, which cannot match because alvo refuses empty
    // segments.
    for (auto& x : cobrancas_)
        if (x.endToEnd == a.id && x.ambiente == a.ambiente) c = &x;
    if (!c) return recusa(rs, 404, "Pix não encontrado", "devolucao");
    if (!std::regex_match(a.id2, std::regex("[a-zA-Z0-9]{1,35}"))) return recusa(rs, 400, "id inválido: " + a.id2, "devolucao");
    // Refund ids are unique over all charges and both environments, not just within one payment.
    for (const auto& id : idsDevolucao_)
        if (id == a.id2) return recusa(rs, 409, "Devolução já existe", "devolucao");
    if (rq.get_header_value("Content-Type") != "application/json") return recusa(rs, 415, "Content-Type", "devolucao");
    Json j = leJson(rq.body);
    const cJSON* valor = j && cJSON_IsObject(j.get()) ? cJSON_GetObjectItemCaseSensitive(j.get(), "valor") : nullptr;
    // When the body is no JSON object `valor` is null and the first test ends the condition, so
    // j.get() is not used.
    if (!cJSON_IsString(valor) || !valorPix(textoJson(valor)) || cJSON_GetArraySize(j.get()) != 1)
        return recusa(rs, 400, "valor inválido", "devolucao");
    long long devolvido = 0;
    for (const auto& v : c->valoresDevolvidos) devolvido += centavos(v);
    const long long pedido = centavos(textoJson(valor));
    // With "10.00" paid and "4.00" refunded, "6.00" makes 600 + 400 = 1000 and passes, while
    // "6.01" makes 1001 and is refused.
    if (pedido <= 0 || pedido + devolvido > centavos(c->original)) return recusa(rs, 400, "valor acima do pago", "devolucao");
    idsDevolucao_.push_back(a.id2);
    c->devolucoes.push_back(a.id2);
    // Stored in normal form: "007.50" becomes 750 cents and then "7.50". The id and the amount
    // must be added together to keep the two lists aligned.
    c->valoresDevolvidos.push_back(reais(pedido));
    respondeJson(rs, 201,
         "{\"id\":\"" + a.id2 + "\",\"rtrId\":\"D6070119020240305\",\"valor\":\"" + reais(pedido) +
             "\",\"horario\":{\"solicitacao\":\"" + criacao_ + "\"},\"status\":\"" +
             (emProcessamento_ ? "EM_PROCESSAMENTO" : "DEVOLVIDO") + "\"}");
}

}  // namespace kel::fakes
