// Card sales through the real program: the POS-side client drops the requests, the
// simulated Scope library answers the card side from a scenario and keeps a journal, and
// the table `control` is read back with an independent DBF reader. The crash cases kill
// the program at each step of a sale and start it again: the back-end and the table must
// agree afterwards. The refusal cases check that nothing reaches the library.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "support/LocaleVirgula.h"
#include "support/PastaImutavel.h"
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

// Kills the program the moment the library's journal has an event line that begins with
// `evento` and names `nsu`: a crash at that very step of the sale, as a power cut would
// make it.
class MataNoDiario {
public:
    MataNoDiario(std::string diario, pid_t pid, std::string evento, std::string nsu)
        : diario_(std::move(diario)), pid_(pid), evento_(std::move(evento)), nsu_(std::move(nsu)) {
        t_ = std::thread([this] { vigia(); });
    }
    ~MataNoDiario() {
        para_ = true;
        t_.join();
    }
    bool matou() const { return matou_; }

private:
    void vigia() {
        std::size_t lidos = 0;
        std::string resto;
        const auto fim = std::chrono::steady_clock::now() + 40s;
        while (!para_ && std::chrono::steady_clock::now() < fim) {
            std::ifstream f(diario_, std::ios::binary);
            if (f && f.seekg(static_cast<std::streamoff>(lidos))) {
                std::string novo{std::istreambuf_iterator<char>(f), {}};
                lidos += novo.size();
                resto += novo;
                for (std::size_t nl; (nl = resto.find('\n')) != std::string::npos; resto.erase(0, nl + 1)) {
                    const std::string l = resto.substr(0, nl);
                    if (l.rfind(evento_, 0) == 0 && l.find("nsu=" + nsu_ + " ") != std::string::npos) {
                        ::kill(pid_, SIGKILL);
                        matou_ = true;
                        return;
                    }
                }
            }
            std::this_thread::sleep_for(200us);
        }
    }
    std::string diario_;
    pid_t pid_;
    std::string evento_, nsu_;
    std::atomic<bool> para_{false}, matou_{false};
    std::thread t_;
};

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
        // what the program did that the card library refuses, in every process of the test
        EXPECT_TRUE(eventos("# VIOLACAO").empty()) << le(dir / "diario.log");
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
    // The same for a request that is expected to get no status or no answer.
    int posSemEspera(std::vector<std::string> args) {
        args.insert(args.begin(), {"--espera-sts", "3", "--espera-resposta", "4"});
        return kel::teste::executaPos(dir.path(), std::move(args), 20s, saidaPos);
    }
    // Started again after a crash. When the library still held transactions of the dead
    // run (`desfeitas` undo lines in the journal in all), their undo box holds the start-up:
    // it is ended once the rows were settled, and started once more.
    void sobeDepoisDaQueda(std::size_t desfeitas) {
        if (desfeitas > 0) {
            ASSERT_GT(sobe(), 0);
            ASSERT_TRUE(ate([&] {
                return eventos("# DESFEITA anterior").size() >= desfeitas && status().find('P') == std::string::npos;
            })) << status() << "\n" << le(dir / "diario.log");
            EXPECT_EQ(eventos("# DESFEITA anterior").size(), desfeitas);
            mata();
        }
        sobeEPronto();
    }
    std::string log() const { return le(kel::NOMEARQUIVOLOG("Kelvoran")); }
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
    // The back-end and the table agree: every payment approved once and finished once on
    // the back-end; a confirmed one has exactly one row, confirmed; an undone one has no row
    // or one undone; no row is left pending.
    void concordam(const std::vector<std::string>& nsus) {
        std::multimap<std::string, std::string> linhasPorNsu;
        const std::vector<Linha> linhas = control();
        for (const auto& l : linhas) {
            linhasPorNsu.emplace(l.nsu, l.status);
            EXPECT_NE(l.status, "P") << "row " << l.controle << " left pending";
        }
        for (const auto& nsu : nsus) {
            SCOPED_TRACE("nsu " + nsu);
            EXPECT_EQ(conta("# APROVADA", nsu), 1);
            const int confirmada = conta("# CONFIRMADA", nsu);
            const int desfeita = conta("# DESFEITA", nsu);  // also "# DESFEITA anterior"
            EXPECT_EQ(confirmada + desfeita, 1) << "finished once on the back-end";
            const auto [primeira, fim] = linhasPorNsu.equal_range(nsu);
            const auto n = std::distance(primeira, fim);
            if (confirmada) {
                ASSERT_EQ(n, 1) << "a confirmed payment has exactly one row";
                EXPECT_EQ(primeira->second, " ");
            } else {
                ASSERT_LE(n, 1);
                if (n == 1) {
                    EXPECT_EQ(primeira->second, "D") << "undone on the back-end, not in control";
                }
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

// The transaction time-out ends the QR-code wait of a wallet payment, and the library approves
// as the flow acknowledges the state (the customer had paid). The payment stands, so the POS
// is told it was approved, first or later payment of a multi-payment sale alike; no payment
// the POS was told failed is ever confirmed.
TEST_F(VendaE2e, TempoEsgotadoNoQrCodeComAAprovacaoDada) {
    configura("PRN", "TimeWaitTimeOutCanc", "3");
    configura("PRN", "CarteirasDigitais", "S");
    // the PIN pad the program shares with the library, where the QR-code check looks
    configura("PRN", "PinPadHabilitado", "S");
    configura("CNXSRV", "PinPad", kel::config::formaTexto("COM3"));
    kel::teste::escreve(dir / "scope.ini", "[0001001]\r\nName=127.0.0.1\r\nPort=2046\r\nTimeOutAdm=60\r\nThinClient=s\r\n"
                                           "[SCOPEAPI]\r\nArqControlPath=" + (dir / "c") + "\r\n");
    const std::vector<std::string> kCarteira = {"ocupado 2", "estado FC34 espera=400", "estado FCF3 linha2=\"PAGUE\"",
                                                "aprova"};
    const struct {
        const char* nome;
        std::vector<std::string> nsus;  // in the order of the payments
        int carteira;                   // which payment is the wallet's
    } casos[] = {
        {"primeiro pagamento", {"300040", "300041"}, 0},
        {"pagamento seguinte", {"300042", "300043", "300044"}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string ops;
        for (std::size_t i = 0; i < c.nsus.size(); ++i)
            ops += static_cast<int>(i) == c.carteira ? operacao("ScopeCarteiraVirtualEx", c.nsus[i], kCarteira)
                                                     : operacao("ScopeCompraCartaoDebito", c.nsus[i], kDebito);
        cenario(ops);
        sobeEPronto();
        std::vector<std::string> falhas;  // the payments the POS was told failed
        for (std::size_t i = 0; i < c.nsus.size(); ++i) {
            const bool carteira = static_cast<int>(i) == c.carteira;
            kel::Campos r = venda("20" + c.nsus[i].substr(4), {"003-000=400", carteira ? "011-000=50" : "011-000=20",
                                                              "900-000=1"});
            EXPECT_EQ(r.get("009-000"), "0") << "payment " << i << "\n" << saidaPos;
            if (r.get("009-000") != "0") falhas.push_back(c.nsus[i]);
        }
        EXPECT_EQ(pos({"--id", "20" + c.nsus[0].substr(4) + "9", "CNF"}), 0) << saidaPos;
        EXPECT_TRUE(ate([&] { return eventos("# CONFIRMADA").size() + falhas.size() >= c.nsus.size(); }));
        for (const auto& nsu : falhas) EXPECT_EQ(conta("# CONFIRMADA", nsu), 0) << "told failed, confirmed: " << nsu;
        concordam(c.nsus);
        mata();
    }
    EXPECT_TRUE(eventos("# CANCELADA").empty());
}

// Killed once the POS has the approved answer: the sale's row is there, pending; the
// back-end undoes the sale at the next start and the row follows it; the POS's late CNF
// confirms nothing.
TEST_F(VendaE2e, QuedaDepoisDaResposta) {
    cenario(operacao("ScopeCompraCartaoDebito", "300010", kDebito));
    sobeEPronto();
    kel::Campos r = venda("1011", {"003-000=1000", "011-000=20"});
    ASSERT_EQ(r.get("009-000"), "0") << saidaPos;
    mata();
    EXPECT_EQ(status(), "P");

    // The start-up undoes what the library still holds, and says so in the log too.
    sobeDepoisDaQueda(1);
    EXPECT_EQ(status(), "D");
    EXPECT_NE(log().find("TRANSAÇÃO TEF ANTERIOR DESFEITA\r\n"
                         "A transação TEF anterior foi desfeita (cancelada). Favor reter o cupom TEF!\r\n"),
              std::string::npos);
    EXPECT_NE(log().find("VENDAS PENDENTES DA EXECUÇÃO ANTERIOR ACERTADAS\r\n"
                         "Transação TEF anterior desfeita: SIM\r\nNº controle: CTL300010 - STATUS \"D\"\r\n"),
              std::string::npos);
    EXPECT_EQ(pos({"--id", "1012", "CNF"}), 0) << saidaPos;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(conta("# CONFIRMADA", "300010"), 0);
    EXPECT_EQ(status(), "D");
    concordam({"300010"});
}

// Killed the moment the library approved, before the program wrote the answer: no answer,
// no row; the back-end undoes the sale at the next start.
TEST_F(VendaE2e, QuedaAntesDaResposta) {
    cenario(operacao("ScopeCompraCartaoDebito", "300040", kDebito));
    sobeEPronto();
    {
        MataNoDiario vigia(dir / "diario.log", processos.back(), "# APROVADA", "300040");
        posSemEspera({"--id", "1040", "CRT", "003-000=1000", "011-000=20"});
        ASSERT_TRUE(ate([&] { return vigia.matou(); }));
    }
    mata();
    sobeDepoisDaQueda(1);
    concordam({"300040"});
}

// Killed just after the library confirmed, before the program set the row: the row is
// pending (or, when the kill came a moment later, confirmed already); the next start finds
// nothing undone and the row says confirmed.
TEST_F(VendaE2e, QuedaLogoDepoisDaConfirmacaoNaBiblioteca) {
    cenario(operacao("ScopeCompraCartaoDebito", "300050", kDebito));
    sobeEPronto();
    {
        MataNoDiario vigia(dir / "diario.log", processos.back(), "# CONFIRMADA", "300050");
        EXPECT_EQ(venda("1050", {"003-000=1000", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
        ASSERT_TRUE(ate([&] { return vigia.matou(); }));
    }
    mata();
    const std::string antes = status();
    EXPECT_TRUE(antes == "P" || antes == " ") << "[" << antes << "]";
    sobeDepoisDaQueda(0);
    EXPECT_TRUE(eventos("# DESFEITA").empty());
    EXPECT_EQ(status(), " ");
    concordam({"300050"});
}

// Killed while the second payment of a multi-payment sale is approved: the first payment's
// row was pending; the next start undoes both payments and no row stays pending.
TEST_F(VendaE2e, QuedaNoMeioDaVendaMultipla) {
    cenario(operacao("ScopeCompraCartaoDebito", "300060", kDebito) +
            operacao("ScopeCompraCartaoDebito", "300061", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1060", {"003-000=600", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(status(), "P");
    {
        MataNoDiario vigia(dir / "diario.log", processos.back(), "# APROVADA", "300061");
        posSemEspera({"--id", "1061", "CRT", "003-000=400", "011-000=20", "900-000=1"});
        ASSERT_TRUE(ate([&] { return vigia.matou(); }));
    }
    mata();
    sobeDepoisDaQueda(2);
    EXPECT_EQ(control().front().status, "D");
    concordam({"300060", "300061"});
}

// Killed while the last payment of a multi-payment sale waits for its CNF (an ATV was just
// answered there): all three payments are undone at the next start and their rows with
// them; a later session's outcome touches only its own row.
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
    EXPECT_EQ(status(), "PPP");

    sobeDepoisDaQueda(3);
    EXPECT_EQ(status(), "DDD");
    mata();

    cenario(operacao("ScopeCompraCartaoDebito", "300023", kDebito));
    sobeEPronto();
    EXPECT_EQ(venda("1024", {"003-000=500", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(pos({"--id", "1025", "CNF"}), 0) << saidaPos;  // closes the new session
    ASSERT_TRUE(ate([&] {
        const auto v = control();
        return v.size() == 4 && v[3].status == " ";
    }));
    EXPECT_EQ(status(), "DDD ");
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

// A sales table that cannot be opened: its box stays up and nothing is served, the back-end
// is not even started; the table is left as it was.
TEST_F(VendaE2e, TabelaDanificadaNadaEAtendido) {
    cenario(operacao("ScopeCompraCartaoDebito", "300070", kDebito));
    kel::teste::escreve(dir / "control.dbf", "");
    ASSERT_GT(sobe(), 0);
    ASSERT_TRUE(ate([&] { return existe(resp() + "/Ativo.001"); })) << le(dir / "saida.txt.err");
    EXPECT_EQ(posSemEspera({"--id", "1070", "CRT", "003-000=1000", "011-000=20", "--confirma"}), 1) << saidaPos;
    EXPECT_TRUE(existe(req() + "/intpos.001")) << "the request waits, unread";
    EXPECT_EQ(kel::teste::aguarda(processos.back(), 0ms), -1) << "still running, its box up";
    EXPECT_EQ(le(dir / "diario.log").find("ScopeOpen"), std::string::npos) << le(dir / "diario.log");
    EXPECT_EQ(fs::file_size(dir / "control.dbf"), 0u);
}

// A response folder that takes no file: the POS gets no status, so the sale is not started
// and nothing is charged; the program is not left waiting for a CNF.
TEST_F(VendaE2e, PastaDeRespostaSomenteLeituraNadaCobrado) {
    cenario(operacao("ScopeCompraCartaoDebito", "300080", kDebito));
    sobeEPronto();
    {
        kel::teste::PastaImutavel trava(resp());
        if (!trava.ativa()) GTEST_SKIP() << "no way to make the folder read-only here";
        EXPECT_EQ(posSemEspera({"--id", "1080", "CRT", "003-000=1000", "011-000=20", "--confirma"}), 1) << saidaPos;
        ASSERT_TRUE(ate([&] { return !existe(req() + "/intpos.001"); }));
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(le(dir / "diario.log").find("ScopeCompraCartaoDebito"), std::string::npos) << le(dir / "diario.log");
    EXPECT_TRUE(control().empty());
    EXPECT_NE(log().find("ARQUIVO DE STATUS NAO GRAVADO - REQUISICAO NAO ATENDIDA\r\nComando: CRT\r\n"),
              std::string::npos);
    EXPECT_EQ(pos({"--id", "1081", "ATV"}), 0) << saidaPos;
}

// Amounts that are not whole positive cents the table's VALOR holds are refused like a sale
// not started ("77"), and never reach the library; the greatest one it holds is charged and
// recorded as given.
TEST_F(VendaE2e, ValoresRecusadosNaoChegamABiblioteca) {
    cenario(operacao("ScopeCompraCartaoDebito", "300090", kDebito));
    sobeEPronto();
    int id = 1090;
    for (const char* valor : {"", "abc", "-1000", "0", "10,00", "10000000000", "123456789012"}) {
        SCOPED_TRACE(std::string("\"") + valor + "\"");
        kel::Campos r = venda(std::to_string(id++), {std::string("003-000=") + valor, "011-000=20"});
        EXPECT_EQ(codigoPos, 0) << saidaPos;
        EXPECT_EQ(r.get("009-000"), "77");
    }
    EXPECT_EQ(le(dir / "diario.log").find("ScopeCompraCartaoDebito"), std::string::npos) << le(dir / "diario.log");
    EXPECT_TRUE(control().empty());

    kel::Campos r = venda("1099", {"003-000=9999999999", "011-000=20"}, "--confirma");
    EXPECT_EQ(r.get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return status() == " "; }));
    EXPECT_EQ(control()[0].valor, "99999999.99");
    concordam({"300090"});
}

}  // namespace
