// Card sales through the real program: the POS-side client drops the requests, the
// simulated Scope library answers the card side from a scenario and keeps a journal, and
// the table `control` is read back with an independent DBF reader. The crash cases kill
// the program at each step of a sale and start it again: the back-end and the table must
// agree afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "support/LocaleVirgula.h"
#include "support/Programa.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::inicia;
using kel::teste::le;

namespace {

// Sales' waits read the table through python at each poll: a longer bound and step.
bool ate(const std::function<bool()>& f) { return kel::teste::ate(f, 20s, 20ms); }

int executa(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    const int st = ::pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// One row of `control` as the independent reader sees it.
struct Linha {
    std::string controle, status, valor, nsu, codaut, tipo, parcelas, data, hora;
};

// One scenario operation of the simulated library.
std::string operacao(const std::string& inicio, const std::string& nsu, const std::vector<std::string>& passos) {
    std::string s = "[operacao]\ninicio = " + inicio + "\n";
    for (const auto& p : passos) s += "passo = " + p + "\n";
    return s + "nsu = " + nsu + "\ncontrole = CTL" + nsu + "\nautorizacao = A" + nsu + "\n";
}
const std::vector<std::string> kDebito = {"ocupado 2", "estado FC09 espera=1", "estado FC46", "aprova"};
const std::vector<std::string> kCreditoAVista = {"ocupado 2", "estado FC09 espera=1", "estado FC46", "aprova"};
const std::vector<std::string> kCreditoParcelado = {"ocupado 2",           "estado FC09 espera=0",
                                                    "estado FC0A espera=2", "estado FC0E espera=3",
                                                    "estado FC46",          "aprova"};

class VendaE2e : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(req());
        fs::create_directories(resp());
        fs::create_directories(dir / "c");
        exe = binario("src/app/Kelvoran");
        ASSERT_TRUE(existe(exe)) << exe;
        ASSERT_TRUE(existe(binario("tools/pos")));
        // The shop: no VPN check, the Scope road, no PIN pad of its own, the sale type from
        // the POS, no pause after an approval.
        configura("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
        configura("CNXSRV", "ValidaOpenVPN", "N");
        configura("CNXSRV", "Empresa", kel::config::formaTexto("0001", 8));
        configura("CNXSRV", "Filial", kel::config::formaTexto("001", 4));
        configura("CNXSRV", "PDV", kel::config::formaTexto("001"));
        configura("PRN", "PinPadHabilitado", "N");
        configura("PRN", "TipoVendaAutomacao", "S");
        configura("PRN", "TimeWaitAprovado", "0");
        configura("PRN", "GerarLog", "S");
        kel::teste::escreve(dir / "instalacao.ini", "[Instalacao]\r\nBibliotecaScope=" + binario("platform/scope/libScopeApi.so") +
                                                        "\r\nRaizDriveC=" + (dir / "c") + "\r\n");
        kel::teste::escreve(dir / "scope.ini", "[0001001]\r\nName=127.0.0.1\r\nPort=2046\r\nTimeOutAdm=60\r\n"
                                               "[SCOPEAPI]\r\nArqControlPath=" + (dir / "c") + "\r\n");
        ::setenv("SCOPESIM_INI", (dir / "scope.ini").c_str(), 1);
        ::setenv("SCOPESIM_CENARIO", (dir / "cenario.ini").c_str(), 1);
        ::setenv("SCOPESIM_DIARIO", (dir / "diario.log").c_str(), 1);
        if (const char* fonte = std::getenv("KEL_SOURCE_DIR")) {
            std::string s;
            executa(std::string(fonte) + "/scripts/driver-folder " + dir.path() + " 2>&1", s);
        }
    }
    void TearDown() override {
        for (pid_t p : processos) kel::teste::mata(p);
        ::unsetenv("SCOPESIM_INI");
        ::unsetenv("SCOPESIM_CENARIO");
        ::unsetenv("SCOPESIM_DIARIO");
        if (HasFailure()) {
            std::printf("--- journal\n%s--- program stderr\n%s", le(dir / "diario.log").c_str(),
                        le(dir / "saida.txt.err").c_str());
        }
    }
    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        kel::teste::configuraPasta(dir.path(), secao, chave, valor);
    }
    void cenario(const std::string& operacoes) { kel::teste::escreve(dir / "cenario.ini", "[geral]\nrepete = nao\n" + operacoes); }

