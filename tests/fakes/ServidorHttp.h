// Loopback HTTP servers for tests, on cpp-httplib. They listen on 127.0.0.1 only, on a port
// the kernel picks, and stand in for the web APIs (Shipay, Itau, ConnectyPay, the management
// service) and for odd peers.
//
// ServidorHttp: a real HTTP/1.1 server on its own threads.
//
//   kel::fakes::ServidorHttp srv;                       // started; srv.url() = "http://127.0.0.1:PORT"
//   srv.rota("POST", "/pdvauth", [](const httplib::Request& rq, httplib::Response& rs) {
//       rs.set_content(R"({"access_token":"t"})", "application/json");
//   });
//   srv.responde("GET", "/wallets", 200, R"({"wallets":[]})");   // a fixed answer
//   ... the code under test talks to srv.url() ...
//   kel::fakes::RequisicaoGravada r = srv.ultima();    // what arrived, in order: requisicoes()
//   r.metodo, r.alvo ("/x?a=1"), r.caminho ("/x"), r.cabecalho("Content-Type"), r.corpo, r.partes
//   srv.para();                                         // or let the destructor stop it
//
// - Routes: method ("GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS", or "*" for any) and a
//   std::regex over the whole decoded path ("/order/.*"). They may be added or replaced at
//   any time, also while requests arrive; the route added last wins. A request that matches
//   no route is recorded and answered 404.
// - Every request is recorded before its handler runs, so a handler may look at
//   `requisicoes()` of earlier requests. Handlers run on the server's threads: guard what
//   they share with the test.
// - Multipart bodies (MIME and form posts) arrive parsed in `partes`; `corpo` is then empty.
// - cpp-httplib reads no body on GET: a GET that carries one shows its Content-Length
//   header but an empty `corpo`, and the unread bytes spoil the connection; use
//   Opcoes::fechaConexao for such tests.
// - Opcoes::porta: listens on that port, so that a stand-in taken down comes back where its
//   clients look for it.
// - Opcoes::tls: HTTPS with a self-signed certificate made for 127.0.0.1 at start;
//   `arquivoCertificado()` is its PEM file, to be trusted explicitly by the client.
// - A handler that must answer slowly should not sleep for long: stopping the server waits
//   for running handlers. To stand for a peer that never answers use ServidorMudo.
//
// ServidorMudo: accepts TCP connections (the kernel completes them) and never reads or
// answers, so clients run into their time limits. `url()` as above.
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kel::fakes {

struct ParteGravada {
    std::string nome;
    std::string arquivo;  // file name of the part, "" when none
    std::string tipo;     // its Content-Type, "" when none
    std::string conteudo;
};

struct RequisicaoGravada {
    std::string metodo;
    std::string alvo;     // request target as sent (path and query; absolute form via a proxy)
    std::string caminho;  // decoded path
    std::string versao;   // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    std::vector<std::pair<std::string, std::string>> parametros;  // query parameters, decoded
    std::string corpo;
    std::vector<ParteGravada> partes;

    // First value of the header (name compared without regard to case); "" when absent.
    std::string cabecalho(const std::string& nome) const;
    bool temCabecalho(const std::string& nome) const;
    std::size_t contaCabecalho(const std::string& nome) const;
    std::string parametro(const std::string& nome) const;
    const ParteGravada* parte(const std::string& nome) const;
};

class ServidorHttp {
public:
    using Tratador = std::function<void(const httplib::Request&, httplib::Response&)>;

    struct Opcoes {
        bool tls = false;
        bool fechaConexao = false;  // one request per connection
        int porta = 0;              // 0: the kernel picks one; else this one (a stand-in back up)
    };

    ServidorHttp();
    explicit ServidorHttp(Opcoes opcoes);
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    int porta() const { return porta_; }
    // "http://127.0.0.1:PORT" ("https://..." with TLS), no trailing slash.
    std::string url() const;
    // PEM file of the self-signed certificate (TLS only).
    const std::string& arquivoCertificado() const { return certificado_; }

    ServidorHttp& rota(const std::string& metodo, const std::string& padrao, Tratador tratador);
    // A fixed answer with this status and body.
    ServidorHttp& responde(const std::string& metodo, const std::string& padrao, int status, std::string corpo,
                           std::string tipo = "application/json");

    std::vector<RequisicaoGravada> requisicoes() const;
    RequisicaoGravada ultima() const;  // an empty record when none arrived
    std::size_t total() const;
    void limpaRequisicoes();

    void para();

private:
    struct Rota {
        std::string metodo;
        std::regex padrao;
        Tratador tratador;
    };
    void atende(const httplib::Request& rq, httplib::Response& rs);

    std::unique_ptr<httplib::Server> servidor_;
    std::thread thread_;
    int porta_ = -1;
    bool tls_ = false;
    std::string certificado_;
    mutable std::mutex mutex_;
    std::vector<Rota> rotas_;
    std::vector<RequisicaoGravada> gravadas_;
};

class ServidorMudo {
public:
    ServidorMudo();
    ~ServidorMudo();
    ServidorMudo(const ServidorMudo&) = delete;
    ServidorMudo& operator=(const ServidorMudo&) = delete;
    int porta() const { return porta_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(porta_); }

private:
    int fd_ = -1;
    int porta_ = -1;
};

}  // namespace kel::fakes
