/*
 * Runs an HTTP or HTTPS server on a loopback port in its own thread, records the requests it gets
 * and hands each to the newest matching route. One mutex guards the routes and the recordings,
 * which the test and the server's threads share. Construction binds the port, starts the thread
 * and waits for the loop; destruction stops and joins it before anything else goes. A second, much
 * smaller server only listens and never accepts.
 */
#include "fakes/ServidorHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace kel::fakes {

namespace {

// The casts matter: std::tolower is undefined for the negative values a plain char can hold.
bool mesmoSemCaixa(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A self-signed certificate for 127.0.0.1 (as CA, so that a client can trust it directly).
struct Certificado {
    X509* x509 = nullptr;
    EVP_PKEY* chave = nullptr;
    // Both free functions accept null, so a half-filled object is released properly when
    // geraCertificado throws.
    ~Certificado() {
        X509_free(x509);
        EVP_PKEY_free(chave);
    }
};

void adicionaExtensao(X509* x, int nid, const char* valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is given as issuer and as subject, because it signs itself.
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (!ext) throw std::runtime_error("extensão do certificado de teste");
    // X509_add_ext stores a copy, so `ext` is still ours to free.
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
}

void geraCertificado(Certificado& c) {
    c.chave = EVP_EC_gen("P-256");
    c.x509 = X509_new();
    if (!c.chave || !c.x509) throw std::runtime_error("certificado de teste");
    // The field counts from zero: 2 means X.509 version 3, the one that has extensions.
    X509_set_version(c.x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.x509), 1);
    // Valid from an hour ago, so that a small clock difference does not matter, until a day from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(c.x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c.x509), 24 * 3600);
    X509_set_pubkey(c.x509, c.chave);
    X509_NAME* nome = X509_get_subject_name(c.x509);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(c.x509, nome);
    adicionaExtensao(c.x509, NID_basic_constraints, "critical,CA:TRUE");
    // Clients that check the host look for an IP address in this extension, not in the CN.
    adicionaExtensao(c.x509, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers every field set above.
    if (X509_sign(c.x509, c.chave, EVP_sha256()) == 0) throw std::runtime_error("assinatura do certificado de teste");
}

// Writes the certificate alone, without its key, for clients to trust. The caller must delete the
// file.
std::string gravaPem(X509* x) {
    char nome[] = "/tmp/kel-cert-XXXXXX";
    // mkstemp creates the file and replaces the X's in `nome`, which is why it is a writable
    // array.
    const int fd = mkstemp(nome);
    if (fd < 0) throw std::runtime_error("arquivo do certificado de teste");
    FILE* f = fdopen(fd, "w");
    PEM_write_X509(f, x);
    // Closes `fd` too, as the stream took it over.
    fclose(f);
    return nome;
}

}  // namespace

// The first of repeated headers wins. A missing one and an empty one both give ""; temCabecalho
// tells them apart.
std::string RequisicaoGravada::cabecalho(const std::string& nome) const {
    for (const auto& [n, v] : cabecalhos)
        if (mesmoSemCaixa(n, nome)) return v;
    return "";
}

bool RequisicaoGravada::temCabecalho(const std::string& nome) const { return contaCabecalho(nome) > 0; }

std::size_t RequisicaoGravada::contaCabecalho(const std::string& nome) const {
    std::size_t n = 0;
    for (const auto& kv : cabecalhos)
        if (mesmoSemCaixa(kv.first, nome)) ++n;
    return n;
}

// Unlike header names, parameter names are compared with their case.
std::string RequisicaoGravada::parametro(const std::string& nome) const {
    for (const auto& [n, v] : parametros)
        if (n == nome) return v;
    return "";
}

// The pointer is into this record's `partes`: keep the record in a variable, since one taken from
// a temporary would dangle.
const ParteGravada* RequisicaoGravada::parte(const std::string& nome) const {
    for (const auto& p : partes)
        if (p.nome == nome) return &p;
    return nullptr;
}

ServidorHttp::ServidorHttp() : ServidorHttp(Opcoes{}) {}

ServidorHttp::ServidorHttp(Opcoes opcoes) : tls_(opcoes.tls) {
    if (tls_) {
        Certificado c;
        geraCertificado(c);
        certificado_ = gravaPem(c.x509);
        // The server's TLS context takes its own references, so `c` may free its own at the end of
        // the block.
        servidor_ = std::make_unique<httplib::SSLServer>(c.x509, c.chave);
    } else {
        servidor_ = std::make_unique<httplib::Server>();
    }
    // One request a connection: the server closes it after the answer.
    if (opcoes.fechaConexao) servidor_->set_keep_alive_max_count(1);
    // the headers and the body go out as two writes: without this the second waits for the
    // client's delayed acknowledgement, some 40 ms an answer
    servidor_->set_tcp_nodelay(true);
    // All methods lead to atende, which does its own routing, so routes can be added while the
    // server runs.
    auto todos = [this](const httplib::Request& rq, httplib::Response& rs) { atende(rq, rs); };
    servidor_->Get(".*", todos);
    servidor_->Post(".*", todos);
    servidor_->Put(".*", todos);
    servidor_->Patch(".*", todos);
    servidor_->Delete(".*", todos);
    servidor_->Options(".*", todos);
    if (opcoes.porta > 0)
        porta_ = servidor_->bind_to_port("127.0.0.1", opcoes.porta) ? opcoes.porta : -1;
    else
        porta_ = servidor_->bind_to_any_port("127.0.0.1");
    // A fixed port already in use and a failed search for a free one both end here, as -1.
    if (porta_ <= 0) throw std::runtime_error("servidor de teste sem porta");
    // The socket already listens: clients may connect before the thread accepts.
    thread_ = std::thread([this] { servidor_->listen_after_bind(); });
    // stop() does nothing before the loop runs: wait for it, so that para() always ends it.
    for (int i = 0; i < 10000 && !servidor_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!servidor_->is_running()) {
        servidor_->stop();
        // Destroying a thread that is still joinable ends the process, and the throw below
        // destroys thread_.
        thread_.detach();
        throw std::runtime_error("servidor de teste não iniciou");
    }
}

ServidorHttp::~ServidorHttp() {
    para();
    if (!certificado_.empty()) std::remove(certificado_.c_str());
}

std::string ServidorHttp::url() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(porta_);
}