    pid_t sobe() {
        fs::remove(resp() + "/Ativo.001");
        pid_t p = inicia({exe, "--home", dir.path()}, dir / "saida.txt");
        if (p > 0) processos.push_back(p);
        return p;
    }
    // Started and serving (the watcher starts once the back-end is up).
    void sobeEPronto() {
        ASSERT_GT(sobe(), 0);
        ASSERT_TRUE(ate([&] { return existe(resp() + "/Ativo.001"); })) << le(dir / "saida.txt.err");
        bool pronto = false;
        for (int i = 0; i < 30 && !pronto; ++i) pronto = pos({"--espera-sts", "1", "--id", "pronto", "ATV"}) == 0;
        ASSERT_TRUE(pronto) << le(dir / "saida.txt.err");
    }
    void mata() {
        ASSERT_FALSE(processos.empty());
        kel::teste::mata(processos.back());
        processos.pop_back();
    }
    // The client's exit code; its output in `saidaPos`.
    int pos(std::vector<std::string> args) {
        args.insert(args.begin(), {"--espera-resposta", "25"});
        return kel::teste::executaPos(dir.path(), std::move(args), 40s, saidaPos);
    }
    // A sale request through the client; the answer's fields (none when it got no answer).
    kel::Campos venda(const std::string& id, const std::vector<std::string>& campos,
                      const std::string& decisao = "") {
        std::vector<std::string> a = {"--id", id};
        if (!decisao.empty()) a.push_back(decisao);
        a.push_back("CRT");
        a.insert(a.end(), campos.begin(), campos.end());
        codigoPos = pos(a);
        const std::size_t i = saidaPos.find("--- intpos.001\n");
        if (i == std::string::npos) return {};
        std::string texto = saidaPos.substr(i + 15);
        const std::size_t f = texto.find("--- ");
        return kel::pdv::interpreta(texto.substr(0, f));
    }

