#include "src/pdv/MonitoraDiretorio.h"

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/NotificacaoPasta.h"
#include "src/common/Alertas.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"

namespace kel {

namespace {

struct Monitor {
    win::HWND janela;
    std::unique_ptr<win::NotificacaoPasta> notificacao;
    std::thread thread;
    std::atomic<bool> rodando{false};
};

std::mutex& trava() {
    static std::mutex m;
    return m;
}
// Never destroyed: a thread still running at process exit must not meet a dead object.
Monitor*& atual() {
    static Monitor* m = nullptr;
    return m;
}
std::atomic<int>& pausaMs() {
    static std::atomic<int> p{500};
    return p;
}

// Looks for the folder at every pause until it can be watched; false when stopped first.
bool esperaPasta(Monitor* m) {
    auto& n = *m->notificacao;
    while (m->rodando) {
        if (!n.pausa(pausaMs())) return false;
        if (n.rearma()) {
            win::PostMessage(m->janela, WM_MONITORAPASTA, 0, 0);
            return true;
        }
    }
    return false;
}

int MonitoraDiretorioThread(Monitor* m) {
    auto& n = *m->notificacao;
    auto posta = [m](std::intptr_t w) { win::PostMessage(m->janela, WM_MONITORAPASTA, w, 0); };
    if (!n.vigiando() && !esperaPasta(m)) return 1;
    while (m->rodando) {
        auto ev = n.espera();
        if (ev == win::NotificacaoPasta::Evento::Parada) break;
        if (!n.pausa(pausaMs())) break;
        posta(0);
        if (n.rearma()) continue;
        posta(MONITORAPASTA_FALHOU);
        // The folder is gone: look for it at every step, and handle it once it is back.
        if (!esperaPasta(m)) return 1;
    }
    return 1;
}

bool mesmaPasta(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool para(std::unique_lock<std::mutex>&) {
    Monitor* m = atual();
    if (!m) return false;
    m->rodando = false;
    m->notificacao->para();
    if (m->thread.joinable()) m->thread.join();
    delete m;
    atual() = nullptr;
    return true;
}

}  // namespace

bool MONITORARDIRETORIO(win::HWND hWnd, const std::string& cFolder) {
    std::unique_lock<std::mutex> l(trava());
    para(l);
    if (mesmaPasta(cFolder, pastaResposta())) {
        GRAVALOG(cFolder, "PASTA DE REQUISICAO IGUAL A PASTA DE RESPOSTA - PASTA NAO MONITORADA");
        l.unlock();
        MSGALERT("A pasta de requisição é a mesma pasta de resposta!\r\nAs requisições do PDV não serão atendidas.",
                 "Atenção");
        return false;
    }
    auto m = std::make_unique<Monitor>();
    m->janela = std::move(hWnd);
    m->notificacao = std::make_unique<win::NotificacaoPasta>();
    if (!m->notificacao->utilizavel()) return false;
    const bool vigiando = m->notificacao->abre(cFolder);
    // Logged once: until the folder is there no request is answered, and the log says why.
    if (!vigiando)
        GRAVALOG(cFolder, "PASTA DE REQUISICAO INEXISTENTE OU SEM ACESSO - AGUARDANDO A PASTA PARA ATENDER O PDV");
    m->rodando = true;
    Monitor* p = m.get();
    p->thread = std::thread([p] { MonitoraDiretorioThread(p); });
    atual() = m.release();
    return vigiando;
}

bool PararMonitorarDiretorio() {
    std::unique_lock<std::mutex> l(trava());
    return para(l);
}

namespace monitor {
void setPausa(int ms) { pausaMs() = ms; }
// The watcher thread reads the pause: swapped and put back atomically.
Restaura trocaPausa(int ms) {
    const int antes = pausaMs().exchange(ms);
    return Restaura([antes] { pausaMs() = antes; });
}
bool ativo() {
    std::lock_guard<std::mutex> l(trava());
    return atual() != nullptr;
}
}  // namespace monitor

}  // namespace kel
