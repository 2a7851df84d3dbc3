// Whole-file replacement: what is left at the target and at the temporary name when the
// temporary name is taken by something hostile, when a step fails, and the file's mode.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "platform/win/EscritaAtomica.h"
#include "support/PastaImutavel.h"
#include "support/TempDir.h"

using namespace kel;
using kel::teste::TempDir;
namespace fs = std::filesystem;

namespace {

// Replaces a file by writing the new content under a temporary name in the same folder and
// renaming it over the target. The tests prepare target and folder, call gravaAtomico and then
// inspect three things: the result with its failed step and errno, the content left at the target,
// and whether the temporary name is free again. Success must leave the complete new file, and
// failure the old one untouched. The helpers use lstat, so a link is judged as itself and not by
// what it points to; the mode reads as 0 when nothing is there.
unsigned modoDe(const std::string& arquivo) {
    struct stat st;
    return ::lstat(arquivo.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

// True for a dangling link as well, which fs::exists would report as absent because it follows
// links.
bool haAlgo(const std::string& caminho) {
    struct stat st;
    return ::lstat(caminho.c_str(), &st) == 0;
}

// Sets the umask for the test's length.
class Umask {
public:
    // umask() returns the mask it replaces, and that is what the destructor puts back. The mask
    // belongs to the whole process, so without this it would change the modes of files made by
    // later tests.
    explicit Umask(mode_t m) : antes_(::umask(m)) {}
    ~Umask() { ::umask(antes_); }

private:
    mode_t antes_;
};

// What sits at the temporary name before the write.
enum class Ocupante { Nada, ArquivoVelho, LinkParaFora, LinkPendente, Fifo, Pasta };

struct CasoTemporario {
    const char* nome;
    Ocupante ocupante;
    bool grava;  // the write succeeds
};

// GoogleTest finds this through the parameter's namespace and prints the case's name in place of
// its raw bytes.
void PrintTo(const CasoTemporario& c, std::ostream* os) { *os << c.nome; }

class TemporarioOcupado : public ::testing::TestWithParam<CasoTemporario> {};

// Each occupant would betray a different shortcut: opening what is there, following it, or
// overwriting it without truncation. A free name and anything that can be unlinked must end in
// success, with the target a regular file.
TEST_P(TemporarioOcupado, NuncaSegueNemAbreOQueEstavaLa) {
    const auto& c = GetParam();
    TempDir d;
    const std::string alvo = d / "intpos.sts", tmp = d / "intpos.tmp", fora = d / "fora.txt";
    teste::escreve(alvo, "velho");
    teste::escreve(fora, "de fora");
    switch (c.ocupante) {
    case Ocupante::Nada: break;
    // Longer than the new content, so its tail would show up in the target if the old file were
    // reused without being cut.
    case Ocupante::ArquivoVelho: teste::escreve(tmp, "restos de uma queda, mais longos"); break;
    // Writing through this link would change fora.txt, which is compared below.
    case Ocupante::LinkParaFora: fs::create_symlink(fora, tmp); break;
    // Creating a file through a dangling link would make nao-existe appear, which is checked
    // below.
    case Ocupante::LinkPendente: fs::create_symlink(d / "nao-existe", tmp); break;
    // Opening a FIFO for writing waits for a reader, so code that opened it that way would hang
    // here.
    case Ocupante::Fifo: ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0); break;
    // A folder with content cannot be removed by a plain unlink or rmdir, so the name stays taken
    // and the write must give up.
    case Ocupante::Pasta: fs::create_directory(tmp); teste::escreve(tmp + "/dentro", "x"); break;
    }
    win::OpcoesEscrita op;
    op.temporario = "intpos.tmp";
    auto r = win::gravaAtomico(alvo, "novo", op);
    EXPECT_EQ(static_cast<bool>(r), c.grava);
    // The temporary path is reported on failure too, so a caller can name it.
    EXPECT_EQ(r.temporario, tmp);
    EXPECT_EQ(teste::le(alvo), c.grava ? "novo" : "velho");
    EXPECT_EQ(teste::le(fora), "de fora");
    EXPECT_FALSE(fs::exists(d / "nao-existe"));
    if (c.grava) {
        EXPECT_FALSE(haAlgo(tmp));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(alvo)));
    } else {
        // It fails while creating the temporary file, before the target is touched.
        EXPECT_EQ(r.falha, win::EtapaEscrita::Cria);
        EXPECT_EQ(teste::le(tmp + "/dentro"), "x");
    }
}