    // The journal's events ("# ...") of the simulated library, every process of the test.
    std::vector<std::string> eventos(const std::string& prefixo) {
        std::vector<std::string> v;
        std::istringstream in(le(dir / "diario.log"));
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefixo, 0) == 0) v.push_back(l);
        return v;
    }
    int conta(const std::string& prefixo, const std::string& nsu) {
        int n = 0;
        for (const auto& e : eventos(prefixo)) {
            // "nsu=X " in the transaction events, ";X;" in the undone-after-a-crash lines
            if (e.find("nsu=" + nsu + " ") != std::string::npos || e.find(";" + nsu + ";") != std::string::npos) ++n;
        }
        return n;
    }
    // The rows of control.dbf, read by python3-dbf.
    std::vector<Linha> control() {
        if (!existe(dir / "control.dbf")) return {};
        const std::string script = dir / "le_control.py";
        kel::teste::escreve(script,
                            "import dbf\n"
                            "t = dbf.Table('" + (dir / "control.dbf") + "', codepage='cp1252')\n"
                            "t.open()\n"
                            "for r in t:\n"
                            "    if dbf.is_deleted(r): continue\n"
                            "    print('|'.join([r.controle.strip(), r.status, '%.2f' % r.valor, str(r.nsu),\n"
                            "                    r.codaut.strip(), r.tipocartao, str(r.parcelas), str(r.data), r.hora]))\n"
                            "t.close()\n");
        std::string saida;
        EXPECT_EQ(executa("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + script + " 2>&1", saida), 0) << saida;
        std::vector<Linha> v;
        std::istringstream in(saida);
        for (std::string l; std::getline(in, l);) {
            std::vector<std::string> c;
            std::size_t a = 0;
            for (std::size_t b; (b = l.find('|', a)) != std::string::npos; a = b + 1) c.push_back(l.substr(a, b - a));
            c.push_back(l.substr(a));
            if (c.size() == 9) v.push_back({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]});
        }
        return v;
    }
    std::string status() {
        std::string s;
        for (const auto& l : control()) s += l.status;
        return s;
    }
    // The back-end and the table agree: every sale confirmed on one is confirmed on the
    // other, none is approved or confirmed twice, and nothing is left pending in the
    // back-end.
    void concordam(const std::vector<std::string>& nsus) {
        std::map<std::string, std::string> linhaPorNsu;
        for (const auto& l : control()) linhaPorNsu[l.nsu] = l.status;
        for (const auto& nsu : nsus) {
            SCOPED_TRACE("nsu " + nsu);
            EXPECT_EQ(conta("# APROVADA", nsu), 1);
            const int confirmada = conta("# CONFIRMADA", nsu);
            const int desfeita = conta("# DESFEITA", nsu);  // also "# DESFEITA anterior"
            EXPECT_EQ(confirmada + desfeita, 1) << "finished once on the back-end";
            auto it = linhaPorNsu.find(nsu);
            if (confirmada) {
                ASSERT_NE(it, linhaPorNsu.end()) << "confirmed on the back-end, missing in control";
                EXPECT_EQ(it->second, " ");
            } else if (it != linhaPorNsu.end()) {
                EXPECT_NE(it->second, " ") << "undone on the back-end, confirmed in control";
            }
        }
    }
    std::string req() const { return dir / "REQ"; }
    std::string resp() const { return dir / "RESP"; }

    kel::teste::TempDir dir;
    std::string exe, saidaPos;
    int codigoPos = -1;
    std::vector<pid_t> processos;
};

TEST_F(VendaE2e, DebitoAprovadoEConfirmado) {
    cenario(operacao("ScopeCompraCartaoDebito", "300001", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1001", {"003-000=1000", "011-000=20"}, "--confirma");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("000-000"), "CRT");
    EXPECT_EQ(r.get("001-000"), "1001");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("011-000"), "20");
    EXPECT_EQ(r.get("731-000"), "2");
    EXPECT_EQ(r.get("732-000"), "1");
    EXPECT_EQ(r.get("729-000"), "2");  // the POS confirms
    EXPECT_EQ(r.get("999-999"), "0");
    EXPECT_NE(saidaPos.find("SIMULADOR - SEM VALOR"), std::string::npos) << saidaPos;  // the receipt
    EXPECT_NE(saidaPos.find("000-000 = CNF\r\n001-000 = 1001\r\n999-999 = 0"), std::string::npos) << saidaPos;
    ASSERT_TRUE(ate([&] { return conta("# CONFIRMADA", "300001") == 1 && control().size() == 1; }));
    std::vector<Linha> v = control();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].status, " ");
    EXPECT_EQ(v[0].valor, "10.00");
    EXPECT_EQ(v[0].nsu, "300001");
    EXPECT_EQ(v[0].tipo, "D");
    EXPECT_EQ(v[0].controle, "CTL300001");
    EXPECT_FALSE(v[0].codaut.empty());
    concordam({"300001"});
}

