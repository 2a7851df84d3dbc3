/*
 * Judges each posted sale and keeps the verdict for the test to read. The catch-all route leads to
 * atende(), where examina() peels the request layer by layer, from method and path through
 * envelope and Base64 to the JSON members, and stops at the first reason to refuse. The outcome is
 * then journalled under mutex_, which also guards the settings that tests change while requests
 * arrive. derruba() and levanta() drop and rebuild the server on the port obtained at
 * construction, so the base URL stays valid.
 */
#include "fakes/ConnectyPayFake.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <regex>

namespace kel::fakes {

namespace {

constexpr const char* kCaminho = "/rest/WSTransationPOS";

// Standard Base64 only: the alphabet, padding at the end, a length that is a multiple of 4,
// no line breaks. False for anything else.
bool base64Estrito(const std::string& s, std::string& saida) {
    static const std::string alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (s.empty() || s.size() % 4 != 0) return false;
    // Counts the '=' at the end: "QQ==" gives 4 - 1 - 1 = 2. For a text of only '=' the search
    // returns npos and the unsigned arithmetic wraps to the full length, so "====" gives 4 and is
    // refused. An '=' further in fails the alphabet lookup below.
    const std::size_t pad = s.size() - s.find_last_not_of('=') - 1;
    if (pad > 2) return false;
    saida.clear();
    unsigned v = 0;
    int bits = 0;
    for (std::size_t i = 0; i < s.size() - pad; ++i) {
        const std::size_t p = alfabeto.find(s[i]);
        if (p == std::string::npos) return false;
        v = (v << 6) | static_cast<unsigned>(p);
        bits += 6;
        // Each character adds 6 bits, and a byte is taken as soon as 8 are there. For "QQ==", 16
        // and 16 make 1040 in 12 bits; shifted right by 4 that is 65, "A", and the 4 bits left
        // over are dropped. Old bits running off the top of v do no harm, as only the low ones are
        // read.
        if (bits >= 8) {
            bits -= 8;
            saida += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return true;
}

// No white space outside strings.
bool compacto(const std::string& s) {
    bool emTexto = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (emTexto) {
            // Skips the escaped character, so that \" inside a string is not taken for its end.
            if (c == '\\')
                ++i;
            else if (c == '"')
                emTexto = false;
        } else if (c == '"') {
            emTexto = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            return false;
        }
    }
    return true;
}

// The shape the service takes for the members it checks; "" when the value is fine.
std::string valorInvalido(const std::string& nome, const std::string& v) {
    // regex_match needs the whole text to fit: "12.50" passes as an amount while "12.5" does not,
    // and "0" passes as a number while "007" does not. Members not named below are accepted with
    // any text.
    static const std::regex valor(R"([0-9]+\.[0-9]{2})"), digitos("(0|[1-9][0-9]*)"), versao("[0-9]{6}");
    static const std::vector<std::string> tipos = {"CREDITO A VISTA", "CREDITO PARCELADO", "DEBITO A VISTA",
                                                   "DEBITO PARCELADO", "ESTORNO"};
    if (nome == "Version" && !std::regex_match(v, versao)) return "Version fora do formato";
    if (nome == "Valorpgto" && !std::regex_match(v, valor)) return "Valorpgto fora do formato: " + v;
    if (nome == "Respag" && v != "APROVADO") return "Respag inesperado: " + v;
    if (nome == "Tipotrans" && std::find(tipos.begin(), tipos.end(), v) == tipos.end())
        return "Tipotrans desconhecido: " + v;
    if (nome == "Nsuaut" && !std::regex_match(v, digitos)) return "Nsuaut fora do formato: " + v;
    if (nome == "Codsitef" && v != "295999") return "Codsitef inesperado: " + v;
    if (nome == "Coditerm" && v.size() > 6) return "Coditerm longo demais: " + v;
    return "";
}

// The reason to refuse the request, or "" with `venda` filled.
std::string examina(const httplib::Request& rq, VendaRecebida& venda) {
    if (rq.method != "POST") return "método " + rq.method;
    // The target includes a query string, so a path followed by "?" and parameters is refused too.
    if (rq.target != kCaminho) return "caminho " + rq.target;
    std::size_t tipos = 0;
    for (const auto& kv : rq.headers) {
        std::string n = kv.first;
        // Header names are compared in lower case, as HTTP ignores their case. The value must
        // match exactly, so an added charset is refused.
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (n == "content-type") {
            ++tipos;
            if (kv.second != "application/json") return "Content-Type " + kv.second;
        }
    }
    if (tipos != 1) return "Content-Type ausente ou repetido";

    static const std::string abre = R"({"action":"DEBCRED","request":")", fecha = R"("})";
    const std::string& c = rq.body;
    // The length test comes first, so that the two fixed ends cannot overlap and the substr length
    // below cannot wrap. An extra member in the envelope would end up in the Base64 part and fail
    // there on its quotes.
    if (c.size() < abre.size() + fecha.size() || c.compare(0, abre.size(), abre) != 0 ||
        c.compare(c.size() - fecha.size(), fecha.size(), fecha) != 0)
        return "envelope fora do formato: " + c;
    const std::string b64 = c.substr(abre.size(), c.size() - abre.size() - fecha.size());
    if (!base64Estrito(b64, venda.json)) return "request não é Base64 padrão: " + b64;
    if (!compacto(venda.json)) return "registro com brancos: " + venda.json;

    cJSON* raiz = cJSON_ParseWithLength(venda.json.data(), venda.json.size());
    if (!raiz) return "registro não é JSON: " + venda.json;
    // From here errors are collected instead of returned, so the tree is freed on every path. The
    // member texts are copied into campos before that.
    std::string erro;
    if (!cJSON_IsObject(raiz)) erro = "registro não é objeto";
    for (cJSON* m = raiz->child; erro.empty() && m; m = m->next) {
        if (!cJSON_IsString(m)) erro = std::string("membro não texto: ") + m->string;
        else venda.campos.emplace_back(m->string, m->valuestring);
    }
    cJSON_Delete(raiz);
    if (!erro.empty()) return erro;
    // Comparing the whole lists catches a missing, extra, repeated or misplaced member at once.
    if (venda.nomes() != camposVendaConnectyPay()) return "membros fora da ordem ou faltando: " + venda.json;
    for (const auto& [n, v] : venda.campos)
        if (std::string e = valorInvalido(n, v); !e.empty()) return e;
    return "";
}

}  // namespace

const std::vector<std::string>& camposVendaConnectyPay() {
    static const std::vector<std::string> c = {"Estabelecimento", "Version", "Nrserpos", "Valorpgto", "Respag",
                                               "Bincartao",       "Tipotrans", "Nsuaut",  "Codaut",    "Nomeinst",
                                               "Bandeira",        "Qtdparc", "Codsitef", "Coditerm"};
    return c;
}

std::string VendaRecebida::valor(const std::string& nome) const {
    for (const auto& [n, v] : campos)
        if (n == nome) return v;
    return "";
}

std::vector<std::string> VendaRecebida::nomes() const {
    std::vector<std::string> r;
    for (const auto& kv : campos) r.push_back(kv.first);
    return r;
}

ConnectyPayFake::ConnectyPayFake() {
    // Port 0 lets the system choose a free port. The number is kept because later starts must use
    // the same one.
    sobe(0);
    porta_ = servidor_->porta();
}

ConnectyPayFake::~ConnectyPayFake() { derruba(); }

std::string ConnectyPayFake::base() const { return "http://127.0.0.1:" + std::to_string(porta_) + "/rest/"; }

void ConnectyPayFake::sobe(int porta) {
    {
        std::lock_guard<std::mutex> l(mutex_);
        // Cleared before the new server exists; left set by derruba(), it would cut short the
        // first delays after levanta().
        parando_ = false;
    }
    ServidorHttp::Opcoes o;
    o.porta = porta;
    servidor_ = std::make_unique<ServidorHttp>(o);
    servidor_->rota("*", ".*", [this](const httplib::Request& rq, httplib::Response& rs) { atende(rq, rs); });
}

void ConnectyPayFake::derruba() {
    if (!servidor_) return;
    {
        std::lock_guard<std::mutex> l(mutex_);
        // The flag is set under the mutex and the waiters are woken before para(), so that a
        // handler held in a delay sees it and can finish. A second call finds no server and
        // returns, which lets the destructor run after an explicit derruba().
        parando_ = true;
    }
    acorda_.notify_all();
    servidor_->para();
    servidor_.reset();
}

void ConnectyPayFake::levanta() {
    if (!servidor_) sobe(porta_);
}

void ConnectyPayFake::respondeStatus(int status) {
    std::lock_guard<std::mutex> l(mutex_);
    status_ = status;
}

void ConnectyPayFake::demora(int ms) {
    std::lock_guard<std::mutex> l(mutex_);
    demoraMs_ = ms;
}

std::vector<VendaRecebida> ConnectyPayFake::recebidos() const {
    std::lock_guard<std::mutex> l(mutex_);
    return recebidos_;
}

std::vector<std::string> ConnectyPayFake::recusas() const {
    std::lock_guard<std::mutex> l(mutex_);
    return recusas_;
}

std::size_t ConnectyPayFake::tentativas() const {
    std::lock_guard<std::mutex> l(mutex_);
    return tentativas_;
}

void ConnectyPayFake::aoReceber(std::function<void()> f) {
    std::lock_guard<std::mutex> l(mutex_);
    aoReceber_ = std::move(f);
}

void ConnectyPayFake::atende(const httplib::Request& rq, httplib::Response& rs) {
    VendaRecebida venda;
    const std::string recusa = examina(rq, venda);
    std::function<void()> f;
    {
        std::lock_guard<std::mutex> l(mutex_);
        f = aoReceber_;
    }
    // Called on a copy with the mutex released, so the callback may use the public methods;
    // std::mutex cannot be locked twice by one thread.
    if (f) f();
    std::unique_lock<std::mutex> l(mutex_);
    // Counted before the delay, so a test can see that a request has arrived while its answer is
    // still held back.
    ++tentativas_;
    if (demoraMs_ > 0)
        acorda_.wait_for(l, std::chrono::milliseconds(demoraMs_), [this] { return parando_; });
    if (!recusa.empty()) {
        recusas_.push_back(recusa);
        rs.status = 400;
        rs.set_content("recusado: " + recusa, "text/plain");
        return;
    }
    // Read after the delay, so a status set meanwhile applies to this answer. Well-formed postings
    // are journalled here even when the status is an error such as 500.
    venda.status = status_;
    recebidos_.push_back(venda);
    rs.status = status_;
    // The program never reads the reply; a body it could mistake for success if it did.
    rs.set_content(R"({"status":"OK"})", "application/json");
}

}  // namespace kel::fakes
