// Memory over requests: the real program's resident size while it serves ATV requests one
// after another, then, in a shop on the simulated Scope library, while it runs debit sales
// that the POS confirms; to see whether serving requests or sales leaves memory behind. The
// first sales warm up the toolkit's caches and the table's index, so the sales' reference
// sample is taken after them: the figure that matters is the growth that follows.
//   memoria_requisicoes [ATV requests (200)] [sales (200)] [Kelvoran] [libScopeApi.so]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Bancada.h"

using namespace kel::bancada;

namespace {

constexpr int kAquecimento = 10;  // sales before the sales' reference sample

using Amostras = std::vector<std::pair<int, Memoria>>;

// `oque` counts the samples ("requests"), `um` names one of them ("request").
void imprime(const char* oque, const char* um, int n, const Amostras& a, int porQuantos) {
    for (const auto& [i, m] : a)
        std::printf("  after %5d %s: %7ld KiB (anonymous %7ld KiB)\n", i, oque, m.rss, m.anonima);
    const Memoria inicio = a.front().second, fim = a.back().second;
    const double porUm = static_cast<double>(fim.rss - inicio.rss) / n;
    std::printf("  growth: %+ld KiB in total (anonymous %+ld KiB), %+.2f KiB per %s, %+.1f KiB per %d %s\n",
                fim.rss - inicio.rss, fim.anonima - inicio.anonima, porUm, um, porUm * porQuantos, porQuantos, oque);
}

// A debit sale as a POS runs it: the CRT, its approved answer, the CNF that names the sale
// and its status.
bool venda(const Programa& p, const std::string& id) {
    std::error_code ec;
    const std::string arq = p.resp + "/intpos.001";
    fs::remove(p.resp + "/intpos.sts", ec);
    fs::remove(arq, ec);
    p.envia("000-000 = CRT\r\n001-000 = " + id + "\r\n003-000 = 1000\r\n011-000 = 20\r\n999-999 = 0\r\n");
    std::string texto;
    const bool respondeu = espera([&] {
        texto = le(arq);
        return campo(texto, "001-000") == id && texto.find("999-999 = 0") != std::string::npos;
    }, 20000);
    if (!respondeu || campo(texto, "009-000") != "0") return false;
    fs::remove(arq, ec);
    fs::remove(p.resp + "/intpos.sts", ec);
    p.envia(cnfDe(id, texto));
    return espera([&] { return p.statusCom("CNF", id); }, 10000);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const int vendas = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::string exe = binario(argc, argv, 3, "src/app/Kelvoran");
    const std::string scope = binario(argc, argv, 4, "platform/scope/libScopeApi.so");
    if (n <= 0 || vendas < 0 || !fs::exists(exe) || (vendas > 0 && !fs::exists(scope))) {
        std::fprintf(stderr,
                     "usage: memoria_requisicoes [requests] [sales] [Kelvoran] [libScopeApi.so]   (program: %s, "
                     "library: %s)\n",
                     exe.c_str(), scope.c_str());
        return 2;
    }
    int falhas = 0;
    {
        Programa p(exe);
        lojaSemServicos(p);
        if (!p.sobe(10000)) {
            std::fprintf(stderr, "program did not come up\n%s", p.erros().c_str());
            return 2;
        }
        Amostras amostras = {{0, memoria(p.pid)}};
        int perdidas = 0;
        for (int i = 1; i <= n; ++i) {
            const std::string id = std::to_string(100000 + i);
            p.envia("000-000 = ATV\r\n001-000 = " + id + "\r\n999-999 = 0\r\n");
            if (!espera([&] { return p.statusCom("ATV", id); }, 5000)) ++perdidas;
            if (i % 50 == 0 || i == n) amostras.emplace_back(i, memoria(p.pid));
        }
        p.encerra();
        std::printf("VmRSS of the program over %d ATV requests%s\n", n, perdidas ? "" : " (all answered)");
        if (perdidas) std::printf("  %d requests got no status within 5 s\n", perdidas);
        imprime("requests", "request", n, amostras, 1000);
        falhas += perdidas;
    }
    if (vendas == 0) return falhas ? 1 : 0;

    Programa p(exe);
    lojaScope(p, scope, kCenarioDebito);
    if (!p.sobe(20000)) {
        std::fprintf(stderr, "program did not come up on the Scope library\n%s", p.erros().c_str());
        return 2;
    }
    int perdidas = 0;
    for (int i = 1; i <= kAquecimento; ++i) perdidas += venda(p, std::to_string(190000 + i)) ? 0 : 1;
    Amostras amostras = {{0, memoria(p.pid)}};
    for (int i = 1; i <= vendas; ++i) {
        if (!venda(p, std::to_string(200000 + i))) ++perdidas;
        if (i % 50 == 0 || i == vendas) amostras.emplace_back(i, memoria(p.pid));
    }
    p.encerra();
    std::printf("VmRSS of the program over %d confirmed debit sales on the simulated Scope library, after %d to "
                "warm up%s\n",
                vendas, kAquecimento, perdidas ? "" : " (all approved and confirmed)");
    if (perdidas) std::printf("  %d sales were not approved and confirmed in time\n", perdidas);
    imprime("sales", "sale", vendas, amostras, 100);
    return falhas + perdidas ? 1 : 0;
}
