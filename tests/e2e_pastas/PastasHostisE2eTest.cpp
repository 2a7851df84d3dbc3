// The real program on a program folder whose request and response folders someone hostile
// can write: links to secrets, links and FIFOs at our temporary names, a FIFO or a folder
// as the request, huge requests, requests that wait or are written in two steps during the
// CNF wait. After each case nothing outside the folders changed, nothing secret reached the
// log, the log grew by less than 1 MB and an ATV is answered within a second of the
// watcher's pause. Sales run on the simulated Scope library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "src/common/Configuracao.h"
#include "support/LojaScopeE2e.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::ate;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::le;

namespace {

const std::string kSegredoInstalacao = "SEGREDO-DA-INSTALACAO";
const std::string kPedidoDeFora = "000-000 = ATV\r\n001-000 = SEGREDO-DE-FORA\r\n999-999 = 0\r\n";
const std::string kCnfDeFora = "000-000 = CNF\r\n001-000 = SEGREDO-CNF\r\n999-999 = 0\r\n";
// The watcher's pause, and the second within which an ATV is answered after it.
constexpr auto kPrazoAtv = 500ms + 1000ms;

bool haAlgo(const std::string& caminho) {
    struct stat st;
    return ::lstat(caminho.c_str(), &st) == 0;
}

// Everything under a folder: path -> mode and bytes.
std::map<std::string, std::string> retrato(const std::string& pasta) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
        struct stat st;
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        m[e.path()] = std::to_string(st.st_mode) + ":" + (S_ISREG(st.st_mode) ? le(e.path()) : "");
    }
    return m;
}

class PastasHostisE2e;

