// Status-file latency: the time from the rename of a POS's ATV request into the request
// folder until intpos.sts appears, measured against the real program binary. The watcher
// waits 500 ms after each change by design; what counts is what we add to that.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Bancada.h"
#include "src/common/Configuracao.h"
#include "src/common/Paths.h"

using namespace kel::bancada;

int main(int argc, char** argv) {
    const int n = argc > 2 ? std::atoi(argv[2]) : 20;
    const std::string exe = binario(argc, argv, 1, "src/app/Kelvoran");
    if (!fs::exists(exe)) {
        std::fprintf(stderr, "program not found: %s (usage: latencia_sts [Kelvoran] [requests])\n", exe.c_str());
        return 2;
    }
    Programa p(exe);
    // a shop that comes up without outside services: no VPN check, card TEF off
    kel::paths::setPrograma(p.home);
    kel::config::grava("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
    kel::config::grava("CNXSRV", "ValidaOpenVPN", "N");
    kel::config::grava("PRN", "HabilitarTEF", "N");
    if (!p.sobe(10000)) {
        std::fprintf(stderr, "program does not serve requests\n%s", p.erros().c_str());
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));

    int ino = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(ino, p.resp.c_str(), IN_MOVED_TO);
    std::vector<double> tempos;
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(1000 + i);
        const auto t0 = p.envia("000-000 = ATV\r\n001-000 = " + id + "\r\n999-999 = 0\r\n");
        bool visto = false;
        while (!visto && Relogio::now() - t0 < std::chrono::seconds(5)) {
            pollfd pf{ino, POLLIN, 0};
            if (poll(&pf, 1, 100) > 0) {
                char buf[4096];
                if (read(ino, buf, sizeof buf) <= 0) break;
            }
            visto = p.statusCom("ATV", id);
        }
        if (!visto) {
            std::fprintf(stderr, "no status for request %s\n", id.c_str());
            continue;
        }
        tempos.push_back(ms(Relogio::now() - t0));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // let our own delete's message pass
    }
    close(ino);
    p.encerra();
    if (tempos.empty()) return 1;

    std::sort(tempos.begin(), tempos.end());
    auto q = [&](double f) { return tempos[std::min(tempos.size() - 1, static_cast<std::size_t>(f * tempos.size()))]; };
    std::printf("intpos.sts latency over %zu ATV requests (watcher pause 500 ms included)\n", tempos.size());
    std::printf("  min %.1f ms   median %.1f ms   p95 %.1f ms   max %.1f ms\n", tempos.front(), q(0.5), q(0.95),
                tempos.back());
    std::printf("  beyond the pause: median %.1f ms, max %.1f ms\n", q(0.5) - 500, tempos.back() - 500);
    return 0;
}
