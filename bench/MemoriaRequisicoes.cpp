// Memory over requests: the real program's resident size while it serves ATV requests one
// after another, to see whether serving requests leaks.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Bancada.h"
#include "src/common/Configuracao.h"
#include "src/common/Paths.h"

using namespace kel::bancada;

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string exe = binario(argc, argv, 2, "src/app/Kelvoran");
    if (n <= 0 || !fs::exists(exe)) {
        std::fprintf(stderr, "usage: memoria_requisicoes [requests] [Kelvoran]   (program: %s)\n", exe.c_str());
        return 2;
    }
    Programa p(exe);
    // a shop that comes up without outside services: no VPN check, card TEF off
    kel::paths::setPrograma(p.home);
    kel::config::grava("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
    kel::config::grava("CNXSRV", "ValidaOpenVPN", "N");
    kel::config::grava("PRN", "HabilitarTEF", "N");
    if (!p.sobe(10000)) {
        std::fprintf(stderr, "program did not come up\n%s", p.erros().c_str());
        return 2;
    }

    std::vector<std::pair<int, long>> amostras = {{0, rss(p.pid)}};
    int perdidas = 0;
    for (int i = 1; i <= n; ++i) {
        const std::string id = std::to_string(100000 + i);
        p.envia("000-000 = ATV\r\n001-000 = " + id + "\r\n999-999 = 0\r\n");
        if (!espera([&] { return p.statusCom("ATV", id); }, 5000)) ++perdidas;
        if (i % 50 == 0 || i == n) amostras.emplace_back(i, rss(p.pid));
    }
    p.encerra();

    std::printf("VmRSS of the program over %d ATV requests%s\n", n, perdidas ? "" : " (all answered)");
    if (perdidas) std::printf("  %d requests got no status within 5 s\n", perdidas);
    for (const auto& [i, kib] : amostras) std::printf("  after %5d requests: %7ld KiB\n", i, kib);
    const long inicio = amostras.front().second, fim = amostras.back().second;
    std::printf("  growth: %+ld KiB in total, %+.1f KiB per 1000 requests\n", fim - inicio,
                1000.0 * static_cast<double>(fim - inicio) / n);
    return perdidas ? 1 : 0;
}
