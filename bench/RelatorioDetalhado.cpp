// The 40-column detailed report over one day of 10k and 100k sales in `control`: prints
// the time to fill the table, to build the report and the report's size.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "src/common/Paths.h"
#include "src/dialogs/RelatorioVendas40.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"

namespace {

using Relogio = std::chrono::steady_clock;

double ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const kel::Data dia{2024, 3, 6};
    for (int n : {10000, 100000}) {
        const fs::path pasta = fs::temp_directory_path() / ("kel_bench_relatorio_" + std::to_string(n));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        const fs::path antes = fs::current_path();
        fs::current_path(pasta);
        kel::paths::setPrograma(pasta.string());
        if (!kel::VARARIZIZAVIVIVOR_ABRETABELAS(true)) {
            std::fprintf(stderr, "tables did not open\n");
            return 1;
        }
        kel::dbf::Tabela& t = *kel::dbf::areas().area("CONTROL");
        const auto t0 = Relogio::now();
        for (int i = 0; i < n; ++i) {
            t.adiciona();
            t.poeData("DATA", dia);
            char hora[8];
            const int s = i % 86400;
            std::snprintf(hora, sizeof hora, "%02d%02d%02d", s / 3600, (s / 60) % 60, s % 60);
            t.poeTexto("HORA", hora);
            t.poeTexto("CONTROLE", std::to_string(i));
            t.poeNumero("VALOR", 10 + i % 1000);
            t.poeTexto("BANDEIRA", i % 3 ? "VISA" : "MASTERCARD");
            t.poeTexto("TIPOCARTAO", i % 2 ? "C" : "D");
            t.poeTexto("STATUS", i % 10 ? " " : "C");
            t.destrava();
        }
        t.confirma();
        const auto t1 = Relogio::now();
        std::string texto;
        kel::GERARELATORIO40COLUNAS(dia, kel::kRelatorioDetalhado, texto);
        const auto t2 = Relogio::now();
        std::printf("rows %6d  fill %9.1f ms  detailed report %8.1f ms  text %zu bytes\n", n, ms(t0, t1),
                    ms(t1, t2), texto.size());
        kel::dbf::areas().fechaTodas();
        fs::current_path(antes);
        fs::remove_all(pasta);
    }
    return 0;
}
