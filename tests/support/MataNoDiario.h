// Kills a program the moment a simulated library's journal has an event line that begins
// with `evento` and names `nsu` ("nsu=" + nsu, then a blank or the line's end): a crash at
// that very step of a sale, as a power cut would make it. The journal is polled from a
// thread of its own for at most 40 s; the watch ends with the object.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace kel::teste {

class MataNoDiario {
public:
    MataNoDiario(std::string diario, pid_t pid, std::string evento, std::string nsu)
        : diario_(std::move(diario)), pid_(pid), evento_(std::move(evento)), nsu_(std::move(nsu)) {
        t_ = std::thread([this] { vigia(); });
    }
    ~MataNoDiario() {
        para_ = true;
        t_.join();
    }
    MataNoDiario(const MataNoDiario&) = delete;
    MataNoDiario& operator=(const MataNoDiario&) = delete;
    bool matou() const { return matou_; }

private:
    bool nomeiaONsu(const std::string& l) const {
        const std::string chave = "nsu=" + nsu_;
        for (std::size_t i = l.find(chave); i != std::string::npos; i = l.find(chave, i + 1)) {
            const std::size_t fim = i + chave.size();
            if (fim == l.size() || l[fim] == ' ' || l[fim] == '\r') return true;
        }
        return false;
    }
    void vigia() {
        using namespace std::chrono_literals;
        std::size_t lidos = 0;
        std::string resto;
        const auto fim = std::chrono::steady_clock::now() + 40s;
        while (!para_ && std::chrono::steady_clock::now() < fim) {
            std::ifstream f(diario_, std::ios::binary);
            if (f && f.seekg(static_cast<std::streamoff>(lidos))) {
                std::string novo{std::istreambuf_iterator<char>(f), {}};
                lidos += novo.size();
                resto += novo;
                for (std::size_t nl; (nl = resto.find('\n')) != std::string::npos; resto.erase(0, nl + 1)) {
                    const std::string l = resto.substr(0, nl);
                    if (l.rfind(evento_, 0) == 0 && nomeiaONsu(l)) {
                        ::kill(pid_, SIGKILL);
                        matou_ = true;
                        return;
                    }
                }
            }
            std::this_thread::sleep_for(200us);
        }
    }
    std::string diario_;
    pid_t pid_;
    std::string evento_, nsu_;
    std::atomic<bool> para_{false}, matou_{false};
    std::thread t_;
};

}  // namespace kel::teste