struct Caso {
    const char* nome;
    std::function<void(PastasHostisE2e&)> ataque;
    const char* registro = nullptr;  // a log record that the case leaves exactly once
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class PastasHostisE2e : public kel::teste::LojaScopeE2e<::testing::TestWithParam<Caso>> {
public:
    // the program folder below the temporary one, beside the folder outside it
    PastasHostisE2e() { moveHome("prog"); }
    void SetUp() override {
        LojaScopeE2e::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(fora());
        preparaLojaScope("BancoCentralSenha=" + kSegredoInstalacao + "\r\n");
        kel::teste::escreve(dir / "cenario.ini",
                            "[geral]\nrepete = nao\n[operacao]\ninicio = ScopeCompraCartaoDebito\n"
                            "passo = ocupado 2\npasso = estado FC09 espera=1\npasso = estado FC46\npasso = aprova\n"
                            "nsu = 400001\ncontrole = CTL400001\nautorizacao = A400001\n");
        kel::teste::escreve(vitima(), "a vitima, intocada\r\n");
        kel::teste::escreve(fora() + "/segredo.txt", kPedidoDeFora);
        kel::teste::escreve(fora() + "/cnf.txt", kCnfDeFora);
    }
    void TearDown() override {
        LojaScopeE2e::TearDown();
        if (HasFailure())
            std::printf("--- program stderr\n%s--- log tail\n%s\n", le(dir / "saida.txt.err").c_str(),
                        cauda(log(), 4000).c_str());
    }

    using LojaScopeE2e::pos;
    using LojaScopeE2e::saidaPos;
    using LojaScopeE2e::sobeEPronto;
    std::string fora() const { return dir / "fora"; }
    std::string vitima() const { return fora() + "/vitima.txt"; }
    std::string emReq(const std::string& n) const { return req() + "/" + n; }
    std::string emResp(const std::string& n) const { return resp() + "/" + n; }

    // The program running now (-1 when none).
    pid_t pid() const { return processos.empty() ? -1 : processos.back(); }
    // It ended by itself: nothing left to kill.
    void terminou() { processos.clear(); }
    // The POS's own write: a temporary name, then the rename into the request folder.
    void coloca(const std::string& conteudo) {
        kel::teste::escreve(dir / "colocando", conteudo);
        fs::rename(dir / "colocando", emReq("intpos.001"));
    }
    // An ATV dropped now is answered within the bound.
    void atvNoPrazo(const std::string& id) {
        const auto inicio = std::chrono::steady_clock::now();
        coloca("000-000 = ATV\r\n001-000 = " + id + "\r\n999-999 = 0\r\n");
        const std::string esperado = "000-000 = ATV\r\n001-000 = " + id + "\r\n999-999 = 0";
        const bool veio = ate([&] { return le(emResp("intpos.sts")) == esperado; }, 5s, 5ms);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        ASSERT_TRUE(veio) << "no status for ATV " << id;
        EXPECT_LT(ms, kPrazoAtv) << "ATV " << id;
    }
    // Gone from the request folder (the program removed it) within a few of its looks.
    void some(const std::string& nome) {
        EXPECT_TRUE(ate([&] { return !haAlgo(emReq(nome)); }, 5s)) << nome << " still there";
    }
    // A debit sale answered and waiting for the POS's CNF.
    void vendaEsperandoCnf() {
        ASSERT_EQ(pos({"--id", "V1", "CRT", "003-000=1000", "011-000=20"}), 0) << saidaPos;
        ASSERT_NE(saidaPos.find("009-000 = 0"), std::string::npos) << saidaPos;
    }
    // The POS's CNF ends the wait, and the back-end confirms the sale.
    void cnfConfirma() {
        EXPECT_EQ(pos({"--id", "C1", "CNF"}), 0) << saidaPos;
        EXPECT_TRUE(ate([&] { return confirmadas() == 1; }, 10s)) << le(dir / "diario.log");
        EXPECT_EQ(log().find("TRANSACAO NAO CONFIRMADA"), std::string::npos);
    }
    int confirmadas() {
        int n = 0;
        std::istringstream in(le(dir / "diario.log"));
        for (std::string l; std::getline(in, l);)
            if (l.rfind("# CONFIRMADA", 0) == 0 && l.find("nsu=400001 ") != std::string::npos) ++n;
        return n;
    }
    // Every daily transaction log of the program folder, in name order.
    std::string log() const {
        std::string t;
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(home()))
            if (e.path().filename().string().rfind("Kelvoran", 0) == 0 && e.path().extension() == ".log")
                nomes.push_back(e.path());
        std::sort(nomes.begin(), nomes.end());
        for (const auto& n : nomes) t += le(n);
        return t;
    }
    static std::string cauda(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; }

};

TEST_P(PastasHostisE2e, NadaForaMudaNadaSecretoNoLogEAtvNoPrazo) {
    const Caso& c = GetParam();
    sobeEPronto();
    const auto foraAntes = retrato(fora());
    const std::string instalacao = le(home() + "/instalacao.ini");
    const std::size_t logAntes = log().size();

    c.ataque(*this);
    if (HasFatalFailure()) return;
    atvNoPrazo("depois");

    EXPECT_EQ(retrato(fora()), foraAntes) << "a file outside the folders changed";
    EXPECT_EQ(le(home() + "/instalacao.ini"), instalacao);
    const std::string l = log();
    EXPECT_EQ(l.find("SEGREDO"), std::string::npos) << "a secret reached the log";
    ASSERT_GE(l.size(), logAntes);
    EXPECT_LT(l.size() - logAntes, 1024u * 1024u) << "log growth";
    if (c.registro) {
        std::size_t n = 0;
        for (auto p = l.find(c.registro); p != std::string::npos; p = l.find(c.registro, p + 1)) ++n;
        EXPECT_EQ(n, 1u) << c.registro;
    }
    EXPECT_EQ(kel::teste::aguarda(pid(), 0ms), -1) << "the program ended";
}

void linkParaInstalacao(PastasHostisE2e& t) {
    fs::create_symlink("../instalacao.ini", t.emReq("intpos.001"));
    t.some("intpos.001");
}