// The shop's own locale (decimal comma, as the Qt application applies it): the amount of
// the POS, the answer and the table row keep their values.
TEST_F(VendaE2e, DebitoSobLocaleVirgula) {
    kel::teste::AmbienteVirgula ambiente;
    if (ambiente.indisponivel()) GTEST_SKIP() << ambiente.motivo();
    ASSERT_TRUE(ambiente.ativo()) << ambiente.motivo();
    configura("PRN", "TaxaDebito", "    2.50");  // a stored number with a point
    cenario(operacao("ScopeCompraCartaoDebito", "300040", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1040", {"003-000=1234", "011-000=20"}, "--confirma");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("003-000"), "1234");
    ASSERT_TRUE(ate([&] { return conta("# CONFIRMADA", "300040") == 1 && control().size() == 1; }));
    const std::vector<Linha> v = control();
    EXPECT_EQ(v[0].valor, "12.34");
    EXPECT_EQ(v[0].status, " ");
    const auto aprovadas = eventos("# APROVADA");
    ASSERT_EQ(aprovadas.size(), 1u);
    EXPECT_NE(aprovadas[0].find(" valor=1234 "), std::string::npos) << aprovadas[0];
    concordam({"300040"});
}

TEST_F(VendaE2e, CreditoParceladoPelaLoja) {
    cenario(operacao("ScopeCompraCartaoCredito", "300002", kCreditoParcelado));
    sobeEPronto();
    kel::Campos r = venda("1002", {"003-000=30000", "011-000=11", "018-000=3"}, "--confirma");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("011-000"), "11");
    EXPECT_EQ(r.get("731-000"), "1");
    EXPECT_EQ(r.get("732-000"), "3");
    EXPECT_EQ(r.get("017-000"), "0");
    ASSERT_TRUE(ate([&] { return control().size() == 1; }));
    std::vector<Linha> v = control();
    EXPECT_EQ(v[0].status, " ");
    EXPECT_EQ(v[0].valor, "300.00");
    EXPECT_EQ(v[0].parcelas, "3");
    EXPECT_EQ(v[0].tipo, "C");
    EXPECT_TRUE(eventos("# VIOLACAO").empty());  // every question answered as expected
    concordam({"300002"});
}

// The library declines; the try-again question is closed by the transaction time-out, as an
// unattended till would leave it.
TEST_F(VendaE2e, DebitoNegado) {
    configura("PRN", "TimeWaitTimeOutCanc", "3");
    cenario(operacao("ScopeCompraCartaoDebito", "300003", {"ocupado 2", "fim FFFF"}));
    sobeEPronto();
    kel::Campos r = venda("1003", {"003-000=1000", "011-000=20"});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "77");
    EXPECT_EQ(r.get("001-000"), "1003");
    EXPECT_TRUE(eventos("# APROVADA").empty());
    EXPECT_TRUE(eventos("# CONFIRMADA").empty());
    EXPECT_TRUE(control().empty());
    // Served again at once: no confirmation is waited for.
    EXPECT_EQ(pos({"--id", "1004", "ATV"}), 0) << saidaPos;
}

