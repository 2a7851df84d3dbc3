// Figures of the table engine on `control`: appends with every tag kept current, seeks,
// and the rebuild of all tags that every start does. Usage: bench_tabelas [rows...]
// (default 10000 100000 1000000). Runs in a temporary folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"

namespace {

using Relogio = std::chrono::steady_clock;
double segundos(Relogio::time_point desde) { return std::chrono::duration<double>(Relogio::now() - desde).count(); }

std::string controle(long i) {
    char s[32];
    std::snprintf(s, sizeof s, "%012ld", (i * 2654435761L) % 1000000000000L);
    return s;
}

void enche(kel::dbf::Tabela& t, long de, long ate) {
    for (long i = de; i < ate; ++i) {
        t.adiciona();
        t.poeData("DATA", kel::Data{2024, 1 + static_cast<int>(i / 40000) % 12, 1 + static_cast<int>(i % 28)});
        char hora[16];
        std::snprintf(hora, sizeof hora, "%02d%02d%02d", static_cast<int>((i / 3600) % 24), static_cast<int>((i / 60) % 60),
                      static_cast<int>(i % 60));
        t.poeTexto("HORA", hora);
        t.poeTexto("CONTROLE", controle(i));
        t.poeNumero("VALOR", static_cast<double>(i % 100000) / 100.0);
        t.poeTexto("BANDEIRA", "MASTERCARD");
        t.poeInteiro("NSU", i);
        t.poeTexto("CODAUT", std::to_string(400000 + i));
        t.poeTexto("STATUS", i % 50 ? " " : "P");
        t.destrava();
    }
}

void mede(long linhas) {
    namespace fs = std::filesystem;
    fs::path pasta = fs::temp_directory_path() / ("bench-tabelas-" + std::to_string(linhas));
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    fs::current_path(pasta);
    const auto chaves = kel::DEFINEINDICESTABELACONTROL();
    auto indexa = [&](kel::dbf::Tabela& t) {
        for (std::size_t n = 0; n < chaves.size(); ++n)
            t.criaTag("icontrol.cdx", "control" + std::to_string(n + 1), chaves[n]);
        t.gravaIndices();
    };

    // Bulk fill as a migration or a purge does it: exclusive, counted at the commit.
    kel::dbf::Tabela::cria("control.dbf", kel::DEFINEESTRUTURATABELACONTROL());
    auto t = kel::dbf::Tabela::abre("control.dbf", true).tabela;
    indexa(*t);
    auto ini = Relogio::now();
    enche(*t, 0, linhas);
    t->confirma();
    double carga = segundos(ini);
    t->fecha();

    // Shared, as the program runs: each appended row is synced and counted when written.
    t = kel::dbf::Tabela::abre("control.dbf", false).tabela;
    indexa(*t);
    const long avulsas = 1000;
    ini = Relogio::now();
    enche(*t, linhas, linhas + avulsas);
    double inclusao = segundos(ini);

    // A sale as the program records it: append, fill, commit (the bag is rewritten).
    const long vendas = 10;
    ini = Relogio::now();
    for (long i = 0; i < vendas; ++i) {
        enche(*t, linhas + avulsas + i, linhas + avulsas + i + 1);
        t->confirma();
    }
    double porVenda = segundos(ini) / vendas;

    std::mt19937 aleatorio(7);
    const long buscas = 100000;
    long achadas = 0;
    t->setOrdem(2);
    ini = Relogio::now();
    for (long i = 0; i < buscas; ++i) achadas += t->busca(controle(static_cast<long>(aleatorio() % linhas)));
    double busca = segundos(ini);
    t->fecha();
    t.reset();

    ini = Relogio::now();
    t = kel::dbf::Tabela::abre("control.dbf", false).tabela;
    double abertura = segundos(ini);
    ini = Relogio::now();
    indexa(*t);
    double reindex = segundos(ini);
    auto tamanho = [](const char* f) { return static_cast<double>(std::filesystem::file_size(f)) / 1e6; };

    std::printf("%8ld rows | bulk append %8.0f rows/s | shared append %6.0f rows/s | sale with commit %7.2f ms | "
                "seek %8.0f /s (%ld found) | open %6.3f s | rebuild 4 tags %6.3f s | dbf %.1f MB, cdx %.1f MB\n",
                linhas, linhas / carga, avulsas / inclusao, porVenda * 1000, buscas / busca, achadas, abertura, reindex,
                tamanho("control.dbf"), tamanho("icontrol.cdx"));
    t.reset();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(pasta);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> tamanhos;
    for (int i = 1; i < argc; ++i) tamanhos.push_back(std::atol(argv[i]));
    if (tamanhos.empty()) tamanhos = {10000, 100000, 1000000};
    for (long n : tamanhos) mede(n);
    return 0;
}