// `nome` becomes part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Casos, TemporarioOcupado,
                         ::testing::Values(CasoTemporario{"Livre", Ocupante::Nada, true},
                                           CasoTemporario{"RestoDeQueda", Ocupante::ArquivoVelho, true},
                                           CasoTemporario{"LinkParaOutroArquivo", Ocupante::LinkParaFora, true},
                                           CasoTemporario{"LinkPendente", Ocupante::LinkPendente, true},
                                           CasoTemporario{"Fifo", Ocupante::Fifo, true},
                                           CasoTemporario{"PastaComConteudo", Ocupante::Pasta, false}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST(EscritaAtomica, NomeTemporarioPadraoNaMesmaPastaESemResto) {
    TempDir d;
    const std::string alvo = d / "tabela.dbf";
    // The length is given because the content holds a zero byte: built from the literal alone, the
    // string would end after its first byte.
    auto r = win::gravaAtomico(alvo, std::string("\x03\0\x1A", 3));
    ASSERT_TRUE(r);
    // The process id in the default name keeps two processes that write the same target from
    // sharing one temporary file.
    EXPECT_EQ(r.temporario, alvo + ".tmp" + std::to_string(::getpid()));
    EXPECT_TRUE(r.pastaSincronizada);
    EXPECT_EQ(teste::le(alvo), std::string("\x03\0\x1A", 3));
    // A single entry in the folder is the target itself, so nothing was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 1);
}

TEST(EscritaAtomica, ArquivoSemPastaNoNomeFicaNaPastaAtual) {
    TempDir d;
    const auto antes = fs::current_path();
    fs::current_path(d.path());
    auto r = win::gravaAtomico("solto.ini", "x");
    // The current folder belongs to the whole process and is put back before the ASSERT, which
    // would leave the test at once and strand later tests in the temporary folder.
    fs::current_path(antes);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.temporario, "solto.ini.tmp" + std::to_string(::getpid()));
    EXPECT_EQ(teste::le(d / "solto.ini"), "x");
}

TEST(EscritaAtomica, OAlvoQueEUmLinkESubstituidoSemTocarNoArquivoApontado) {
    TempDir d;
    teste::escreve(d / "real.ini", "real");
    fs::create_symlink(d / "real.ini", d / "link.ini");
    // A rename replaces the link itself, so real.ini keeps its content and link.ini becomes a file
    // of its own.
    ASSERT_TRUE(win::gravaAtomico(d / "link.ini", "novo"));
    EXPECT_EQ(teste::le(d / "real.ini"), "real");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / "link.ini")));
    EXPECT_EQ(teste::le(d / "link.ini"), "novo");
}

TEST(EscritaAtomica, ModoDoArquivoNovoEDoExistente) {
    TempDir d;
    Umask u(077);
    // Plain: the caller's mode less the umask, for new and replaced files alike.
    win::OpcoesEscrita simples;
    simples.modo = 0644;
    ASSERT_TRUE(win::gravaAtomico(d / "a", "1", simples));
    // 0644 less the mask 077 gives 0600. The second write gives 0600 again although the file had
    // been set to 0640, since the replacement is a new file.
    EXPECT_EQ(modoDe(d / "a"), 0600u);
    ::chmod((d / "a").c_str(), 0640);
    ASSERT_TRUE(win::gravaAtomico(d / "a", "2", simples));
    EXPECT_EQ(modoDe(d / "a"), 0600u);
    // Kept: exactly the target's own mode, else exactly the one given.
    win::OpcoesEscrita mantem;
    mantem.modo = 0640;
    mantem.mantemModo = true;
    ASSERT_TRUE(win::gravaAtomico(d / "b", "1", mantem));
    // With mantemModo the mask does not count: it would have cut 0640 to 0600. The rewrite below
    // keeps 0604, which differs from the requested 0640 and so can only come from the existing
    // file.
    EXPECT_EQ(modoDe(d / "b"), 0640u);
    ::chmod((d / "b").c_str(), 0604);
    ASSERT_TRUE(win::gravaAtomico(d / "b", "2", mantem));
    EXPECT_EQ(modoDe(d / "b"), 0604u);
    EXPECT_EQ(teste::le(d / "b"), "2");
}

// A write cut short (here by the file-size limit, as a full disk would) leaves the old file.
TEST(EscritaAtomica, GravacaoQueFalhaDeixaOArquivoAntigo) {
    TempDir d;
    const std::string alvo = d / "control.dbf";
    teste::escreve(alvo, "antigo");
    // The size limit and the ignored signal apply to a whole process, so a child takes them and
    // the test runner stays unaffected.
    pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // By default this signal ends the process. Ignored, it lets the write past the limit fail
        // with EFBIG, which the code can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Ten of the 100 bytes fit, so the failure comes after part of the content is already in
        // the temporary file.
        struct rlimit lim = {10, 10};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        // The child answers through its exit code, because a failed expectation recorded there
        // would not reach the parent. _exit skips the exit handlers and buffered output copied
        // from the parent.
        auto r = win::gravaAtomico(alvo, std::string(100, 'n'));
        ::_exit(r.falha == win::EtapaEscrita::Grava && r.erro == EFBIG ? 0 : 1);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(filho, &st, 0), filho);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(teste::le(alvo), "antigo");
    // The partly written temporary file is gone as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 1);
}

