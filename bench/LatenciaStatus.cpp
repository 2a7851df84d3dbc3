// Status-file latency as a POS meets it: the time from the rename of an ATV request into
// the request folder until intpos.sts appears, against the real program binary. The watcher
// waits 500 ms after each change by design; what counts is what we add to that. Each
// request goes in with the watcher idle: at least 1.5 s after the last status, so that the
// pause the program's own delete of the previous request started is long over (a request
// landing inside that pause would be served early and hide it).
//   latencia_sts [requests (1000)] [Kelvoran]
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Bancada.h"

using namespace kel::bancada;

namespace {

constexpr double kPausaMs = 500;
constexpr auto kIntervalo = std::chrono::milliseconds(1500);

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string exe = binario(argc, argv, 2, "src/app/Kelvoran");
    if (n <= 0 || !fs::exists(exe)) {
        std::fprintf(stderr, "usage: latencia_sts [requests] [Kelvoran]   (program: %s)\n", exe.c_str());
        return 2;
    }
    Programa p(exe);
    lojaSemServicos(p);
    if (!p.sobe(10000)) {
        std::fprintf(stderr, "program does not serve requests\n%s", p.erros().c_str());
        return 2;
    }

    int ino = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(ino, p.resp.c_str(), IN_MOVED_TO);
    std::vector<double> tempos;
    int perdidas = 0;
    for (int i = 0; i < n; ++i) {
        std::this_thread::sleep_for(kIntervalo);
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
            ++perdidas;
            continue;
        }
        tempos.push_back(ms(Relogio::now() - t0));
        if ((i + 1) % 100 == 0) std::fprintf(stderr, "%d requests\n", i + 1);
    }
    close(ino);
    p.encerra();
    if (tempos.empty()) return 1;

    std::sort(tempos.begin(), tempos.end());
    // nearest rank
    auto q = [&](double f) {
        const auto r = static_cast<std::size_t>(std::ceil(f * static_cast<double>(tempos.size())));
        return tempos[std::min(tempos.size(), std::max<std::size_t>(r, 1)) - 1];
    };
    std::printf("intpos.sts latency over %zu ATV requests, each sent with the watcher idle (%lld ms after the last "
                "status)%s\n",
                tempos.size(), static_cast<long long>(kIntervalo.count()), perdidas ? "" : ", all answered");
    if (perdidas) std::printf("  %d requests got no status within 5 s\n", perdidas);
    std::printf("  from the rename (watcher pause %.0f ms included): min %.1f   median %.1f   p99 %.1f   max %.1f ms\n",
                kPausaMs, tempos.front(), q(0.5), q(0.99), tempos.back());
    std::printf("  beyond the pause:                                min %.1f   median %.1f   p99 %.1f   max %.1f ms\n",
                tempos.front() - kPausaMs, q(0.5) - kPausaMs, q(0.99) - kPausaMs, tempos.back() - kPausaMs);
    return perdidas ? 1 : 0;
}
