// Figures of the table engine on `control` against SQLite (WAL, synchronous=FULL, the same 15
// columns and the same four keys), in one run, on the same rows and the same disk: bulk load,
// a sale's append + commit, the status update on CNF, seek, open and rebuild, with the ratio
// ours/SQLite of the times. Sales and updates alternate between the two engines, so that a
// busy disk weighs on both alike. Usage: bench_tabelas [rows...] (default 1000 100000
// 1000000). Runs in a temporary folder.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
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

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
// The steady clock never runs backwards, so a change of the system time during a run cannot spoil
// a measurement.
double ms(Relogio::time_point desde) { return std::chrono::duration<double, std::milli>(Relogio::now() - desde).count(); }

// Takes its samples by value, so that sorting leaves the caller's order alone. With an even count
// it averages the two in the middle: for the 60 sales these are v[29] and v[30]. A few slow disk
// writes therefore hardly move the figure, as they would a mean.
double mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Row i, the same for both engines.
struct Linha {
    // data is YYYYMMDD and preenche cuts it by position, so it must keep its eight digits.
    std::string data, hora, controle, bandeira, codaut, status;
    // The value is kept in whole cents: the table engine takes it as a scaled integer, and only
    // SQLite's bind turns it into a double.
    long long centavos, nsu;
};
// Spreads consecutive rows over the key space, so that keys do not arrive in order: row 1 gives
// 002654435761 and row 2 gives 005308871522. The multiplier shares no factor with 10^12, so two
// rows below 10^12 never get the same number; the product itself stays within 64 bits up to about
// i = 3.4 billion.
std::string controle(long i) {
    char s[32];
    std::snprintf(s, sizeof s, "%012ld", (i * 2654435761L) % 1000000000000L);
    return s;
}
// A pure function of i, so both engines and every run get the same rows. The month moves on every
// 40000 rows and the day stays within 1 to 28, valid in any month: row 40000 is dated 20240217 at
// 110640.
Linha linha(long i, const char* status = nullptr) {
    Linha l;
    char b[32];
    std::snprintf(b, sizeof b, "2024%02d%02d", 1 + static_cast<int>(i / 40000) % 12, 1 + static_cast<int>(i % 28));
    l.data = b;
    std::snprintf(b, sizeof b, "%02d%02d%02d", static_cast<int>((i / 3600) % 24), static_cast<int>((i / 60) % 60),
                  static_cast<int>(i % 60));
    l.hora = b;
    l.controle = controle(i);
    l.bandeira = "MASTERCARD";
    l.codaut = std::to_string(400000 + i);
    // Without a forced status one row in fifty is pending, so the status key holds just two values
    // with long runs of duplicates.
    l.status = status ? status : (i % 50 ? " " : "P");
    l.centavos = i % 100000;
    l.nsu = i;
    return l;
}

// ---------------------------------------------------------------------------------------
// Ours

const auto kChaves = kel::DEFINEINDICESTABELACONTROL();

// Names the tags control1, control2 and so on, in the order of kChaves; that position is the
// number setOrdem takes later. It is called again after each reopening, since a fresh handle needs
// its tags declared before it can seek by them.
void indexa(kel::dbf::Tabela& t) {
    for (std::size_t n = 0; n < kChaves.size(); ++n) t.criaTag("icontrol.cdx", "control" + std::to_string(n + 1), kChaves[n]);
    t.gravaIndices();
}

// Fills the current row, so adiciona must have come first. It sets eight of the fifteen columns;
// kInsere gives the other seven as constants on the SQLite side. The value goes in as cents with
// scale 2: 1234 is stored as 12.34 without passing through a double.
void preenche(kel::dbf::Tabela& t, const Linha& l) {
    t.poeData("DATA", kel::Data{std::stoi(l.data.substr(0, 4)), std::stoi(l.data.substr(4, 2)), std::stoi(l.data.substr(6, 2))});
    t.poeTexto("HORA", l.hora);
    t.poeTexto("CONTROLE", l.controle);
    t.poeDecimal("VALOR", kel::dbf::Decimal{l.centavos, 2});
    t.poeTexto("BANDEIRA", l.bandeira);
    t.poeInteiro("NSU", l.nsu);
    t.poeTexto("CODAUT", l.codaut);
    t.poeTexto("STATUS", l.status);
}