TEST(EscritaAtomica, PastaSomenteLeituraInformaAFalha) {
    TempDir d;
    const std::string alvo = d / "configuraTEF.ini";
    teste::escreve(alvo, "antigo");
    teste::PastaImutavel trava(d.path());
    if (!trava.ativa()) GTEST_SKIP() << "this file system cannot refuse a new file";
    auto r = win::gravaAtomico(alvo, "novo");
    trava.desfaz();
    EXPECT_FALSE(r);
    // Replacing needs the right to create a file in the folder, so the write fails at its first
    // step even though the target already exists.
    EXPECT_EQ(r.falha, win::EtapaEscrita::Cria);
    // Which of the two comes depends on how the folder is locked: permission bits give EACCES, an
    // immutable flag gives EPERM.
    EXPECT_TRUE(r.erro == EPERM || r.erro == EACCES) << r.erro;
    EXPECT_EQ(teste::le(alvo), "antigo");
    EXPECT_FALSE(haAlgo(r.temporario));
}

TEST(EscritaAtomica, FalhasAntesDeGravar) {
    TempDir d;
    // A missing folder is reported and not created.
    auto semPasta = win::gravaAtomico(d / "nao-existe/a.ini", "x");
    EXPECT_EQ(semPasta.falha, win::EtapaEscrita::Cria);
    EXPECT_EQ(semPasta.erro, ENOENT);

    win::OpcoesEscrita foraDaPasta;
    // The temporary name must stay inside the target's folder. One that climbs out is refused with
    // EINVAL, and no file appears in either place.
    foraDaPasta.temporario = "../fuga.tmp";
    auto fuga = win::gravaAtomico(d / "a.ini", "x", foraDaPasta);
    EXPECT_EQ(fuga.falha, win::EtapaEscrita::Cria);
    EXPECT_EQ(fuga.erro, EINVAL);
    EXPECT_FALSE(fs::exists(d / "a.ini"));
    EXPECT_FALSE(fs::exists(fs::path(d.path()).parent_path() / "fuga.tmp"));
}

TEST(EscritaAtomica, AlvoQueNaoPodeSerSubstituidoDeixaNadaParaTras) {
    TempDir d;
    fs::create_directory(d / "alvo");
    teste::escreve(d / "alvo/dentro", "x");
    auto r = win::gravaAtomico(d / "alvo", "novo");
    // A file cannot be renamed over a folder, so this fails at the last step, when the temporary
    // file is already complete and has to be removed again.
    EXPECT_EQ(r.falha, win::EtapaEscrita::Renomeia);
    EXPECT_NE(r.erro, 0);
    EXPECT_FALSE(haAlgo(r.temporario));
    EXPECT_EQ(teste::le(d / "alvo/dentro"), "x");
}

TEST(EscritaAtomica, GanchoAntesDeRenomearVeOConteudoCompleto) {
    TempDir d;
    const std::string alvo = d / "intpos.001";
    teste::escreve(alvo, "anterior");
    std::string visto, alvoNaHora;
    win::OpcoesEscrita op;
    op.temporario = "intpos.tmp";
    // The hook runs after the content is written and before the rename, when both files exist: the
    // temporary one is complete and the target still holds the old text. It just stores what it
    // sees; the checks follow after the call.
    op.antesDeRenomear = [&](const std::string& tmp) {
        visto = teste::le(tmp);
        alvoNaHora = teste::le(alvo);
    };
    ASSERT_TRUE(win::gravaAtomico(alvo, "000-000 = CRT\r\n", op));
    EXPECT_EQ(visto, "000-000 = CRT\r\n");
    EXPECT_EQ(alvoNaHora, "anterior");
    EXPECT_EQ(teste::le(alvo), "000-000 = CRT\r\n");
}

TEST(EscritaAtomica, GanchoQueLancaDeixaOAlvoESemTemporario) {
    TempDir d;
    const std::string alvo = d / "a.ini";
    teste::escreve(alvo, "antigo");
    win::OpcoesEscrita op;
    // The exception reaches the caller instead of becoming a result, and the temporary file must
    // still be removed on the way out.
    op.antesDeRenomear = [](const std::string&) { throw std::runtime_error("falhou"); };
    EXPECT_THROW(win::gravaAtomico(alvo, "novo", op), std::runtime_error);
    EXPECT_EQ(teste::le(alvo), "antigo");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 1);
}

}  // namespace