TEST_F(VendaE2e, NcnDesfaz) {
    cenario(operacao("ScopeCompraCartaoDebito", "300004", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1005", {"003-000=2500", "011-000=20"}, "--desfaz");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "0");
    ASSERT_TRUE(ate([&] { return control().size() == 1; }));
    EXPECT_EQ(status(), "D");
    EXPECT_EQ(conta("# DESFEITA", "300004"), 1);
    EXPECT_EQ(conta("# CONFIRMADA", "300004"), 0);
    concordam({"300004"});
}

TEST_F(VendaE2e, DoisCartoesEDepoisCnf) {
    cenario(operacao("ScopeCompraCartaoDebito", "300005", kDebito) +
            operacao("ScopeCompraCartaoCredito", "300006", kCreditoAVista));
    sobeEPronto();
    kel::Campos a = venda("1006", {"003-000=600", "011-000=20", "900-000=1"});
    EXPECT_EQ(a.get("009-000"), "0") << saidaPos;
    kel::Campos b = venda("1007", {"003-000=400", "011-000=10", "900-000=1"});
    EXPECT_EQ(b.get("009-000"), "0") << saidaPos;
    EXPECT_EQ(b.get("011-000"), "10");
    EXPECT_EQ(status(), "PP");
    EXPECT_TRUE(eventos("# CONFIRMADA").empty());
    EXPECT_EQ(pos({"--id", "1008", "CNF"}), 0) << saidaPos;
    ASSERT_TRUE(ate([&] { return status() == "  "; })) << status();
    EXPECT_EQ(eventos("# CONFIRMADA").size(), 2u);
    concordam({"300005", "300006"});
}

TEST_F(VendaE2e, TipoDesligadoResponde66) {
    configura("PRN", "DebitoPreDatado", "N");
    cenario(operacao("ScopeCompraCartaoDebito", "300007", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1009", {"003-000=1000", "011-000=21", "900-000=@"});
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("009-000"), "66");
    EXPECT_TRUE(eventos("# APROVADA").empty());
    EXPECT_TRUE(control().empty());
    EXPECT_EQ(pos({"--id", "1010", "ATV"}), 0) << saidaPos;
}

// Killed once the POS has the approved answer: the sale is still pending on the back-end,
// which undoes it when the program starts again; no row says it was confirmed, and the
// POS's late CNF confirms nothing.
TEST_F(VendaE2e, QuedaDepoisDaResposta) {
    cenario(operacao("ScopeCompraCartaoDebito", "300010", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1011", {"003-000=1000", "011-000=20"});
    ASSERT_EQ(r.get("009-000"), "0") << saidaPos;
    mata();
    EXPECT_TRUE(control().empty());

    // The start-up undoes what the library still holds (and tells the operator so).
    ASSERT_GT(sobe(), 0);
    ASSERT_TRUE(ate([&] { return conta("# DESFEITA anterior", "300010") == 1; })) << le(dir / "diario.log");
    mata();
    cenario("");
    sobeEPronto();
    EXPECT_EQ(pos({"--id", "1012", "CNF"}), 0) << saidaPos;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(conta("# CONFIRMADA", "300010"), 0);
    EXPECT_TRUE(control().empty());
    concordam({"300010"});
}

// Killed while the last payment of a multi-payment sale waits for its CNF (an ATV was just
// answered there): all three payments are undone at the next start, the first two stay
// pending in the table, and a later session's outcome does not sweep them along.
TEST_F(VendaE2e, QuedaNaEsperaDoCnf) {
    cenario(operacao("ScopeCompraCartaoDebito", "300020", kDebito) +
            operacao("ScopeCompraCartaoDebito", "300021", kDebito) +
            operacao("ScopeCompraCartaoDebito", "300022", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1020", {"003-000=600", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(venda("1021", {"003-000=400", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(venda("1022", {"003-000=300", "011-000=20"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(pos({"--id", "1023", "ATV"}), 0) << saidaPos;  // answered during the wait
    mata();
    EXPECT_EQ(status(), "PP");

    ASSERT_GT(sobe(), 0);
    ASSERT_TRUE(ate([&] { return eventos("# DESFEITA anterior").size() == 3; })) << le(dir / "diario.log");
    mata();

    cenario(operacao("ScopeCompraCartaoDebito", "300023", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1024", {"003-000=500", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(pos({"--id", "1025", "CNF"}), 0) << saidaPos;  // closes the new session
    ASSERT_TRUE(ate([&] {
        const auto v = control();
        return v.size() == 3 && v[2].status == " ";
    }));
    EXPECT_EQ(status(), "PP ");
    concordam({"300020", "300021", "300022", "300023"});
}

// Killed after the confirmation was done: nothing is undone at the next start and the row
// stays confirmed.
TEST_F(VendaE2e, QuedaDepoisDaConfirmacao) {
    cenario(operacao("ScopeCompraCartaoDebito", "300030", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1030", {"003-000=1000", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return conta("# CONFIRMADA", "300030") == 1 && status() == " "; }));
    mata();
    cenario("");
    sobeEPronto();
    EXPECT_TRUE(eventos("# DESFEITA").empty());
    EXPECT_EQ(status(), " ");
    concordam({"300030"});
}

}  // namespace
