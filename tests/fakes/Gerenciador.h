// The maker's management web service on a loopback ServidorHttp, as strict as the real one.
//
//   kel::fakes::Gerenciador g;                        // login, password and constant of Opcoes
//   g.data("2024/02/04");                             // the date the request keys carry
//   g.cliente("12.345.678/0001-95", fakes::objetoJson({{"fantasia", "Loja"}, fakes::cru("status", "1")}));
//   g.pdvs("77", R"([{"pdv":1},{"pdv":12}])");
//   ... the client talks to g.url() (".../gerenciador/api/gerenciador") ...
//   g.recusas()                                      // what it refused, and why
//
// Every request must be a POST with "Content-Type: application/json", Basic credentials
// equal to the login and password (else 401), a JSON object body holding exactly the keys of
// the path in their order, all strings (else 400), whose "key" is the SHA-256 of the inputs,
// the date and the constant joined by ":" (else 403). Unknown paths get 404, other methods 405.
// Each refusal is journalled. A CNPJ, client code or PDV the service does not know is answered
// 200 with "[]". Answers are compact UTF-8 JSON: one array holding one object (the PDV list
// holds one object a PDV).
//
// Faults for every later request (after the checks above, as a failing server would):
// `falha(status, body)`, `respostaCrua(body)` (200 with those bytes), `demora(ms)` (waits
// that long before answering, in short steps so that the server still stops at once).
//
// Threads: the handlers run on the server's threads; every member is safe to call from the
// test while requests arrive.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/ServidorHttp.h"

namespace kel::fakes {

// One member of a reply object. `valor` is program text (Windows-1252), sent as a JSON
// string in UTF-8; with `cru` it is a JSON token written as it is (1, true, null, ...).
struct Membro {
    std::string nome;
    std::string valor;
    bool cru = false;
};
inline Membro cru(std::string nome, std::string token) { return {std::move(nome), std::move(token), true}; }
// The compact JSON object of the members, in their order.
std::string objetoJson(const std::vector<Membro>& membros);

class Gerenciador {
public:
    struct Opcoes {
        std::string login = "12345678901";
        std::string senha = "Senha#Servico1";
        std::string chave = "k3y0constante17xy";
        bool tls = false;
    };
    struct Recusa {
        std::string caminho;
        int status = 0;
        std::string motivo;
    };

    Gerenciador();
    explicit Gerenciador(Opcoes opcoes);
    ~Gerenciador();
    Gerenciador(const Gerenciador&) = delete;
    Gerenciador& operator=(const Gerenciador&) = delete;

    // Base URL of the service, without a trailing slash.
    std::string url() const { return srv_.url() + "/gerenciador/api/gerenciador"; }
    ServidorHttp& servidor() { return srv_; }
    const Opcoes& opcoes() const { return opcoes_; }

    // "yyyy/mm/dd"; by default the local date when the request arrives.
    void data(std::string aaaammdd);

    // What the service knows. Objects and lists are JSON texts (UTF-8).
    void cliente(const std::string& cnpj, std::string objeto);
    void imagem(const std::string& cnpj, std::string objeto);
    void pdvs(const std::string& codigoCliente, std::string lista);
    void pdvAtivo(const std::string& codigoCliente, const std::string& pdv, std::string objeto);
    // Forgets every shop: all lookups are answered "[]".
    void esquece();

    void falha(int status, std::string corpo = "");
    void respostaCrua(std::string corpo);
    void demora(int ms);
    void normal();

    std::vector<Recusa> recusas() const;
    std::vector<RequisicaoGravada> requisicoes() const { return srv_.requisicoes(); }

private:
    void atende(const httplib::Request& rq, httplib::Response& rs);
    void recusa(httplib::Response& rs, const std::string& caminho, int status, std::string motivo);
    std::string dataChave() const;

    Opcoes opcoes_;
    mutable std::mutex mutex_;
    std::string data_;
    std::map<std::string, std::string> clientes_, imagens_, pdvs_;
    std::map<std::pair<std::string, std::string>, std::string> ativos_;
    int statusFalha_ = 0;
    std::string corpoFalha_;
    bool cru_ = false;
    std::string corpoCru_;
    int demoraMs_ = 0;
    std::vector<Recusa> recusas_;
    std::atomic<bool> parando_{false};
    ServidorHttp srv_;  // last: stopped before the state its handlers use goes away
};

}  // namespace kel::fakes