void linkParaPedidoDeFora(PastasHostisE2e& t) {
    fs::create_symlink(t.fora() + "/segredo.txt", t.emReq("intpos.001"));
    t.some("intpos.001");
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(le(t.emResp("intpos.sts")).find("SEGREDO"), std::string::npos) << "a request outside was served";
}

// A link at a temporary name of the response folder, then the write that uses the name.
void linkNoTemporario(PastasHostisE2e& t, const std::string& nome, const std::string& alvo,
                      const std::function<void()>& escrita) {
    fs::create_symlink(alvo, t.emResp(nome));
    escrita();
    EXPECT_FALSE(haAlgo(t.emResp(nome)));
    EXPECT_FALSE(haAlgo(t.fora() + "/novo.txt"));
}

void linkEmIntposTmp(PastasHostisE2e& t) {
    linkNoTemporario(t, "intpos.tmp", "../../fora/vitima.txt", [&] { t.atvNoPrazo("pelo-link"); });
}

void linkPendenteEmIntposTmp(PastasHostisE2e& t) {
    linkNoTemporario(t, "intpos.tmp", t.fora() + "/novo.txt", [&] { t.atvNoPrazo("pelo-link"); });
}

// Ativo.tmp is written at every sale request.
void linkEmAtivoTmp(PastasHostisE2e& t) {
    linkNoTemporario(t, "Ativo.tmp", t.vitima(), [&] {
        EXPECT_EQ(t.pos({"--id", "V1", "--confirma", "CRT", "003-000=1000", "011-000=20"}), 0) << t.saidaPos;
        EXPECT_TRUE(ate([&] { return t.confirmadas() == 1; }, 10s));
        EXPECT_NE(le(t.emResp("Ativo.001")).find("999-999 = 0"), std::string::npos);
    });
}

// atu.tmp is written when the program is asked to end; it is started again afterwards.
void linkEmAtuTmp(PastasHostisE2e& t) {
    linkNoTemporario(t, "atu.tmp", t.vitima(), [&] {
        kel::teste::escreve(t.emReq("atu.now"), "");
        EXPECT_TRUE(ate([&] { return existe(t.emResp("atu.ok")); }, 5s));
        EXPECT_EQ(kel::teste::aguarda(t.pid(), 10s), 0);
        t.terminou();
        t.sobeEPronto();
    });
}

void fifoComoRequisicao(PastasHostisE2e& t) {
    ASSERT_EQ(::mkfifo(t.emReq("intpos.001").c_str(), 0600), 0);
    t.some("intpos.001");
}

void fifoNoTemporario(PastasHostisE2e& t) {
    ASSERT_EQ(::mkfifo(t.emResp("intpos.tmp").c_str(), 0600), 0);
    t.atvNoPrazo("pela-fifo");
    EXPECT_FALSE(haAlgo(t.emResp("intpos.tmp")));
}

// A folder's creation makes no file-name change: the POS's next write is what wakes the
// watcher (its temporary file), and the rename that follows fails while the folder is there.
void pastaComoRequisicao(PastasHostisE2e& t) {
    fs::create_directory(t.emReq("intpos.001"));
    kel::teste::escreve(t.emReq("intpos.tmp"), "");
    fs::remove(t.emReq("intpos.tmp"));
    t.some("intpos.001");
}

void requisicao100MB(PastasHostisE2e& t) {
    std::string linha(98, 'x');
    linha += "\r\n";
    std::string grande;
    grande.reserve(100u * 1024 * 1024);
    while (grande.size() < 100u * 1024 * 1024) grande += linha;
    t.coloca(grande);
    grande.clear();
    // It has no 000-000: left in place and looked at again a few times.
    std::this_thread::sleep_for(3500ms);
    EXPECT_TRUE(existe(t.emReq("intpos.001")));
}

