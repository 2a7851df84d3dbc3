// The real program binary on a temporary program folder, driven through files by the
// POS-side client as a POS would drive it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/win/Trava.h"
#include "src/common/Configuracao.h"
#include "support/Programa.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::aguarda;
using kel::teste::ate;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::inicia;
using kel::teste::le;

namespace {

// Each test gets a temporary program folder with REQ and RESP, a base configuration and the real
// executable, and judges the program by the files it leaves, its exit code and what the POS client
// prints. SetUp does not start anything, so a test can change settings first and then call
// sobeEPronto, or sobe when no answer can be expected yet. Requests go in through pos, which runs
// the client, or through coloca, which drops raw bytes. Started programs are kept in processos in
// start order; termina takes out those that ended and TearDown kills the rest.
class Programa : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(req());
        fs::create_directories(resp());
        exe = binario("src/app/Kelvoran");
        // A fatal failure in SetUp makes the test body be skipped, so a missing binary is reported
        // once with its path.
        ASSERT_TRUE(existe(exe)) << exe;
        // A shop that comes up without outside services: no VPN check, card TEF off.
        configura("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
        configura("CNXSRV", "ValidaOpenVPN", "N");
        configura("PRN", "HabilitarTEF", "N");
    }
    void TearDown() override {
        // Only programs not yet reaped are listed here; signalling a reaped pid could hit an
        // unrelated process that was given the same number.
        for (pid_t p : processos) kel::teste::mata(p);
    }
    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        kel::teste::configuraPasta(dir.path(), secao, chave, valor);
    }
    pid_t sobe(const std::string& programa = "") {
        pid_t p = inicia({programa.empty() ? exe : programa, "--home", dir.path()}, dir / "saida.txt");
        if (p > 0) processos.push_back(p);
        return p;
    }
    // Started and serving: the start-up files are there, and an ATV is answered (the
    // watcher starts only after the start-up supervisor; a POS just sends again).
    void sobeEPronto(const std::string& programa = "") {
        ASSERT_GT(sobe(programa), 0);
        ASSERT_TRUE(ate([&] { return existe(resp() + "/Ativo.001"); })) << le(dir / "saida.txt.err");
        // Read before the first ATV below, because its answer overwrites intpos.sts and the
        // start-up status would be lost.
        stsInicial = le(resp() + "/intpos.sts");
        ASSERT_TRUE(kel::teste::ateAtender([&](std::vector<std::string> a) { return pos(std::move(a)); }, 20))
            << le(dir / "saida.txt.err");
    }
    // A negative result means the program was still running at the limit; its pid then stays in
    // the list so that TearDown still kills it.
    int termina(pid_t p, std::chrono::milliseconds limite = 10s) {
        int r = aguarda(p, limite);
        if (r >= 0) std::erase(processos, p);
        return r;
    }
    // The client's exit code; its output in `saidaPos`.
    int pos(std::vector<std::string> args) {
        return kel::teste::executaPos(dir.path(), std::move(args), 30s, saidaPos);
    }
    void coloca(const std::string& nome, const std::string& conteudo) {
        // Written outside REQ and then renamed into it, so the program finds the whole content or
        // no file, never a half-written request.
        kel::teste::escreve(dir / "colocando", conteudo);
        fs::rename(dir / "colocando", req() + "/" + nome);
    }
    std::string req() const { return dir / "REQ"; }
    std::string resp() const { return dir / "RESP"; }

    kel::teste::TempDir dir;
    std::string exe, saidaPos, stsInicial;
    std::vector<pid_t> processos;
};

TEST_F(Programa, AtvRespondidoEAtuNowEncerraComAtuOk) {
    sobeEPronto();
    EXPECT_EQ(stsInicial.substr(0, 27), "000-000 = ATV\r\n001-000 = 01");
    // 15 bytes for the ATV line, 20 for "001-000 = " with its ten digits, 2 for the CR LF and 11
    // for "999-999 = 0" make 48.
    EXPECT_EQ(stsInicial.size(), 48u);  // "01" + YYYYMMDD, no line end after the last line
    // The running program holds this lock, so a second attempt must fail; the same attempt
    // succeeds at the end of the test, once the process has gone.
    EXPECT_FALSE(kel::win::Trava(dir / "aberto.tef").tomada());

    EXPECT_EQ(pos({"--id", "123", "ATV"}), 0) << saidaPos;
    EXPECT_NE(saidaPos.find("000-000 = ATV\r\n001-000 = 123\r\n999-999 = 0"), std::string::npos);
    EXPECT_FALSE(existe(req() + "/intpos.001"));

    // The file is empty: its presence alone asks the program to end.
    coloca("atu.now", "");
    EXPECT_TRUE(ate([&] { return existe(resp() + "/atu.ok"); }));
    EXPECT_EQ(termina(processos.front()), 0);
    EXPECT_FALSE(existe(req() + "/atu.now"));
    EXPECT_TRUE(kel::win::Trava(dir / "aberto.tef").tomada());
}

