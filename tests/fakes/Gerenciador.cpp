/*
 * Serves stored JSON objects over HTTP, but only to requests that pass a fixed chain of checks in
 * atende(): path, method, Basic credentials, content type, body keys and finally a hash over the
 * body values. Tests fill the maps and switch on delays, failures or raw replies through setters,
 * which share mutex_ with the handler. Each refused request is logged with its status and reason,
 * so a test can tell why a call failed. objetoJson() builds the objects that the maps hold.
 */
#include "fakes/Gerenciador.h"

#include <cJSON.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "src/common/Texto.h"

namespace kel::fakes {

namespace {

std::string escapaJson(const std::string& utf8) {
    std::string r;
    for (unsigned char c : utf8) {
        switch (c) {
            case '"': r += "\\\""; break;
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '\t': r += "\\t"; break;
            default:
                if (c < 0x20) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\u%04x", c);
                    r += b;
                } else {
                    r += static_cast<char>(c);
                }
        }
    }
    return r;
}

// Gives 64 lower-case hex digits, two for each of the 32 digest bytes; the comparison in atende()
// is case-sensitive.
std::string sha256Hex(const std::string& s) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(s.data(), s.size(), d, &n, EVP_sha256(), nullptr);
    std::string r;
    char b[3];
    for (unsigned int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", d[i]);
        r += b;
    }
    return r;
}

