// Request files of 1 MB and 10 MB, each line a field of its own key: the parse alone in this
// process, then a 10 MB ATV through the real program and a small ATV after it.
//   leitura_requisicao [Kelvoran]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Bancada.h"
#include "src/pdv/ComunicacaoPdv.h"

using namespace kel::bancada;

namespace {

// An ATV whose fields fill `bytes`: "NNN-NNN = 0123456789" lines with distinct keys.
std::string requisicao(std::size_t bytes, const std::string& id, std::size_t& campos) {
    std::string t = "000-000 = ATV\r\n001-000 = " + id + "\r\n";
    char linha[40];
    campos = 2;
    for (int i = 0; t.size() < bytes; ++i, ++campos) {
        std::snprintf(linha, sizeof linha, "%03d-%03d = 0123456789\r\n", 100 + (i / 1000) % 900, i % 1000);
        t += linha;
        if (i % 1000 == 999 && (i / 1000) % 900 == 899) break;  // the keys ran out
    }
    ++campos;
    return t + "999-999 = 0\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("request parse (%s), median of 5 runs\n", "pdv::interpreta");
    for (std::size_t mb : {1u, 10u}) {
        std::size_t campos = 0;
        const std::string t = requisicao(mb << 20, "1", campos);
        std::vector<double> tempos;
        std::size_t lidos = 0;
        for (int i = 0; i < 5; ++i) {
            const auto ini = Relogio::now();
            const kel::Requisicao r = kel::pdv::interpreta(t);
            tempos.push_back(ms(Relogio::now() - ini));
            lidos = r.size();
        }
        std::sort(tempos.begin(), tempos.end());
        std::printf("  %2zu MB, %7zu fields: %8.1f ms\n", mb, lidos, tempos[2]);
    }

    const std::string exe = binario(argc, argv, 1, "src/app/Kelvoran");
    if (!fs::exists(exe)) {
        std::fprintf(stderr, "program not found: %s (usage: leitura_requisicao [Kelvoran])\n", exe.c_str());
        return 2;
    }
    Programa p(exe);
    lojaSemServicos(p);
    if (!p.sobe(20000)) {
        std::fprintf(stderr, "program does not serve requests\n%s", p.erros().c_str());
        return 1;
    }
    std::size_t campos = 0;
    const std::string grande = requisicao(10u << 20, "grande", campos);
    // Each request as a POS sends it: with the watcher idle, long after the pause that the
    // program's delete of the previous request started (one landing inside it is served early).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto t0 = p.envia(grande);
    if (!espera([&] { return p.statusCom("ATV", "grande"); }, 60000)) {
        std::fprintf(stderr, "no status for the 10 MB request within 60 s\n");
        return 1;
    }
    const double tGrande = ms(Relogio::now() - t0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto t1 = p.envia("000-000 = ATV\r\n001-000 = seguinte\r\n999-999 = 0\r\n");
    if (!espera([&] { return p.statusCom("ATV", "seguinte"); }, 10000)) {
        std::fprintf(stderr, "no status for the request after the 10 MB one\n");
        return 1;
    }
    const double tSeguinte = ms(Relogio::now() - t1);
    p.encerra();
    std::printf("through the program (watcher pause 500 ms included)\n");
    std::printf("  10 MB ATV (%zu fields): status after %.1f ms (%.1f ms beyond the pause)\n", campos, tGrande,
                tGrande - 500);
    std::printf("  next ATV 1.5 s later:  status after %.1f ms (%.1f ms beyond the pause)\n", tSeguinte,
                tSeguinte - 500);
    return 0;
}
