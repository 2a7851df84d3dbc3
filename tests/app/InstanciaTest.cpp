// Lock files between processes, the single-instance check, and the ending of stuck copies
// of one executable (never of another executable).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "AppFixture.h"
#include "platform/win/Processos.h"
#include "platform/win/Trava.h"

extern char** environ;

using namespace kel;
using kel::teste::Programa;

namespace {

// A child process that takes the lock, reports through a pipe and holds it until killed.
struct Detentor {
    explicit Detentor(const std::string& arquivo) {
        int p[2];
        if (::pipe(p) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            int fd = win::abreExclusivo(arquivo);
            char ok = fd >= 0 ? '1' : '0';
            if (::write(p[1], &ok, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        }
        ::close(p[1]);
        char c = 0;
        tomou = ::read(p[0], &c, 1) == 1 && c == '1';
        ::close(p[0]);
    }
    ~Detentor() { termina(); }
    void termina() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    pid_t pid = -1;
    bool tomou = false;
};

pid_t inicia(const std::string& exe, const char* arg) {
    pid_t pid = -1;
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(arg), nullptr};
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

bool terminou(pid_t pid, int limiteMs = 5000) {
    for (int t = 0; t < limiteMs; t += 20) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
        ::usleep(20000);
    }
    return false;
}

TEST(Trava, OutroProcessoImpedeArquivoVelhoNao) {
    teste::TempDir d;
    const std::string arq = d / "aberto.tef";
    {
        Detentor outro(arq);
        ASSERT_TRUE(outro.tomou);
        EXPECT_FALSE(win::Trava(arq).tomada());
        outro.termina();  // a crashed instance leaves the file, not the lock
    }
    EXPECT_TRUE(teste::existe(arq));
    win::Trava minha(arq);
    EXPECT_TRUE(minha.tomada());
    Detentor depois(arq);
    EXPECT_FALSE(depois.tomou);
}

TEST(Trava, ProcessoFilhoNaoHerdaATrava) {
    teste::TempDir d;
    const std::string arq = d / "aberto.tef";
    win::Trava minha(arq);
    ASSERT_TRUE(minha.tomada());
    pid_t filho = inicia("/bin/sleep", "30");
    ASSERT_GT(filho, 0);
    minha.solta();
    EXPECT_TRUE(win::Trava(arq).tomada());
    ::kill(filho, SIGKILL);
    ::waitpid(filho, nullptr, 0);
}

TEST(Processos, CopiasDoMesmoExecutavelSoAsDele) {
    teste::TempDir d;
    const std::string copia = d / "Kelvoran";
    std::filesystem::copy_file("/bin/sleep", copia);
    std::filesystem::permissions(copia, std::filesystem::perms::owner_all);
    pid_t presa1 = inicia(copia, "60"), presa2 = inicia(copia, "60"), alheia = inicia("/bin/sleep", "60");
    ASSERT_GT(presa1, 0);
    ASSERT_GT(presa2, 0);
    ASSERT_GT(alheia, 0);
    for (int i = 0; i < 100 && win::processosDoExecutavel(copia, ::getuid(), ::getpid()).size() < 2; ++i)
        ::usleep(10000);
    EXPECT_EQ(win::processosDoExecutavel(copia, ::getuid(), presa1), std::vector<pid_t>{presa2});
    // none of them holds a lock file: there is nothing to end
    EXPECT_TRUE(win::processosComArquivo(d / "aberto.tef", copia, ::getuid(), ::getpid()).empty());
    for (pid_t p : {presa1, presa2, alheia}) {
        ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, 0);
    }
}

// Only the copy that holds this folder's aberto.tef is ended: not the copy of the same
// executable that serves another folder, not one that holds another file, not another
// program (an updater testing the lock) that has the same aberto.tef open.
TEST(Processos, TerminaSoACopiaQueSeguraATravaDaPasta) {
    teste::garanteAplicacao();
    teste::TempDir pasta, outraPasta;
    const std::string trava = pasta / "aberto.tef";
    Detentor destaPasta(trava), daOutraPasta(outraPasta / "aberto.tef"), deOutroArquivo(pasta / "transacao.tef");
    ASSERT_TRUE(destaPasta.tomou);
    ASSERT_TRUE(daOutraPasta.tomou);
    ASSERT_TRUE(deOutroArquivo.tomou);
    pid_t atualizador = -1;
    {
        const std::string cmd = "exec sleep 60 < '" + trava + "'";
        char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(cmd.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&atualizador, "/bin/sh", nullptr, nullptr, argv, environ), 0);
    }
    const std::string exe = win::executavelProprio();
    for (int i = 0; i < 200 && !win::seguraArquivo(atualizador, trava); ++i) ::usleep(10000);
    ASSERT_TRUE(win::seguraArquivo(atualizador, trava));
    EXPECT_EQ(win::processosComArquivo(trava, exe, ::getuid(), ::getpid()), std::vector<pid_t>{destaPasta.pid});

    MATAPROCESSOSPRESOS(exe, trava);
    EXPECT_TRUE(terminou(destaPasta.pid));
    destaPasta.pid = -1;
    EXPECT_EQ(::waitpid(daOutraPasta.pid, nullptr, WNOHANG), 0);
    EXPECT_EQ(::waitpid(deOutroArquivo.pid, nullptr, WNOHANG), 0);
    EXPECT_EQ(::waitpid(atualizador, nullptr, WNOHANG), 0);
    ::kill(atualizador, SIGKILL);
    ::waitpid(atualizador, nullptr, 0);
}

TEST(Processos, PidReaproveitadoNaoRecebeSinal) {
    pid_t p = inicia("/bin/sleep", "60");
    ASSERT_GT(p, 0);
    win::Processo outroExe(p, "/bin/nao-e-este");
    EXPECT_FALSE(outroExe.valido());
    EXPECT_FALSE(outroExe.sinal(SIGKILL));
    win::Processo certo(p, win::executavelDe(p));
    EXPECT_TRUE(certo.vivo());
    EXPECT_TRUE(certo.sinal(SIGKILL));
    EXPECT_TRUE(terminou(p));
}

class SegundaInstancia : public Programa {};

TEST_F(SegundaInstancia, CriaOArquivoETomaATrava) {
    EXPECT_FALSE(SISTEMAJAESTAEMEXECUCAO());
    EXPECT_TRUE(teste::existe(dir / "aberto.tef"));
    Detentor outro(dir / "aberto.tef");
    EXPECT_FALSE(outro.tomou);
}

TEST_F(SegundaInstancia, OutraEmExecucaoMostraACaixaDeUmSegundo) {
    Detentor outro(dir / "aberto.tef");
    ASSERT_TRUE(outro.tomou);
    op->espera(gui::espera("Zurivudovud EDO já esta sendo executado!"));
    EXPECT_TRUE(SISTEMAJAESTAEMEXECUCAO());
}

}  // namespace
