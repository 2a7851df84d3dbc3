#include "src/common/Relogio.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace kel::relogio {

namespace {
std::function<DataHora()>& fAgora() {
    static std::function<DataHora()> f;
    return f;
}
std::function<std::int64_t()>& fMono() {
    static std::function<std::int64_t()> f;
    return f;
}
std::function<void(int)>& fEspera() {
    static std::function<void(int)> f;
    return f;
}
std::function<void(int)>& fDorme() {
    static std::function<void(int)> f;
    return f;
}
void sleepReal(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}  // namespace

DataHora agora() {
    if (fAgora()) return fAgora()();
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    DataHora d;
    d.data = Data{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    d.hora = tm.tm_hour;
    d.minuto = tm.tm_min;
    d.segundo = tm.tm_sec;
    d.milissegundo = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return d;
}

std::int64_t msMonotonico() {
    if (fMono()) return fMono()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void espera(int ms) {
    if (fEspera()) return fEspera()(ms);
    sleepReal(ms);
}

void dorme(int ms) {
    if (fDorme()) return fDorme()(ms);
    sleepReal(ms);
}

void setAgora(std::function<DataHora()> f) { fAgora() = std::move(f); }
void setMonotonico(std::function<std::int64_t()> f) { fMono() = std::move(f); }
void setEspera(std::function<void(int)> f) { fEspera() = std::move(f); }

Restaura trocaAgora(std::function<DataHora()> f) { return troca(fAgora(), std::move(f)); }
Restaura trocaMonotonico(std::function<std::int64_t()> f) { return troca(fMono(), std::move(f)); }
Restaura trocaEspera(std::function<void(int)> f) { return troca(fEspera(), std::move(f)); }
Restaura trocaDorme(std::function<void(int)> f) { return troca(fDorme(), std::move(f)); }

}  // namespace kel::relogio