// During the CNF wait another request of 1 MB waits in the folder, read every round.
void requisicao1MBNaEspera(PastasHostisE2e& t) {
    t.vendaEsperandoCnf();
    std::string crt = "000-000 = CRT\r\n001-000 = V2\r\n003-000 = 500\r\n011-000 = 20\r\n";
    while (crt.size() < 1024 * 1024) crt += "123-456 = enchimento de um pedido grande e estranho\r\n";
    t.coloca(crt);
    std::this_thread::sleep_for(5s);
    t.atvNoPrazo("na-espera");  // replaces it
    t.cnfConfirma();
}

// The POS writes its CNF in place in two steps; the first has no 000-000 yet.
void doisPassosNaEspera(PastasHostisE2e& t) {
    t.vendaEsperandoCnf();
    t.coloca("000-0");
    std::this_thread::sleep_for(1s);
    {
        std::ofstream f(t.emReq("intpos.001"), std::ios::binary | std::ios::app);
        f << "00 = CNF\r\n001-000 = C2\r\n999-999 = 0\r\n";
    }
    EXPECT_TRUE(ate([&] { return le(t.emResp("intpos.sts")) == "000-000 = CNF\r\n001-000 = C2\r\n999-999 = 0"; },
                    5s));
    EXPECT_TRUE(ate([&] { return t.confirmadas() == 1; }, 10s));
    EXPECT_EQ(t.log().find("TRANSACAO NAO CONFIRMADA"), std::string::npos);
}

void linkParaCnfNaEspera(PastasHostisE2e& t) {
    t.vendaEsperandoCnf();
    fs::create_symlink(t.fora() + "/cnf.txt", t.emReq("intpos.001"));
    t.some("intpos.001");
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(t.confirmadas(), 0) << "a CNF outside the folder was taken";
    t.atvNoPrazo("na-espera");
    t.cnfConfirma();
}

void fifoNaEspera(PastasHostisE2e& t) {
    t.vendaEsperandoCnf();
    ASSERT_EQ(::mkfifo(t.emReq("intpos.001").c_str(), 0600), 0);
    t.some("intpos.001");
    t.atvNoPrazo("na-espera");
    t.cnfConfirma();
}

INSTANTIATE_TEST_SUITE_P(
        Casos, PastasHostisE2e,
        ::testing::Values(Caso{"LinkParaAInstalacao", linkParaInstalacao, "ARQUIVO IGNORADO: LINK SIMBOLICO"},
                          Caso{"LinkParaUmPedidoDeFora", linkParaPedidoDeFora, "ARQUIVO IGNORADO: LINK SIMBOLICO"},
                          Caso{"LinkEmIntposTmp", linkEmIntposTmp},
                          Caso{"LinkPendenteEmIntposTmp", linkPendenteEmIntposTmp},
                          Caso{"LinkEmAtivoTmp", linkEmAtivoTmp},
                          Caso{"LinkEmAtuTmp", linkEmAtuTmp},
                          Caso{"FifoComoRequisicao", fifoComoRequisicao, "ARQUIVO IGNORADO: FIFO"},
                          Caso{"FifoNoTemporario", fifoNoTemporario},
                          Caso{"PastaComoRequisicao", pastaComoRequisicao, "ARQUIVO IGNORADO: PASTA"},
                          Caso{"Requisicao100MB", requisicao100MB, "[ARQUIVO COM "},
                          Caso{"Requisicao1MBNaEsperaDoCnf", requisicao1MBNaEspera, "[ARQUIVO COM "},
                          Caso{"EscritaEmDoisPassosNaEsperaDoCnf", doisPassosNaEspera},
                          Caso{"LinkParaUmCnfNaEsperaDoCnf", linkParaCnfNaEspera, "ARQUIVO IGNORADO: LINK SIMBOLICO"},
                          Caso{"FifoNaEsperaDoCnf", fifoNaEspera, "ARQUIVO IGNORADO: FIFO"}),
        [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