TEST_F(Programa, ComandoSemOperacaoEConsumidoSemResposta) {
    sobeEPronto();
    for (const char* cmd : {"XYZ", "crt", "cnc"}) {
        SCOPED_TRACE(cmd);
        // No status ever comes for these commands, so the client's wait is cut short and its exit
        // code must be 1.
        EXPECT_EQ(pos({"--espera-sts", "1.5", "--id", "9", cmd, "003-000=1000"}), 1) << saidaPos;
        EXPECT_TRUE(ate([&] { return !existe(req() + "/intpos.001"); }));
        EXPECT_FALSE(existe(resp() + "/intpos.001"));
        // An ATV after each command shows that the ignored one did not stop the service.
        EXPECT_EQ(pos({"--id", "10", "ATV"}), 0) << saidaPos;
    }
}

// The request folder missing at the start: the program says so in its log and serves the
// folder once it is made.
TEST_F(Programa, PastaDeRequisicaoCriadaDepoisDoInicio) {
    fs::remove_all(req());
    configura("PRN", "GerarLog", "S");
    // sobeEPronto would fail here, since it needs an answered ATV and there is no folder to put
    // one in.
    ASSERT_GT(sobe(), 0);
    ASSERT_TRUE(ate([&] { return existe(resp() + "/Ativo.001"); })) << le(dir / "saida.txt.err");
    const std::string aviso = "PASTA DE REQUISICAO INEXISTENTE OU SEM ACESSO - AGUARDANDO A PASTA PARA ATENDER O PDV";
    auto log = [&] {
        std::string t;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("Kelvoran", 0) == 0 && e.path().extension() == ".log")
                t += le(e.path().string());
        return t;
    };
    ASSERT_TRUE(ate([&] { return log().find(aviso) != std::string::npos; })) << log();
    EXPECT_NE(log().find(req() + "\r\n" + aviso), std::string::npos) << log();

    fs::create_directories(req());
    EXPECT_EQ(pos({"--id", "41", "ATV"}), 0) << saidaPos;
    EXPECT_NE(saidaPos.find("000-000 = ATV\r\n001-000 = 41\r\n999-999 = 0"), std::string::npos) << saidaPos;
    EXPECT_EQ(pos({"--id", "42", "ATV"}), 0) << saidaPos;
    const std::string t = log();
    // Equal first and last positions mean one occurrence; the wait above has already ruled out
    // that both are npos.
    EXPECT_EQ(t.find(aviso), t.rfind(aviso)) << "logged once";
}

TEST_F(Programa, StatusComCrLfQuandoConfigurado) {
    configura("PRN", "EnviarCRLFNoSts", "S");
    sobeEPronto();
    EXPECT_EQ(pos({"--id", "7", "ATV"}), 0) << saidaPos;
    EXPECT_EQ(le(resp() + "/intpos.sts"), "000-000 = ATV\r\n001-000 = 7\r\n999-999 = 0\r\n");
}

TEST_F(Programa, SegundaInstanciaTerminaSozinha) {
    sobeEPronto();
    // The first instance made this file at its start; with it gone, finding it again would show
    // that the second instance had written it.
    fs::remove(resp() + "/Ativo.001");
    pid_t segunda = sobe();
    ASSERT_GT(segunda, 0);
    EXPECT_EQ(termina(segunda), 0);
    EXPECT_FALSE(existe(resp() + "/Ativo.001"));  // it wrote nothing
    EXPECT_EQ(pos({"--id", "2", "ATV"}), 0) << saidaPos;
}

// With [PRN] MatarProcesso "S" the new start ends the stuck copy of the same executable
// and runs on its own. A private copy of the binary keeps other tests' programs safe.
TEST_F(Programa, MatarProcessoEncerraAOutraCopia) {
    const std::string copia = dir / "bin/Kelvoran";
    fs::create_directories(dir / "bin");
    fs::copy_file(exe, copia);
    sobeEPronto(copia);
    pid_t presa = processos.front();
    // Set only after the first copy is up, so that the new start is the one that acts on it.
    configura("PRN", "MatarProcesso", "S");
    pid_t nova = sobe(copia);
    ASSERT_GT(nova, 0);
    // Any exit status will do, as long as the process ended within the limit.
    EXPECT_GE(termina(presa, 15s), 0);
    EXPECT_TRUE(kel::teste::ateAtender([&](std::vector<std::string> a) { return pos(std::move(a)); }, 20, "3-"))
        << saidaPos;
    // A limit of 0 ms only polls: -1 means the process has not ended.
    EXPECT_EQ(aguarda(nova, 0ms), -1);  // still running
}

