// SiTef card sales ([CNXSRV] StatusTef 1) through the real program: the POS-side client drops
// the requests, the simulated library answers from its defaults or a scenario and keeps its
// journal and server state in the folder, and `control` is read back with an independent DBF
// reader. The crash cases kill the program at each step of a sale and start it again: the
// library's pending state and the table must agree afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "support/Programa.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::inicia;
using kel::teste::le;

namespace {

// Gives the waits below one pair of durations, so a slow start or a slow undo is waited for
// instead of being checked once.
bool ate(const std::function<bool()>& f) { return kel::teste::ate(f, 20s, 20ms); }

// Collects what the command writes to its standard output; callers add 2>&1 when they want the
// error text too. The result is the exit code, or -1 when the pipe could not be opened or the
// shell was ended by a signal.
int executa(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    // pclose waits for the command and returns a wait status, not an exit code: an exit with 3
    // arrives as 768 on Linux until WEXITSTATUS unpacks it.
    const int st = ::pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// One row of control.dbf that is not marked deleted, kept as the text the script in control()
// prints. The amount has two decimals, so it compares directly with the amounts in the journal.
struct Linha {
    std::string status, valor, nsu, tipo;
};

class VendaSitefE2e : public ::testing::Test {
protected:
    // Everything the program reads at its start is put in place here, so a test only has to call
    // sobeEPronto(). A failed ASSERT here makes gtest skip the test body, while TearDown still
    // runs.
    void SetUp() override {
        fs::create_directories(dir / "REQ");
        fs::create_directories(dir / "RESP");
        exe = binario("src/app/Kelvoran");
        ASSERT_TRUE(existe(exe)) << exe;
        ASSERT_TRUE(existe(binario("tools/pos")));
        configura("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
        configura("CNXSRV", "ValidaOpenVPN", "N");
        configura("CNXSRV", "StatusTef", "1");
        configura("CNXSRV", "Empresa", kel::config::formaTexto("0012", 8));
        configura("CNXSRV", "PDV", kel::config::formaTexto("001"));
        configura("PRN", "PinPadHabilitado", "S");
        configura("PRN", "TipoVendaAutomacao", "S");
        configura("PRN", "TimeWaitAprovado", "0");
        kel::teste::escreve(dir / "instalacao.ini", "[Instalacao]\r\nBibliotecaSitef=" + std::string(KEL_SITEF_SIMULADOR) +
                                                        "\r\nSitefCnpjSoftwareHouse=99888777000166\r\n");
        kel::teste::escreve(dir / "clisitef.ini",
                            "[SiTef]\r\nEnderecoIP=127.0.0.1\r\n[PinPadCompartilhado]\r\nPorta=AUTO_USB\r\n");
        ::unsetenv("SITEFSIM_INI");
        ::setenv("SITEFSIM_ESTADO", (dir / "clisitef-sim.estado").c_str(), 1);
        ::setenv("SITEFSIM_DIARIO", (dir / "diario.log").c_str(), 1);
        ::setenv("SITEFSIM_CENARIO", (dir / "cenario.ini").c_str(), 1);
        // Starts each test on an empty scenario, that is, on the library's defaults. The path is
        // already in the environment, so later calls only need to rewrite the content.
        cenario("");
        if (const char* fonte = std::getenv("KEL_SOURCE_DIR")) {
            std::string s;
            executa(std::string(fonte) + "/scripts/driver-folder " + dir.path() + " 2>&1", s);
        }
    }
    // Processes are killed before the journal is read, so the check and the printout see its final
    // content.
    void TearDown() override {
        for (pid_t p : processos) kel::teste::mata(p);
        // Makes a violation noted in the journal fail the test even when all of the test's own
        // expectations held.
        EXPECT_TRUE(eventos("# VIOLACAO").empty()) << le(dir / "diario.log");
        ::unsetenv("SITEFSIM_ESTADO");
        ::unsetenv("SITEFSIM_DIARIO");
        ::unsetenv("SITEFSIM_CENARIO");
        // HasFailure also covers the expectation just above, so a violation alone is enough to
        // print the files.
        if (HasFailure())
            std::printf("--- journal\n%s--- state\n%s--- program stderr\n%s", le(dir / "diario.log").c_str(),
                        le(dir / "clisitef-sim.estado").c_str(), le(dir / "saida.txt.err").c_str());
    }
    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        kel::teste::configuraPasta(dir.path(), secao, chave, valor);
    }
    void cenario(const std::string& t) { kel::teste::escreve(dir / "cenario.ini", t); }

    pid_t sobe() {
        // Removes the marker of an earlier run; otherwise sobeEPronto() could take the old file
        // for the new process being ready. A missing file is not an error for fs::remove.
        fs::remove(dir / "RESP/Ativo.001");
        pid_t p = inicia({exe, "--home", dir.path()}, dir / "saida.txt");
        if (p > 0) processos.push_back(p);
        return p;
    }
    // Waits in two stages: first for the marker file, then until the client gets through. A failed
    // ASSERT in here leaves only this helper, not the test that called it.
    void sobeEPronto() {
        ASSERT_GT(sobe(), 0);
        ASSERT_TRUE(ate([&] { return existe(dir / "RESP/Ativo.001"); })) << le(dir / "saida.txt.err");
        ASSERT_TRUE(kel::teste::ateAtender([&](std::vector<std::string> a) { return pos(std::move(a)); }))
            << le(dir / "saida.txt.err");
    }
    // Kills the process started last and drops its pid, so TearDown does not signal a number that
    // may by then belong to another process.
    void mata() {
        ASSERT_FALSE(processos.empty());
        kel::teste::mata(processos.back());
        processos.pop_back();
    }
    // Puts the wait option ahead of the caller's arguments. The client's output lands in saidaPos,
    // which venda() parses and the failure messages print.
    int pos(std::vector<std::string> args) {
        args.insert(args.begin(), {"--espera-resposta", "25"});
        return kel::teste::executaPos(dir.path(), std::move(args), 40s, saidaPos);
    }
    // Runs one sale and returns the fields of its reply. For example, id 2001 with "--confirma"
    // becomes: --id 2001 --confirma CRT 003-000=1250 011-000=20. Without a decision the sale is
    // left open. The client's exit code stays in codigoPos, and the result is empty when the
    // output shows no reply.
    kel::Campos venda(const std::string& id, const std::vector<std::string>& campos, const std::string& decisao = "") {
        std::vector<std::string> a = {"--id", id};
        if (!decisao.empty()) a.push_back(decisao);
        a.push_back("CRT");
        a.insert(a.end(), campos.begin(), campos.end());
        codigoPos = pos(a);
        const std::size_t i = saidaPos.find("--- intpos.001\n");
        if (i == std::string::npos) return {};
        // 15 is the length of the marker searched for above, line break included; the two must
        // change together.
        std::string texto = saidaPos.substr(i + 15);
        // The next "--- " heading ends the reply. When none follows, find gives npos and substr
        // keeps the whole rest.
        return kel::pdv::interpreta(texto.substr(0, texto.find("--- ")));
    }
    // Reads the journal again at each call, which is what lets the ate() conditions see new lines.
    // Only lines that start with the prefix count, in file order.
    std::vector<std::string> eventos(const std::string& prefixo) {
        std::vector<std::string> v;
        std::istringstream in(le(dir / "diario.log"));
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefixo, 0) == 0) v.push_back(l);
        return v;
    }
    // Payments the library still waits to finish.
    int pendentesNoSimulador() {
        int n = 0;
        std::istringstream in(le(dir / "clisitef-sim.estado"));
        for (std::string l; std::getline(in, l);) n += l.rfind("P;", 0) == 0 ? 1 : 0;
        return n;
    }
    // Reads the table with a Python script instead of the project's own code, so a mistake in the
    // program's DBF writing cannot hide behind the same mistake in reading.
    std::vector<Linha> control() {
        // No sale may have been written yet, and the crash test deletes the table; both count as
        // no rows, not as a script failure.
        if (!existe(dir / "control.dbf")) return {};
        const std::string script = dir / "le_control.py";
        kel::teste::escreve(script,
                            "import dbf\n"
                            "t = dbf.Table('" + (dir / "control.dbf") + "', codepage='cp1252')\n"
                            "t.open()\n"
                            "for r in t:\n"
                            "    if dbf.is_deleted(r): continue\n"
                            "    print('|'.join([r.status, '%.2f' % r.valor, str(r.nsu), r.tipocartao]))\n"
                            "t.close()\n");
        std::string saida;
        EXPECT_EQ(executa("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + script + " 2>&1", saida), 0) << saida;
        std::vector<Linha> v;
        std::istringstream in(saida);
        for (std::string l; std::getline(in, l);) {
            std::vector<std::string> c;
            std::size_t a = 0;
            // Takes the pieces before each '|'; the last column has none after it and is added
            // after the loop. " |12.50|7|D" gives " ", "12.50", "7" and "D".
            for (std::size_t b; (b = l.find('|', a)) != std::string::npos; a = b + 1) c.push_back(l.substr(a, b - a));
            c.push_back(l.substr(a));
            // Standard error is mixed into the output, so lines without exactly four columns, such
            // as a warning, are left out.
            if (c.size() == 4) v.push_back({c[0], c[1], c[2], c[3]});
        }
        return v;
    }
    // Counts journal lines of one event for one amount. The text around the amount makes the match
    // exact: "2.50" does not match " valor=12.50 ".
    int finalizadas(const std::string& evento, const std::string& valor) {
        int n = 0;
        for (const auto& e : eventos(evento)) n += e.find(" valor=" + valor + " ") != std::string::npos ? 1 : 0;
        return n;
    }
    // The library and the table agree on the sale of that amount: nothing waits in the
    // library, it was finished once, and only a confirmed sale has a confirmed row.
    void concordam(const std::string& valor) {
        SCOPED_TRACE("valor " + valor);
        EXPECT_EQ(pendentesNoSimulador(), 0) << le(dir / "clisitef-sim.estado");
        const int confirmada = finalizadas("# CONFIRMADA", valor), desfeita = finalizadas("# DESFEITA", valor);
        // Both counters are added, so a payment confirmed and then undone fails here as well as
        // one finished twice.
        EXPECT_LE(confirmada + desfeita, 1) << "finished at most once";
        int confirmadasNaTabela = 0;
        for (const auto& l : control())
            if (l.valor == valor && l.status == " ") ++confirmadasNaTabela;
        // A status of one blank marks a confirmed row. An undone sale may leave a row with another
        // status or no row; both give 0 on each side.
        EXPECT_EQ(confirmadasNaTabela, confirmada);
    }
    std::string req() const { return dir / "REQ"; }

    kel::teste::TempDir dir;
    std::string exe, saidaPos;
    int codigoPos = -1;
    // Processes started and not yet killed, the current one last.
    std::vector<pid_t> processos;
};

TEST_F(VendaSitefE2e, DebitoAprovadoConfirmadoEGravado) {
    sobeEPronto();
    // The amount goes in as cents without a separator: 1250 must reach the library and the table
    // as 12.50.
    kel::Campos r = venda("2001", {"003-000=1250", "011-000=20"}, "--confirma");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("000-000"), "CRT");
    EXPECT_EQ(r.get("001-000"), "2001");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_NE(saidaPos.find("SIMULADOR - SEM VALOR"), std::string::npos) << saidaPos;
    // The confirmation and the row are polled for, because the client's return does not prove that
    // both are already written.
    ASSERT_TRUE(ate([&] { return finalizadas("# CONFIRMADA", "12.50") == 1 && control().size() == 1; }))
        << le(dir / "diario.log");
    const auto i = eventos("IniciaFuncaoSiTefInterativo(2, \"12.50\"");
    EXPECT_EQ(i.size(), 1u) << le(dir / "diario.log");
    const auto v = control();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].status, " ");
    EXPECT_EQ(v[0].valor, "12.50");
    EXPECT_EQ(v[0].tipo, "D");
    EXPECT_EQ(pendentesNoSimulador(), 0);
    concordam("12.50");
    // The program is stopped before its settings are read from this process. The paths are pointed
    // at the test folder first, and a finished sale must have left the blank transaction record.
    mata();
    kel::paths::setPrograma(dir.path());
    kel::config::reinicia();
    EXPECT_EQ(kel::config::ler("DADOS", "DadosTransacaoSITEF"), "0|  /  /    |      |0");
    kel::config::reinicia();
}