std::string base64(const std::string& s) {
    // Four characters for each started group of three bytes, plus one for the terminator that
    // EVP_EncodeBlock writes. Five bytes need 4 * 2 + 1 = 9, and the resize then cuts the text to
    // the 8 reported.
    std::string r(4 * ((s.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                  reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    r.resize(static_cast<std::size_t>(n));
    return r;
}

struct Rota {
    const char* caminho;
    std::vector<const char*> chaves;  // body keys before "key", in order
};

const Rota kRotas[] = {
    {"/dadosScopeESitef", {"cnpj"}},
    {"/obterPDV", {"codigoCliente"}},
    {"/ativoPDV", {"codigoCliente", "pdv"}},
    {"/imagemCliente", {"cnpj"}},
};

constexpr const char* kBase = "/gerenciador/api/gerenciador";

}  // namespace

std::string objetoJson(const std::vector<Membro>& membros) {
    std::string t = "{";
    for (const auto& m : membros) {
        // A length above 1 means that a member already follows the brace, so a comma is due.
        if (t.size() > 1) t += ',';
        // Appended piece by piece: GCC 12 at -O3 warns wrongly on "literal" + string.
        t += '"';
        t += escapaJson(cp1252ParaUtf8(m.nome));
        t += "\":";
        // A raw value goes in without quotes, escaping or conversion, which allows numbers and
        // nested objects; the caller must pass valid JSON.
        if (m.cru) {
            t += m.valor;
        } else {
            t += '"';
            t += escapaJson(cp1252ParaUtf8(m.valor));
            t += '"';
        }
    }
    return t + "}";
}

Gerenciador::Gerenciador() : Gerenciador(Opcoes{}) {}

Gerenciador::Gerenciador(Opcoes opcoes)
    : opcoes_(std::move(opcoes)), srv_(ServidorHttp::Opcoes{.tls = opcoes_.tls}) {
    srv_.rota("*", ".*", [this](const httplib::Request& rq, httplib::Response& rs) { atende(rq, rs); });
}

Gerenciador::~Gerenciador() {
    // Set before para(), so that a handler in its delay loop leaves at the next 10 ms step.
    parando_ = true;
    srv_.para();
}

// The text enters the key hash exactly as given, so it must have the slashes that dataChave()
// uses. An empty text goes back to the current day.
void Gerenciador::data(std::string aaaammdd) {
    std::lock_guard l(mutex_);
    data_ = std::move(aaaammdd);
}

void Gerenciador::cliente(const std::string& cnpj, std::string objeto) {
    std::lock_guard l(mutex_);
    clientes_[cnpj] = std::move(objeto);
}

void Gerenciador::imagem(const std::string& cnpj, std::string objeto) {
    std::lock_guard l(mutex_);
    imagens_[cnpj] = std::move(objeto);
}

void Gerenciador::pdvs(const std::string& codigoCliente, std::string lista) {
    std::lock_guard l(mutex_);
    pdvs_[codigoCliente] = std::move(lista);
}

void Gerenciador::pdvAtivo(const std::string& codigoCliente, const std::string& pdv, std::string objeto) {
    std::lock_guard l(mutex_);
    ativos_[{codigoCliente, pdv}] = std::move(objeto);
}

void Gerenciador::esquece() {
    std::lock_guard l(mutex_);
    clientes_.clear();
    imagens_.clear();
    pdvs_.clear();
    ativos_.clear();
}

void Gerenciador::falha(int status, std::string corpo) {
    // Status 0 means no forced failure. A failure set here takes precedence over respostaCrua().
    std::lock_guard l(mutex_);
    statusFalha_ = status;
    corpoFalha_ = std::move(corpo);
}

void Gerenciador::respostaCrua(std::string corpo) {
    std::lock_guard l(mutex_);
    cru_ = true;
    corpoCru_ = std::move(corpo);
}

void Gerenciador::demora(int ms) {
    std::lock_guard l(mutex_);
    demoraMs_ = ms;
}

// Ends failure, raw reply and delay but keeps the stored objects, the date and the refusals;
// esquece() is the one that empties the objects.
void Gerenciador::normal() {
    std::lock_guard l(mutex_);
    statusFalha_ = 0;
    cru_ = false;
    demoraMs_ = 0;
}

std::vector<Gerenciador::Recusa> Gerenciador::recusas() const {
    std::lock_guard l(mutex_);
    return recusas_;
}

// Reads data_ without locking, so the caller must hold mutex_, as atende() does. Without a set
// date it uses the local day, zero-padded: 7 March ends in "/03/07".
std::string Gerenciador::dataChave() const {
    if (!data_.empty()) return data_;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[40];
    std::snprintf(b, sizeof b, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return b;
}

void Gerenciador::recusa(httplib::Response& rs, const std::string& caminho, int status, std::string motivo) {
    // Runs with mutex_ already held by atende(). The reason is moved into the log, so the reply
    // below has to read it back from there.
    recusas_.push_back({caminho, status, std::move(motivo)});
    rs.status = status;
    rs.set_content("{\"erro\":\"" + escapaJson(recusas_.back().motivo) + "\"}", "application/json");
}

void Gerenciador::atende(const httplib::Request& rq, httplib::Response& rs) {
    int demora = 0;
    {
        std::lock_guard l(mutex_);
        demora = demoraMs_;
    }
    // Sleeps without the lock, so setters and recusas() are not blocked meanwhile. The steps are
    // whole: a delay of 25 takes three of them, about 30 ms.
    for (int feito = 0; feito < demora && !parando_; feito += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::lock_guard l(mutex_);
    const std::string base = kBase;
    const Rota* rota = nullptr;
    // The prefix is checked first, then the rest must equal a route exactly, so a trailing slash
    // gives 404.
    if (rq.path.rfind(base, 0) == 0)
        for (const auto& r : kRotas)
            if (rq.path.substr(base.size()) == r.caminho) rota = &r;
    if (!rota) return recusa(rs, rq.path, 404, "caminho desconhecido");
    if (rq.method != "POST") return recusa(rs, rq.path, 405, "metodo " + rq.method);
    const std::string esperado = "Basic " + base64(opcoes_.login + ":" + opcoes_.senha);
    if (rq.get_header_value("Authorization") != esperado) {
        rs.set_header("WWW-Authenticate", "Basic realm=\"gerenciador\"");
        return recusa(rs, rq.path, 401, "credenciais");
    }
    if (rq.get_header_value("Content-Type") != "application/json")
        return recusa(rs, rq.path, 400, "Content-Type " + rq.get_header_value("Content-Type"));

    // The body: an object with exactly the path's keys and "key", in that order, all strings.
    cJSON* corpo = cJSON_Parse(rq.body.c_str());
    std::vector<std::string> nomes, valores;
    // For invalid JSON the parser returns null, which cJSON_IsObject reports as false and
    // cJSON_Delete ignores.
    bool textos = cJSON_IsObject(corpo);
    if (textos)
        for (const cJSON* e = corpo->child; e; e = e->next) {
            if (!cJSON_IsString(e)) textos = false;
            nomes.push_back(e->string ? e->string : "");
            // A value that is not text still adds an empty entry, which keeps names and values
            // aligned.
            valores.push_back(cJSON_IsString(e) ? e->valuestring : "");
        }
    cJSON_Delete(corpo);
    std::vector<std::string> esperadas(rota->chaves.begin(), rota->chaves.end());
    esperadas.push_back("key");
    // Past this check there is at least one value before "key", and two for /ativoPDV, so the
    // indexing below stays in range.
    if (!textos || nomes != esperadas) return recusa(rs, rq.path, 400, "corpo " + rq.body);

    std::string entrada;
    // Joins all values except the last, which is the received hash itself. For /ativoPDV with "15"
    // and "001" the hashed text is 15:001: followed by the date, a colon and the configured key.
    for (std::size_t i = 0; i + 1 < valores.size(); ++i) entrada += valores[i] + ":";
    entrada += dataChave() + ":" + opcoes_.chave;
    if (valores.back() != sha256Hex(entrada)) return recusa(rs, rq.path, 403, "key de " + entrada);

    // Placed after the checks, so a malformed request is still refused and logged while a failure
    // is being forced.
    if (statusFalha_ != 0) {
        rs.status = statusFalha_;
        rs.set_content(corpoFalha_, "application/json");
        return;
    }
    if (cru_) {
        rs.set_content(corpoCru_, "application/json");
        return;
    }
    // An unknown customer gets an empty list with a success status, not an error. Single objects
    // are wrapped in brackets when found, while the lists given to pdvs() must bring their own.
    std::string resposta = "[]";
    const std::string caminho = rota->caminho;
    auto acha = [&](const std::map<std::string, std::string>& m, const std::string& k) {
        auto it = m.find(k);
        if (it != m.end()) resposta = "[" + it->second + "]";
    };
    if (caminho == "/dadosScopeESitef") acha(clientes_, valores[0]);
    if (caminho == "/imagemCliente") acha(imagens_, valores[0]);
    if (caminho == "/obterPDV") {
        auto it = pdvs_.find(valores[0]);
        if (it != pdvs_.end()) resposta = it->second;
    }
    if (caminho == "/ativoPDV") {
        auto it = ativos_.find({valores[0], valores[1]});
        if (it != ativos_.end()) resposta = "[" + it->second + "]";
    }
    rs.set_content(resposta, "application/json");
}

}  // namespace kel::fakes