// Two program folders served by the same executable on one machine: a start with
// [PRN] MatarProcesso "S" ends the stuck copy of its own folder only; the other folder's
// instance keeps running and serving.
TEST_F(Programa, MatarProcessoPoupaAInstanciaDeOutraPasta) {
    const std::string copia = dir / "bin/Kelvoran";
    fs::create_directories(dir / "bin");
    fs::copy_file(exe, copia);
    kel::teste::TempDir outra;
    fs::create_directories(outra / "REQ");
    fs::create_directories(outra / "RESP");
    for (const auto& [secao, chave, valor] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81")},
             {"CNXSRV", "ValidaOpenVPN", "N"},
             {"PRN", "HabilitarTEF", "N"},
             {"PRN", "MatarProcesso", "S"}})
        kel::teste::configuraPasta(outra.path(), secao, chave, valor);
    const pid_t daOutra = inicia({copia, "--home", outra.path()}, outra / "saida.txt");
    ASSERT_GT(daOutra, 0);
    // Started without sobe, which always uses this test's own folder, so it must be listed by hand
    // for TearDown to kill it.
    processos.push_back(daOutra);
    std::string saidaOutra;
    auto outraServe = [&](const std::string& id) {
        return kel::teste::ateAtender(
            [&](std::vector<std::string> a) { return kel::teste::executaPos(outra.path(), std::move(a), 30s, saidaOutra); },
            20, id + "-");
    };
    ASSERT_TRUE(outraServe("o1")) << le(outra / "saida.txt.err");

    sobeEPronto(copia);
    // back(), not front(): the other folder's instance was started first and holds the front
    // place.
    const pid_t presa = processos.back();
    configura("PRN", "MatarProcesso", "S");
    const pid_t nova = sobe(copia);
    ASSERT_GT(nova, 0);
    EXPECT_GE(termina(presa, 15s), 0);
    EXPECT_TRUE(kel::teste::ateAtender([&](std::vector<std::string> a) { return pos(std::move(a)); }, 20, "4-"))
        << saidaPos;
    EXPECT_EQ(aguarda(nova, 0ms), -1);
    EXPECT_EQ(aguarda(daOutra, 0ms), -1) << "the other folder's instance survives";
    // A live process is not enough; it must still answer requests in its own folder.
    EXPECT_TRUE(outraServe("o2")) << saidaOutra;
}

TEST_F(Programa, EntradaRuimNaoDerrubaEAtvRespondidoDepoisDeCada) {
    sobeEPronto();
    std::string lixo;
    // 7919 is odd, so every 256 consecutive steps give each byte value once, starting 13, 252,
    // 235. The largest product, about 1.58 thousand million, still fits an int.
    for (int i = 0; i < 200000; ++i) lixo += static_cast<char>((i * 7919 + 13) & 0xFF);
    std::string grande;
    while (grande.size() < 6 * 1024 * 1024) grande += "123-456 = valor qualquer de uma linha longa\r\n";
    // The BOM literal is split in two because a hex escape takes in all the hex digits that
    // follow, and the text after it starts with zeros.
    const std::vector<std::pair<const char*, std::string>> ruins = {
        {"lixo binario", lixo},
        {"varios MB", grande},
        {"LF sozinho", "000-000 = ATV\n001-000 = 1\n999-999 = 0\n"},
        {"BOM UTF-8", "\xEF\xBB\xBF" "000-000 = ATV\r\n001-000 = 1\r\n"},
        {"chaves sem valor", "000-000\r\n001-000\r\n999-999\r\n"},
        {"so 1A", "\x1A"},
    };
    int id = 100;
    for (const auto& [nome, conteudo] : ruins) {
        SCOPED_TRACE(nome);
        coloca("intpos.001", conteudo);
        // Longer than the watcher's 500 ms pause, so the bad file is looked at before the client's
        // ATV can take its place.
        std::this_thread::sleep_for(700ms);
        // The ids run from 101 to 106, so a status left by an earlier round or by a bad file with
        // id 1 cannot pass for this answer.
        const std::string n = std::to_string(++id);
        EXPECT_EQ(pos({"--id", n, "ATV"}), 0) << saidaPos;
    }
    // Still the process started at the top, so none of the inputs ended it.
    EXPECT_EQ(aguarda(processos.front(), 0ms), -1);
}

TEST_F(Programa, PastaDeRequisicaoQueSomeEVolta) {
    sobeEPronto();
    // The second round checks that the folder is watched again after a recovery, not just after
    // the first start.
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(req());
        // Both pauses outlast the watcher's own, giving it time to notice the folder missing and
        // then back.
        std::this_thread::sleep_for(700ms);
        fs::create_directories(req());
        std::this_thread::sleep_for(700ms);
        EXPECT_EQ(pos({"--id", std::to_string(20 + i), "ATV"}), 0) << saidaPos;
    }
    EXPECT_EQ(aguarda(processos.front(), 0ms), -1);
}

TEST_F(Programa, HomeInexistenteNaoSobe) {
    pid_t p = inicia({exe, "--home", dir / "nao-existe"}, dir / "saida.txt");
    ASSERT_GT(p, 0);
    // The program must refuse the folder and end by itself with exit code 2; this wait also reaps
    // it, as it is not in processos.
    EXPECT_EQ(aguarda(p, 10s), 2);
}

}  // namespace
