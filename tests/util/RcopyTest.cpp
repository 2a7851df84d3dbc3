#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>

#include "src/common/Util.h"
#include "support/AlertasGravados.h"
#include "support/TempDir.h"

using namespace kel;
using kel::teste::ComAlertas;
using kel::teste::escreve;
using kel::teste::existe;
using kel::teste::le;
using kel::teste::TempDir;

namespace {
std::string conteudo(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
    return s;
}
}  // namespace

TEST(Rcopy, CopiesEverySizeAcrossBlockEdges) {
    TempDir d;
    for (std::size_t n : {0u, 1u, 1023u, 1024u, 1025u, 2048u, 5000u}) {
        SCOPED_TRACE(n);
        ComAlertas caixas(false);
        escreve(d / "origem.dbf", conteudo(n));
        std::remove((d / "copia.bkp").c_str());
        ASSERT_TRUE(RCOPY(d / "origem.dbf", d / "copia.bkp"));
        EXPECT_EQ(le(d / "copia.bkp"), conteudo(n));
    }
    EXPECT_FALSE(existe(d / "copia.old"));
}

TEST(Rcopy, ExistingTargetIsKeptAsOld) {
    TempDir d;
    ComAlertas caixas(false);
    escreve(d / "novo.dbf", "novo");
    escreve(d / "Control.dbf", "anterior");
    escreve(d / "Control.old", "mais antigo");
    std::string comBrancos = " ";
    comBrancos += d / "novo.dbf";
    comBrancos += " ";
    ASSERT_TRUE(RCOPY(comBrancos, d / "Control.dbf"));
    EXPECT_EQ(le(d / "Control.dbf"), "novo");
    EXPECT_EQ(le(d / "Control.old"), "anterior");  // the letter case of the path is kept
    EXPECT_FALSE(existe(d / "control.old"));
}

// The copies are backups of the sales tables: never readable by every user, whatever the
// source's mode, the process's umask or a target already there.
TEST(Rcopy, CopyIsReadableByOwnerAndGroupOnly) {
    TempDir d;
    ComAlertas caixas(false);
    const mode_t umaskAntes = ::umask(0);
    const struct {
        const char* nome;
        mode_t origem;
        bool alvoExistente;
    } casos[] = {
        {"table 0640", 0640, false},
        {"world-readable source", 0666, false},
        {"owner-only source", 0600, false},
        {"target already there, world-writable", 0644, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escreve(d / "origem.dbf", "dados");
        ASSERT_EQ(::chmod((d / "origem.dbf").c_str(), c.origem), 0);
        std::remove((d / "copia.bkp").c_str());
        if (c.alvoExistente) {
            escreve(d / "copia.bkp", "antes");
            ASSERT_EQ(::chmod((d / "copia.bkp").c_str(), 0666), 0);
        }
        ASSERT_TRUE(RCOPY(d / "origem.dbf", d / "copia.bkp"));
        struct stat st {};
        ASSERT_EQ(::stat((d / "copia.bkp").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(le(d / "copia.bkp"), "dados");
    }
    ::umask(umaskAntes);
}

TEST(Rcopy, SourceThatCannotBeOpenedNamesTheFileError) {
    TempDir d;
    const std::pair<std::string, std::string> casos[] = {
        {d / "falta.dbf", " - ERRO: Arquivo n\xE3o encontrado"},
        {d / "pasta/falta.dbf", " - ERRO: Caminho n\xE3o encontrado"},
    };
    for (const auto& [origem, fim] : casos) {
        SCOPED_TRACE(origem);
        escreve(d / "alvo.dbf", "alvo");
        ComAlertas caixas;
        EXPECT_FALSE(RCOPY(origem, d / "alvo.dbf"));
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, "Erro no acesso ao arquivo de ORIGEM: " + origem + fim);
        EXPECT_EQ(caixas->caixas[0].titulo, "");
        EXPECT_FALSE(existe(d / "alvo.dbf"));
        EXPECT_EQ(le(d / "alvo.old"), "alvo");  // the backup stays
    }
}

TEST(Rcopy, TargetThatCannotBeCreated) {
    TempDir d;
    escreve(d / "origem.dbf", "x");
    ComAlertas caixas;
    EXPECT_FALSE(RCOPY(d / "origem.dbf", d / "falta/alvo.dbf"));
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Erro no acesso do arquivo DESTINO: " + (d / "falta/alvo.dbf"));
}

TEST(Rcopy, FailedReadRemovesTheTarget) {
    TempDir d;
    std::filesystem::create_directory(d / "pasta.dbf");  // opens, but reading fails
    ComAlertas caixas;
    EXPECT_FALSE(RCOPY(d / "pasta.dbf", d / "alvo.dbf"));
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Erro nos dados lendo arquivo de ORIGEM: " + (d / "pasta.dbf"));
    EXPECT_FALSE(existe(d / "alvo.dbf"));
}

TEST(Rcopy, FailedWriteRemovesTheTarget) {
    TempDir d;
    escreve(d / "origem.dbf", conteudo(5000));
    // A file-size limit makes writes fail for real, also when the tests run as root.
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    limite.rlim_cur = 1500;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    bool ok;
    ComAlertas caixas;
    ok = RCOPY(d / "origem.dbf", d / "alvo.dbf");
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_FALSE(ok);
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Erro nos dados gravando arquivo DESTINO: " + (d / "alvo.dbf"));
    EXPECT_FALSE(existe(d / "alvo.dbf"));
}
