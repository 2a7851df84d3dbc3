// The ConnectyPay service as a loopback stand-in, as strict as the real one: it takes only
// POST <base>WSTransationPOS with "Content-Type: application/json" and the compact body
// {"action":"DEBCRED","request":"<standard Base64>"}, whose Base64 must decode to a compact
// JSON object of exactly the 14 string members of a sale record, in their order. Anything
// else is refused with 400 and journalled with the reason. Accepted postings are journalled
// with their decoded members (Windows-1252 bytes, as the program sends them).
//
//   kel::fakes::ConnectyPayFake cp;                 // up, answering 200
//   instalacao::define("ConnectyPayUrl", cp.base()); // "http://127.0.0.1:PORT/rest/"
//   cp.respondeStatus(500); cp.demora(3000); cp.derruba(); cp.levanta();
//   cp.recebidos()[0].valor("Tipotrans"), cp.recusas(), cp.tentativas()
//
// Thread: the server answers on its own threads; every method may be called from the test
// while requests arrive. A slow answer is cut short when the stand-in goes down or away.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fakes/ServidorHttp.h"

namespace kel::fakes {

// The members of a sale record, in their order.
const std::vector<std::string>& camposVendaConnectyPay();

struct VendaRecebida {
    std::vector<std::pair<std::string, std::string>> campos;  // in the order received
    std::string json;                                          // the decoded record as sent
    int status = 0;                                            // what the stand-in answered
    std::string valor(const std::string& nome) const;          // "" when absent
    std::vector<std::string> nomes() const;
};

class ConnectyPayFake {
public:
    ConnectyPayFake();
    ~ConnectyPayFake();
    ConnectyPayFake(const ConnectyPayFake&) = delete;
    ConnectyPayFake& operator=(const ConnectyPayFake&) = delete;

    // The base URL, ending in "/rest/", on the same port up or down.
    std::string base() const;
    int porta() const { return porta_; }

    // Later well-formed postings are answered with this status (200 at first).
    void respondeStatus(int status);
    // Later answers wait this long first (0: at once).
    void demora(int ms);
    // Runs on the server's thread for each request, before it is answered (what the
    // program's files hold at that moment, for example).
    void aoReceber(std::function<void()> f);
    // Stops listening: connections are refused until levanta().
    void derruba();
    void levanta();

    std::vector<VendaRecebida> recebidos() const;
    std::vector<std::string> recusas() const;
    // Every request that reached it, well-formed or not.
    std::size_t tentativas() const;

private:
    void sobe(int porta);
    void atende(const httplib::Request& rq, httplib::Response& rs);

    std::unique_ptr<ServidorHttp> servidor_;
    int porta_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable acorda_;
    bool parando_ = false;
    int status_ = 200;
    int demoraMs_ = 0;
    std::function<void()> aoReceber_;
    std::size_t tentativas_ = 0;
    std::vector<VendaRecebida> recebidos_;
    std::vector<std::string> recusas_;
};

}  // namespace kel::fakes
