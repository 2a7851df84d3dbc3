// Memory over sales: the real program's resident size while it runs debit sales one after
// another on the simulated Scope library (answer, CNF), to see whether a sale leaves memory
// behind. The first sales warm up the toolkit's caches and the table's index; the figure
// that matters is the growth after them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Bancada.h"

using namespace kel::bancada;

namespace {

constexpr int kAquecimento = 10;  // sales before the reference sample

// One debit sale confirmed by the POS; false when it was not approved or not confirmed.
bool venda(const Programa& p, int n) {
    const std::string id = std::to_string(500000 + n), resposta = p.resp + "/intpos.001";
    std::error_code ec;
    fs::remove(resposta, ec);
    p.envia("000-000 = CRT\r\n001-000 = " + id + "\r\n003-000 = 1000\r\n011-000 = 20\r\n999-999 = 0\r\n");
    std::string texto;
    const bool respondeu = espera([&] {
        texto = le(resposta);
        return campo(texto, "001-000") == id && texto.find("999-999 = 0") != std::string::npos;
    }, 20000);
    if (!respondeu || campo(texto, "009-000") != "0") return false;
    fs::remove(resposta, ec);
    p.envia("000-000 = CNF\r\n001-000 = " + id + "\r\n999-999 = 0\r\n");
    return espera([&] { return p.statusCom("CNF", id); }, 10000);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string exe = binario(argc, argv, 2, "src/app/Kelvoran");
    const std::string scope = binario(argc, argv, 3, "platform/scope/libScopeApi.so");
    if (n <= 0 || !fs::exists(exe) || !fs::exists(scope)) {
        std::fprintf(stderr, "usage: memoria_vendas [sales] [Kelvoran] [libScopeApi.so]   (program: %s, library: %s)\n",
                     exe.c_str(), scope.c_str());
        return 2;
    }
    Programa p(exe);
    lojaScope(p, scope, kCenarioDebito);
    if (!p.sobe(20000)) {
        std::fprintf(stderr, "program did not come up\n%s", p.erros().c_str());
        return 2;
    }

    int falhas = 0;
    for (int i = 1; i <= kAquecimento; ++i) falhas += venda(p, -i) ? 0 : 1;
    std::vector<std::pair<int, long>> amostras = {{0, rss(p.pid)}};
    for (int i = 1; i <= n; ++i) {
        if (!venda(p, i)) {
            std::fprintf(stderr, "sale %d: not approved or not confirmed\n", i);
            ++falhas;
        }
        if (i % 50 == 0 || i == n) amostras.emplace_back(i, rss(p.pid));
    }
    p.encerra();

    std::printf("VmRSS of the program over %d debit sales on the simulated Scope library, after %d to warm up%s\n",
                n, kAquecimento, falhas ? "" : " (all confirmed)");
    if (falhas) std::printf("  %d sales failed\n", falhas);
    for (const auto& [i, kib] : amostras) std::printf("  after %5d sales: %7ld KiB\n", i, kib);
    const long inicio = amostras.front().second, fim = amostras.back().second;
    std::printf("  growth: %+ld KiB in total, %+.2f KiB per sale\n", fim - inicio,
                static_cast<double>(fim - inicio) / n);
    return falhas ? 1 : 0;
}