// The pattern is compiled here, so a bad one throws at the call and not on a server thread. The
// handler will run on the server's threads.
ServidorHttp& ServidorHttp::rota(const std::string& metodo, const std::string& padrao, Tratador tratador) {
    std::lock_guard<std::mutex> l(mutex_);
    rotas_.push_back({metodo, std::regex(padrao), std::move(tratador)});
    return *this;
}

// The answer's texts are moved into the handler, which repeats them for every matching request.
ServidorHttp& ServidorHttp::responde(const std::string& metodo, const std::string& padrao, int status,
                                     std::string corpo, std::string tipo) {
    return rota(metodo, padrao,
                [status, corpo = std::move(corpo), tipo = std::move(tipo)](const httplib::Request&,
                                                                           httplib::Response& rs) {
                    rs.status = status;
                    rs.set_content(corpo, tipo.c_str());
                });
}

void ServidorHttp::atende(const httplib::Request& rq, httplib::Response& rs) {
    RequisicaoGravada g;
    g.metodo = rq.method;
    g.alvo = rq.target;
    g.caminho = rq.path;
    g.versao = rq.version;
    for (const auto& kv : rq.headers) g.cabecalhos.emplace_back(kv.first, kv.second);
    for (const auto& kv : rq.params) g.parametros.emplace_back(kv.first, kv.second);
    g.corpo = rq.body;
    for (const auto& kv : rq.files)
        g.partes.push_back({kv.second.name, kv.second.filename, kv.second.content_type, kv.second.content});

    // The handler is copied out and called without the lock, so it may use requisicoes() or rota()
    // itself, and a slow one does not block other requests.
    Tratador tratador;
    {
        std::lock_guard<std::mutex> l(mutex_);
        // Recorded before it is answered, so total() already counts a request whose handler is
        // still running. `g` is empty afterwards; the code below uses `rq`.
        gravadas_.push_back(std::move(g));
        // Newest first, so a test can override an earlier route. The pattern must match the whole
        // path, which carries no query.
        for (auto it = rotas_.rbegin(); it != rotas_.rend(); ++it)
            if ((it->metodo == "*" || it->metodo == rq.method) && std::regex_match(rq.path, it->padrao)) {
                tratador = it->tratador;
                break;
            }
    }
    if (tratador) {
        tratador(rq, rs);
    } else {
        rs.status = 404;
        rs.set_content("nenhuma rota", "text/plain");
    }
}

std::vector<RequisicaoGravada> ServidorHttp::requisicoes() const {
    std::lock_guard<std::mutex> l(mutex_);
    return gravadas_;
}

// Without requests it returns an empty record, not an error.
RequisicaoGravada ServidorHttp::ultima() const {
    std::lock_guard<std::mutex> l(mutex_);
    return gravadas_.empty() ? RequisicaoGravada{} : gravadas_.back();
}

std::size_t ServidorHttp::total() const {
    std::lock_guard<std::mutex> l(mutex_);
    return gravadas_.size();
}

void ServidorHttp::limpaRequisicoes() {
    std::lock_guard<std::mutex> l(mutex_);
    gravadas_.clear();
}

// Can be called again, as the destructor does after a test's own call: a joined thread is no
// longer joinable. Do not call it from a handler, which the join would wait for.
void ServidorHttp::para() {
    if (!servidor_) return;
    servidor_->stop();
    if (thread_.joinable()) thread_.join();
}

// The kernel completes connections up to the backlog though nothing accepts them, so a client
// connects, sends its request and waits for an answer that never comes.
ServidorMudo::ServidorMudo() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one; getsockname below reads back which.
    a.sin_port = 0;
    socklen_t n = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("servidor mudo sem porta");
    porta_ = ntohs(a.sin_port);
}

ServidorMudo::~ServidorMudo() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kel::fakes
