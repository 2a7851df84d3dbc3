// Entries of a folder that others write: what is read, what is never opened or followed,
// and what removing the entry leaves, for each kind of entry; versions of a file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>

#include "platform/win/EntradaPasta.h"
#include "support/TempDir.h"

using namespace kel;
using kel::teste::TempDir;
namespace fs = std::filesystem;

namespace {

using Tipo = win::TipoEntrada;

enum class Planta { Nada, Arquivo, Vazio, LinkParaArquivo, LinkPendente, LinkParaFifo, LinkParaDispositivo, Fifo,
                    PastaVazia, PastaComConteudo, Soquete, Dispositivo };

struct CasoEntrada {
    const char* nome;
    Planta planta;
    Tipo tipo;
    const char* conteudo;  // what is read
    int remocao;            // removeEntrada's result
    bool ficaAlgo;          // something is still at the name afterwards
};

void PrintTo(const CasoEntrada& c, std::ostream* os) { *os << c.nome; }

bool haAlgo(const std::string& caminho) {
    struct stat st;
    return ::lstat(caminho.c_str(), &st) == 0;
}

// Runs `f` on another thread; when it has not ended within the bound it is stuck in an
// open() of the FIFO: a writer releases it, and the test fails instead of hanging.
template <typename F>
auto semEsperar(F f, const std::string& fifo) {
    auto fut = std::async(std::launch::async, f);
    if (fut.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        ADD_FAILURE() << "waited on the FIFO";
        int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (w >= 0) ::close(w);
    }
    return fut.get();
}

class Entrada : public ::testing::TestWithParam<CasoEntrada> {};

TEST_P(Entrada, LeSoArquivoRegularENuncaSegueNemEspera) {
    const auto& c = GetParam();
    TempDir d;
    const std::string nome = d / "intpos.001", segredo = d / "segredo.txt", fifo = d / "fifo";
    teste::escreve(segredo, "000-000 = ATV\r\n001-000 = SEGREDO\r\n");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    switch (c.planta) {
    case Planta::Nada: break;
    case Planta::Arquivo: teste::escreve(nome, "000-000 = ATV\r\n"); break;
    case Planta::Vazio: teste::escreve(nome, ""); break;
    case Planta::LinkParaArquivo: fs::create_symlink("segredo.txt", nome); break;
    case Planta::LinkPendente: fs::create_symlink(d / "nao-existe", nome); break;
    case Planta::LinkParaFifo: fs::create_symlink(fifo, nome); break;
    case Planta::LinkParaDispositivo: fs::create_symlink("/dev/zero", nome); break;
    case Planta::Fifo: ASSERT_EQ(::mkfifo(nome.c_str(), 0600), 0); break;
    case Planta::PastaVazia: fs::create_directory(nome); break;
    case Planta::PastaComConteudo:
        fs::create_directory(nome);
        teste::escreve(nome + "/dentro", "x");
        break;
    case Planta::Soquete: {
        int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(s, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        ASSERT_LT(nome.size(), sizeof a.sun_path);
        nome.copy(a.sun_path, nome.size());
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(s);
        break;
    }
    case Planta::Dispositivo:
        if (::mknod(nome.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) GTEST_SKIP() << "no device nodes here";
        break;
    }

    auto l = semEsperar([&] { return win::leEntrada(nome); }, c.planta == Planta::Fifo ? nome : fifo);
    EXPECT_EQ(l.versao.tipo, c.tipo);
    EXPECT_EQ(l.lido(), c.tipo == Tipo::Regular);
    EXPECT_EQ(l.conteudo, c.conteudo);
    EXPECT_EQ(l.erro, 0);
    EXPECT_EQ(win::olhaEntrada(nome).tipo, c.tipo);

    EXPECT_EQ(win::removeEntrada(nome, l.versao), c.remocao);
    EXPECT_EQ(haAlgo(nome), c.ficaAlgo);
    // What a link pointed to is never touched.
    EXPECT_EQ(teste::le(segredo), "000-000 = ATV\r\n001-000 = SEGREDO\r\n");
    EXPECT_TRUE(haAlgo(fifo));
    if (c.planta == Planta::PastaComConteudo) {
        EXPECT_EQ(teste::le(nome + "/dentro"), "x");
    }
}

INSTANTIATE_TEST_SUITE_P(
        Casos, Entrada,
        ::testing::Values(CasoEntrada{"Nada", Planta::Nada, Tipo::Ausente, "", ENOENT, false},
                          CasoEntrada{"Arquivo", Planta::Arquivo, Tipo::Regular, "000-000 = ATV\r\n", 0, false},
                          CasoEntrada{"ArquivoVazio", Planta::Vazio, Tipo::Regular, "", 0, false},
                          CasoEntrada{"LinkParaArquivo", Planta::LinkParaArquivo, Tipo::Link, "", 0, false},
                          CasoEntrada{"LinkPendente", Planta::LinkPendente, Tipo::Link, "", 0, false},
                          CasoEntrada{"LinkParaFifo", Planta::LinkParaFifo, Tipo::Link, "", 0, false},
                          CasoEntrada{"LinkParaDispositivo", Planta::LinkParaDispositivo, Tipo::Link, "", 0, false},
                          CasoEntrada{"Fifo", Planta::Fifo, Tipo::Fifo, "", 0, false},
                          CasoEntrada{"PastaVazia", Planta::PastaVazia, Tipo::Pasta, "", 0, false},
                          CasoEntrada{"PastaComConteudo", Planta::PastaComConteudo, Tipo::Pasta, "", ENOTEMPTY, true},
                          CasoEntrada{"Soquete", Planta::Soquete, Tipo::Soquete, "", 0, false},
                          CasoEntrada{"Dispositivo", Planta::Dispositivo, Tipo::Dispositivo, "", 0, false}),
        [](const auto& i) { return std::string(i.param.nome); });

TEST(EntradaPasta, LimiteLeSoOInicioEDizOTamanho) {
    TempDir d;
    const std::string f = d / "grande";
    teste::escreve(f, std::string(100000, 'a') + "fim");
    auto l = win::leEntrada(f, 10);
    EXPECT_TRUE(l.lido());
    EXPECT_EQ(l.conteudo, "aaaaaaaaaa");
    EXPECT_EQ(l.tamanho, 100003u);
    EXPECT_EQ(win::leEntrada(f, 0).conteudo, "");
    EXPECT_EQ(win::leEntrada(f).conteudo.size(), 100003u);
}

// A version changes with the file at the name or its bytes, not with reading it again.
TEST(EntradaPasta, VersoesDoArquivo) {
    TempDir d;
    const std::string f = d / "intpos.001";
    teste::escreve(f, "000-0");
    const auto v1 = win::leEntrada(f).versao;
    EXPECT_EQ(win::leEntrada(f).versao, v1);
    EXPECT_NE(v1.resumo, 0u);

    // Rewritten in place with the same size and, on a coarse clock, the same times.
    teste::escreve(f, "000-1");
    struct timespec tempos[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(v1.modificadoNs / 1000000000),
                                                   static_cast<long>(v1.modificadoNs % 1000000000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), tempos, 0), 0);
    const auto v2 = win::leEntrada(f).versao;
    EXPECT_EQ(v2.inode, v1.inode);
    EXPECT_EQ(v2.tamanho, v1.tamanho);
    EXPECT_NE(v2, v1);

    // Another file renamed over it, same bytes.
    teste::escreve(d / "novo", "000-1");
    fs::rename(d / "novo", f);
    EXPECT_NE(win::leEntrada(f).versao, v2);
}

// The name taken by another entry after it was looked at: nothing is removed.
TEST(EntradaPasta, RemoveSoOQueFoiVisto) {
    TempDir d;
    const std::string f = d / "intpos.001";
    fs::create_symlink("/etc/passwd", f);
    const auto vista = win::olhaEntrada(f);
    fs::remove(f);
    teste::escreve(f, "000-000 = CRT\r\n");  // the POS's real request
    EXPECT_EQ(win::removeEntrada(f, vista), ESTALE);
    EXPECT_EQ(teste::le(f), "000-000 = CRT\r\n");
}

}  // namespace
