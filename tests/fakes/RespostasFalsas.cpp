/*
 * Gives the fake web APIs their JSON reading and writing and a queue of scripted failures for each
 * key, served in the order they were added.
 */
#include "fakes/RespostasFalsas.h"

#include <chrono>
#include <thread>

namespace kel::fakes {

// The returned Json owns the whole tree, so pointers to its members end with it.
Json leJson(const std::string& s) { return Json(cJSON_ParseWithLength(s.data(), s.size()), cJSON_Delete); }

std::string textoJson(const cJSON* o) {
    return o && cJSON_IsString(o) && o->valuestring ? o->valuestring : std::string();
}

std::string escapaAspas(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r;
}

void respondeJson(httplib::Response& rs, int status, const std::string& corpo) {
    rs.status = status;
    rs.set_content(corpo, "application/json");
}

void FalhasInjetadas::poe(const std::string& chave, RespostaCrua r) {
    std::lock_guard<std::mutex> l(mutex_);
    filas_[chave].push_back(std::move(r));
}

bool FalhasInjetadas::responde(const std::string& chave, httplib::Response& rs) {
    RespostaCrua r;
    {
        std::lock_guard<std::mutex> l(mutex_);
        auto it = filas_.find(chave);
        if (it == filas_.end() || it->second.empty()) return false;
        // Copied while locked, because the entry may be popped next.
        r = it->second.front();
        // An entry with `vezes` 2 drops to 1 and stays, then to 0 and goes; one that starts at 0
        // still answers once.
        if (--it->second.front().vezes <= 0) it->second.pop_front();
    }
    // slept outside the lock: the other requests go on meanwhile
    if (r.atrasoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.atrasoMs));
    respondeJson(rs, r.status, r.corpo);
    return true;
}

}  // namespace kel::fakes