// ---------------------------------------------------------------------------------------
// SQLite

void exige(int rc, sqlite3* db, const char* oque) {
    // SQLITE_DONE and SQLITE_ROW are the normal answers of sqlite3_step, so they count as success
    // along with SQLITE_OK. Anything else ends the whole benchmark, because later figures would be
    // compared on different data.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s: %s\n", oque, db ? sqlite3_errmsg(db) : "?");
        std::exit(1);
    }
}
void executa(sqlite3* db, const char* sql) { exige(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// Opens the file in the current directory, which mede has set. The synchronous setting belongs to
// the connection and not to the file, so it has to be given again on every opening. The caller
// closes the connection.
sqlite3* abreSqlite() {
    sqlite3* db = nullptr;
    exige(sqlite3_open_v2("control.db", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db, "open");
    executa(db, "PRAGMA journal_mode=WAL");
    executa(db, "PRAGMA synchronous=FULL");
    return db;
}

// The eight placeholders are numbered from left to right and insere binds by those numbers: status
// is 7 and codaut is 8. Moving a column here means renumbering the binds there.
const char* const kInsere =
    "INSERT INTO control (data,hora,controle,valor,bandeira,nsu,tipocartao,rede,status,nsuhost,codaut,bincartao,"
    "parcelas,connecty,idshipay) VALUES (?,?,?,?,?,?,'','',?,'',?,'',0,'','')";

// The reset at the top lets one prepared statement serve every row. SQLITE_TRANSIENT has SQLite
// copy the texts, so the row may be a temporary. Outside a BEGIN each step is its own transaction,
// so the call then includes the commit.
void insere(sqlite3_stmt* st, const Linha& l) {
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, l.data.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, l.hora.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, l.controle.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 4, static_cast<double>(l.centavos) / 100.0);
    sqlite3_bind_text(st, 5, l.bandeira.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 6, l.nsu);
    sqlite3_bind_text(st, 7, l.status.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, l.codaut.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) exige(SQLITE_ERROR, sqlite3_db_handle(st), "insert");
}

// ---------------------------------------------------------------------------------------

struct Medida {
    const char* nome;
    const char* unidade;
    // Both are in the unit given by unidade, so main can divide one by the other; a ratio below 1
    // means the table engine was faster.
    double nosso, sqlite;
};

// Runs the stages in a fixed order, each on the files and handles the one before left behind. The
// results come back in the same order for every size, and main relies on that to line them up by
// position. It changes the current directory of the process while it runs.
std::vector<Medida> mede(long linhas) {
    fs::path pasta = fs::temp_directory_path() / ("bench-tabelas-" + std::to_string(linhas));
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    fs::current_path(pasta);
    std::vector<Medida> m;

    // Bulk load in one go: ours exclusive, counted at the commit; SQLite in one transaction.
    kel::dbf::Tabela::cria("control.dbf", kel::DEFINEESTRUTURATABELACONTROL());
    auto ini = Relogio::now();
    {
        auto t = kel::dbf::Tabela::abre("control.dbf", true).tabela;
        // The tags exist before the first row, just as the SQLite indexes are created before its
        // inserts, so both loads pay for keeping four keys up to date.
        indexa(*t);
        for (long i = 0; i < linhas; ++i) {
            t->adiciona();
            preenche(*t, linha(i));
        }
        t->confirma();
        t->fecha();
    }
    const double cargaNossa = ms(ini);
    ini = Relogio::now();
    {
        sqlite3* db = abreSqlite();
        executa(db,
                "CREATE TABLE control (data TEXT, hora TEXT, controle TEXT, valor NUMERIC, bandeira TEXT, nsu INTEGER,"
                " tipocartao TEXT, rede TEXT, status TEXT, nsuhost TEXT, codaut TEXT, bincartao TEXT, parcelas INTEGER,"
                " connecty TEXT, idshipay TEXT)");
        executa(db, "CREATE INDEX control1 ON control (data, hora)");
        executa(db, "CREATE INDEX control2 ON control (controle)");
        executa(db, "CREATE INDEX control3 ON control (codaut)");
        executa(db, "CREATE INDEX control4 ON control (status)");
        // One transaction for the whole load; without it each insert would commit, and wait for
        // the disk, by itself.
        executa(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        exige(sqlite3_prepare_v2(db, kInsere, -1, &st, nullptr), db, "prepare");
        for (long i = 0; i < linhas; ++i) insere(st, linha(i));
        // Statements must be finalized before sqlite3_close, which refuses to close a connection
        // that still has any.
        sqlite3_finalize(st);
        executa(db, "COMMIT");
        sqlite3_close(db);
    }
    m.push_back({"bulk load", "s", cargaNossa / 1000, ms(ini) / 1000});
    ::sync();  // what the loads left for the disk does not weigh on the timings below

    // Open: ours with the four tags taken from the bag as they are; SQLite up to a prepared
    // statement (the schema read).
    ini = Relogio::now();
    auto t = kel::dbf::Tabela::abre("control.dbf", false).tabela;
    indexa(*t);
    const double aberturaNossa = ms(ini);
    ini = Relogio::now();
    sqlite3* db = abreSqlite();
    sqlite3_stmt* inclusao = nullptr;
    exige(sqlite3_prepare_v2(db, kInsere, -1, &inclusao, nullptr), db, "prepare");
    m.push_back({"open", "ms", aberturaNossa, ms(ini)});

    // A sale as the program records it (pending "P"), then its status on CNF.
    const long vendas = 60;
    std::vector<double> vendaNossa, vendaSqlite, cnfNossa, cnfSqlite;
    std::vector<std::uint32_t> registros;
    std::vector<sqlite3_int64> linhasSqlite;
    for (long k = 0; k < vendas; ++k) {
        // Numbering goes on from the loaded rows, so each sale brings a control number the table
        // does not have yet.
        const Linha l = linha(linhas + k, "P");
        ini = Relogio::now();
        t->adiciona();
        preenche(*t, l);
        t->confirma();
        // The record number is kept for the status update, as the rowid is for SQLite: both
        // updates go straight to the row and the seek cost stays out of them.
        registros.push_back(t->recno());
        t->destrava();
        vendaNossa.push_back(ms(ini));
        ini = Relogio::now();
        insere(inclusao, l);
        linhasSqlite.push_back(sqlite3_last_insert_rowid(db));
        vendaSqlite.push_back(ms(ini));
    }
    sqlite3_stmt* cnf = nullptr;
    exige(sqlite3_prepare_v2(db, "UPDATE control SET status=' ' WHERE rowid=?", -1, &cnf, nullptr), db, "prepare");
    for (long k = 0; k < vendas; ++k) {
        ini = Relogio::now();
        t->vaiPara(registros[static_cast<std::size_t>(k)]);
        // The table is open shared, so the row has to be locked before a field is written;
        // poeTexto refuses otherwise. The lock is released only after confirma.
        t->trava();
        t->poeTexto("STATUS", " ");
        t->confirma();
        t->destrava();
        cnfNossa.push_back(ms(ini));
        ini = Relogio::now();
        sqlite3_reset(cnf);
        sqlite3_bind_int64(cnf, 1, linhasSqlite[static_cast<std::size_t>(k)]);
        if (sqlite3_step(cnf) != SQLITE_DONE) exige(SQLITE_ERROR, db, "update");
        cnfSqlite.push_back(ms(ini));
    }
    m.push_back({"sale append+commit", "ms", mediana(vendaNossa), mediana(vendaSqlite)});
    m.push_back({"status update (CNF)", "ms", mediana(cnfNossa), mediana(cnfSqlite)});

    // Seek by control number, the row read.
    const long buscas = 100000;
    std::mt19937 aleatorio(7);
    std::vector<std::string> alvos;
    // The fixed seed gives the same targets on every run. They come from the loaded rows only, so
    // each search should hit. linhas must be at least 1, as it is the divisor here.
    for (long i = 0; i < buscas; ++i) alvos.push_back(controle(static_cast<long>(aleatorio() % static_cast<unsigned>(linhas))));
    long achadasNossas = 0, achadasSqlite = 0;
    t->setOrdem(2);
    ini = Relogio::now();
    // Reading a field makes the row itself part of the cost, not just the key, and the count keeps
    // the result in use. Order 2 is the tag on controle.
    for (const auto& a : alvos) achadasNossas += t->busca(a) && t->texto("CONTROLE")[0] == a[0];
    // Milliseconds for all searches become microseconds for one: 250 ms over 100000 is 2.5 us.
    const double buscaNossa = ms(ini) * 1000 / buscas;
    sqlite3_stmt* busca = nullptr;
    exige(sqlite3_prepare_v2(db, "SELECT * FROM control WHERE controle=?", -1, &busca, nullptr), db, "prepare");
    ini = Relogio::now();
    for (const auto& a : alvos) {
        sqlite3_reset(busca);
        // No copy is needed here, since alvos outlives every use of the statement.
        sqlite3_bind_text(busca, 1, a.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(busca) == SQLITE_ROW) achadasSqlite += sqlite3_column_text(busca, 2)[0] == a[0];
    }
    m.push_back({"seek", "us", buscaNossa, ms(ini) * 1000 / buscas});
    if (achadasNossas != buscas || achadasSqlite != buscas)
        std::fprintf(stderr, "seek found %ld (ours) and %ld (SQLite) of %ld\n", achadasNossas, achadasSqlite, buscas);
    t->fecha();
    t.reset();
    // The last SELECT stopped on its row and still holds a read open; finalizing ends it before
    // the REINDEX.
    for (sqlite3_stmt* s : {inclusao, cnf, busca}) sqlite3_finalize(s);

    // Rebuild of the four keys: ours from a missing bag, as a start-up after damage does it.
    fs::remove("icontrol.cdx");
    ini = Relogio::now();
    t = kel::dbf::Tabela::abre("control.dbf", false).tabela;
    indexa(*t);
    const double refazNosso = ms(ini);
    t->fecha();
    t.reset();
    ini = Relogio::now();
    executa(db, "REINDEX control");
    m.push_back({"rebuild 4 keys", "s", refazNosso / 1000, ms(ini) / 1000});
    // Closing the last connection moves the WAL contents into control.db, so the size printed
    // below covers all the rows.
    sqlite3_close(db);

    auto tamanho = [](const char* f) { return static_cast<double>(fs::file_size(f)) / 1e6; };
    std::printf("%9ld rows: dbf %.1f MB + cdx %.1f MB; SQLite %.1f MB\n", linhas, tamanho("control.dbf"),
                tamanho("icontrol.cdx"), tamanho("control.db"));
    // Steps out of the folder before deleting it, so the process is not left in a directory that
    // no longer exists.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(pasta);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> tamanhos;
    for (int i = 1; i < argc; ++i) tamanhos.push_back(std::atol(argv[i]));
    if (tamanhos.empty()) tamanhos = {1000, 100000, 1000000};
    std::vector<std::vector<Medida>> todas;
    for (long n : tamanhos) todas.push_back(mede(n));

    std::printf("\n%-22s %-5s", "operation", "unit");
    for (long n : tamanhos) std::printf(" | %9ld rows: ours  SQLite  ratio", n);
    std::printf("\n");
    for (std::size_t i = 0; i < todas[0].size(); ++i) {
        std::printf("%-22s %-5s", todas[0][i].nome, todas[0][i].unidade);
        // The ratio is ours over SQLite: 2.00 means the table engine took twice as long.
        for (auto& m : todas) std::printf(" | %15.3f %7.3f %6.2f", m[i].nosso, m[i].sqlite, m[i].nosso / m[i].sqlite);
        std::printf("\n");
    }
    // Shows how the cost of one operation grows with the table: a seek of 2 us in the first size
    // and 3 us in the last prints 1.50. Bulk load and rebuild, given in seconds, are left out
    // because they grow with the rows anyway. First and last are taken as given, so the sizes
    // should be listed in ascending order.
    if (todas.size() > 1) {
        std::printf("\nours, largest over smallest table:");
        for (std::size_t i = 0; i < todas[0].size(); ++i)
            if (std::string(todas[0][i].unidade) != "s")
                std::printf("  %s %.2f", todas[0][i].nome, todas.back()[i].nosso / todas[0][i].nosso);
        std::printf("\n");
    }
    std::printf("(sale, update: medians of 60; seek: mean of 100000; times in the unit shown)\n");
    return 0;
}