TEST_F(VendaSitefE2e, NcnDesfaz) {
    sobeEPronto();
    // The reply still says "0" because it reports the approval; the undo is the client's later
    // decision and shows only in the journal.
    EXPECT_EQ(venda("2002", {"003-000=700", "011-000=20"}, "--desfaz").get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return finalizadas("# DESFEITA", "7.00") == 1; })) << le(dir / "diario.log");
    EXPECT_EQ(pendentesNoSimulador(), 0);
    concordam("7.00");
}

TEST_F(VendaSitefE2e, DoisCartoesEDepoisCnfConfirmamAmbos) {
    sobeEPronto();
    // Field 900-000=1 and no decision keep the first payment open, so the single confirmation sent
    // with the second sale has to finish both.
    EXPECT_EQ(venda("2003", {"003-000=600", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(venda("2004", {"003-000=400", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return eventos("# CONFIRMADA").size() == 2; })) << le(dir / "diario.log");
    EXPECT_EQ(pendentesNoSimulador(), 0);
    EXPECT_TRUE(eventos("# DESFEITA").empty());
}

// Killed at each step of a sale, then started again: what the library approved and the
// program did not finish is undone, nothing stays pending, and the table agrees.
TEST_F(VendaSitefE2e, QuedaEmCadaPassoDaVenda) {
    struct Caso {
        std::string nome, cenario, valor;
        std::function<void()> ate;  // runs the sale up to the kill
    };
    // The cases share one folder and one journal, so each payment has its own amount; that is how
    // finalizadas() tells them apart.
    const std::vector<Caso> casos = {
        {"no meio da funcao",
         "[funcao]\ninicio = inicia\nfuncao = 2\npasso = 2 texto=\"INSIRA O CARTAO\"\npasso = 23 vezes=sempre\n",
         "3.00",
         [&] {
             // The last scenario step repeats forever, so this sale never gets a reply and the
             // client must not wait for one.
             ASSERT_EQ(pos({"--sem-resposta", "--id", "3001", "CRT", "003-000=300", "011-000=20"}), 0) << saidaPos;
             // More than three continuation calls show that the function is in its loop when the
             // kill comes.
             ASSERT_TRUE(ate([&] { return eventos("ContinuaFuncaoSiTefInterativoA").size() > 3; }));
         }},
        {"aprovada, esperando o CNF", "", "4.00",
         [&] {
             EXPECT_EQ(venda("3002", {"003-000=400", "011-000=20"}).get("009-000"), "0") << saidaPos;
             // One pending payment proves that the kill falls between approval and decision.
             ASSERT_EQ(pendentesNoSimulador(), 1);
         }},
        {"segundo cartao da venda multipla", "", "5.00",
         [&] {
             EXPECT_EQ(venda("3003", {"003-000=500", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
             EXPECT_EQ(venda("3004", {"003-000=250", "011-000=20"}).get("009-000"), "0") << saidaPos;
             ASSERT_EQ(pendentesNoSimulador(), 2);
         }},
        {"depois da confirmacao", "", "6.00",
         [&] {
             EXPECT_EQ(venda("3005", {"003-000=600", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
             // Waits for the journal line and the row together, so this kill comes after the sale
             // is complete and the restart must leave it confirmed.
             ASSERT_TRUE(ate([&] { return finalizadas("# CONFIRMADA", "6.00") == 1 && control().size() == 1; }));
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rows of the previous case would spoil the row count; the journal is kept for the checks
        // after the loop.
        fs::remove(dir / "control.dbf");
        cenario(c.cenario);
        sobeEPronto();
        c.ate();
        mata();
        // Returns to the defaults before the restart, so the recovery does not meet the endless
        // step of the first case.
        cenario("");
        sobeEPronto();
        ASSERT_TRUE(ate([&] { return pendentesNoSimulador() == 0; })) << le(dir / "clisitef-sim.estado");
        concordam(c.valor);
        // A program that has recovered must also still answer the client.
        EXPECT_EQ(pos({"--id", "3099", "ATV"}), 0) << saidaPos;
        mata();
    }
    // concordam() accepts either outcome, so the direction is checked here: approved sales without
    // a decision must be undone. The 2.50 is the second card of the multiple sale, which the loop
    // does not look at.
    EXPECT_TRUE(finalizadas("# CONFIRMADA", "4.00") == 0);
    EXPECT_EQ(finalizadas("# DESFEITA", "4.00"), 1);
    EXPECT_EQ(finalizadas("# DESFEITA", "5.00"), 1) << "the first payment of the session is undone too";
    EXPECT_EQ(finalizadas("# DESFEITA", "2.50"), 1);
}

}  // namespace
