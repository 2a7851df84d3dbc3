// The program's own cost on a debit sale: a shop on the simulated Scope library, whose
// scenario approves after one busy poll, so nearly all of the time measured is the
// program's. From the rename of the CRT to its answer, and to the status of the CNF.
// Before each request file the benchmark lets the message of the program's delete of the
// previous one pass: else that message serves the new file early and hides the pause.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/inotify.h>

#include "Bancada.h"

using namespace kel::bancada;

namespace {

constexpr double kPausaMs = 500;  // the watcher's pause after each request file
constexpr auto kAssenta = std::chrono::milliseconds(600);

// The program takes a request by deleting it: the moment of the last delete of
// intpos.001 seen on `fd` since the last call, kept in `quando`.
void tomada(int fd, Relogio::time_point& quando) {
    alignas(inotify_event) char b[4096];
    for (ssize_t r; (r = read(fd, b, sizeof b)) > 0;) {
        for (char* q = b; q < b + r;) {
            const auto* e = reinterpret_cast<const inotify_event*>(q);
            if (e->len && std::string(e->name) == "intpos.001") quando = Relogio::now();
            q += sizeof(inotify_event) + e->len;
        }
    }
}

void resumo(const char* titulo, std::vector<double> v, double pausas) {
    std::sort(v.begin(), v.end());
    auto q = [&](double f) { return v[std::min(v.size() - 1, static_cast<std::size_t>(f * v.size()))] - pausas; };
    std::printf("  %-28s median %7.1f ms   p95 %7.1f ms   max %7.1f ms\n", titulo, q(0.5), q(0.95), v.back() - pausas);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::string exe = binario(argc, argv, 2, "src/app/Kelvoran");
    const std::string scope = binario(argc, argv, 3, "platform/scope/libScopeApi.so");
    if (n <= 0 || !fs::exists(exe) || !fs::exists(scope)) {
        std::fprintf(stderr, "usage: sobrecusto_venda [sales] [Kelvoran] [libScopeApi.so]   (program: %s, library: %s)\n",
                     exe.c_str(), scope.c_str());
        return 2;
    }
    Programa p(exe);
    lojaScope(p, scope, kCenarioDebito);
    if (!p.sobe(20000)) {
        std::fprintf(stderr, "program did not come up\n%s", p.erros().c_str());
        return 2;
    }

    std::vector<double> resposta, confirmacao, venda, tomadaCrt, tomadaCnf, custoCrt, custoCnf;
    const int ino = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(ino, p.req.c_str(), IN_DELETE);
    int falhas = 0;
    for (int i = 1; i <= n; ++i) {
        std::this_thread::sleep_for(kAssenta);
        const std::string id = std::to_string(2000 + i), arq = p.resp + "/intpos.001";
        std::error_code ec;
        fs::remove(p.resp + "/intpos.sts", ec);
        fs::remove(arq, ec);
        Relogio::time_point lido{};
        tomada(ino, lido);
        lido = {};
        const auto t0 = p.envia("000-000 = CRT\r\n001-000 = " + id + "\r\n003-000 = 1000\r\n011-000 = 20\r\n999-999 = 0\r\n");
        std::string texto;
        // the answer is whole once it carries its trailer
        const bool respondeu = espera([&] {
            tomada(ino, lido);
            texto = le(arq);
            return campo(texto, "001-000") == id && texto.find("999-999 = 0") != std::string::npos;
        }, 20000);
        const auto t1 = Relogio::now();
        const auto lidoCrt = lido;
        if (!respondeu || campo(texto, "009-000") != "0") {
            std::fprintf(stderr, "sale %s: %s\n", id.c_str(), respondeu ? "not approved" : "no answer within 20 s");
            ++falhas;
            continue;
        }
        fs::remove(arq, ec);
        fs::remove(p.resp + "/intpos.sts", ec);
        std::this_thread::sleep_for(kAssenta);
        tomada(ino, lido);
        lido = {};
        const auto tc = p.envia(cnfDe(id, texto));
        if (!espera([&] { return tomada(ino, lido), p.statusCom("CNF", id); }, 10000)) {
            std::fprintf(stderr, "sale %s: no CNF status within 10 s\n", id.c_str());
            ++falhas;
            continue;
        }
        const auto t2 = Relogio::now();
        resposta.push_back(ms(t1 - t0));
        confirmacao.push_back(ms(t2 - tc));
        venda.push_back(ms(t1 - t0) + ms(t2 - tc));  // without the benchmark's own wait
        if (lidoCrt > t0 && lido > tc) {
            tomadaCrt.push_back(ms(lidoCrt - t0));
            tomadaCnf.push_back(ms(lido - tc));
            custoCrt.push_back(ms(t1 - lidoCrt));
            custoCnf.push_back(ms(t2 - lido));
        }
    }
    close(ino);
    p.encerra();
    if (falhas) std::fprintf(stderr, "--- journal of the simulated library\n%s", le(p.home + "/diario.log").c_str());
    if (resposta.empty()) return 1;

    std::printf("debit sales on the simulated Scope library (one busy poll): %zu of %d done\n", resposta.size(), n);
    std::printf("  less the watcher's %.0f ms pause per request file (one for the CRT, one for the CNF)\n", kPausaMs);
    resumo("CRT rename to answer:", resposta, kPausaMs);
    resumo("CNF rename to its status:", confirmacao, kPausaMs);
    resumo("CRT rename to CNF status:", venda, 2 * kPausaMs);
    std::printf("  (the last without the %lld ms the benchmark waits before the CNF)\n",
                static_cast<long long>(kAssenta.count()));
    if (custoCrt.empty()) return falhas ? 1 : 0;
    // the pause is not always whole: the figures from the moment the program took the file
    std::printf("  from the program taking the request file (its delete), %zu sales:\n", custoCrt.size());
    resumo("CRT taken, after rename:", tomadaCrt, 0);
    resumo("CNF taken, after rename:", tomadaCnf, 0);
    resumo("CRT taken to answer:", custoCrt, 0);
    resumo("CNF taken to its status:", custoCnf, 0);
    return falhas ? 1 : 0;
}
