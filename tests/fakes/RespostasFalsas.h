// What the loopback stand-ins of web APIs (ShipayFalso.h, ItauFalso.h) share: the raw answers
// a test scripts, the queue of injected failures, and the JSON plumbing of their handlers.
// FalhasInjetadas is guarded on its own (tests add while the server's threads take); the
// free functions hold no state.
#pragma once

#include <cjson/cJSON.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fakes/ServidorHttp.h"

namespace kel::fakes {

struct RespostaCrua {
    int status = 500;
    std::string corpo;
    int atrasoMs = 0;  // waits this long before answering (keep it under a few seconds)
    int vezes = 1;     // falha(): for this many requests
};

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The parsed body (null when it is not JSON).
Json leJson(const std::string& s);
// The text of a JSON string ("" for anything else).
std::string textoJson(const cJSON* o);
// `s` with its quotes and backslashes escaped, to stand inside a JSON string.
std::string escapaAspas(const std::string& s);
void respondeJson(httplib::Response& rs, int status, const std::string& corpo);

// Failures injected by the test: the next `vezes` requests under a key (method and path or
// kind, as the stand-in names them) get the raw answer in place of the stand-in's own.
class FalhasInjetadas {
public:
    void poe(const std::string& chave, RespostaCrua r);
    // True when a failure waited under `chave`: `rs` holds it, after its delay.
    bool responde(const std::string& chave, httplib::Response& rs);

private:
    std::mutex mutex_;
    std::map<std::string, std::deque<RespostaCrua>> filas_;
};

}  // namespace kel::fakes
