#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/win/Ini.h"
#include "support/TempDir.h"

using namespace kel;
using kel::teste::TempDir;

TEST(Ini, ReadsAFileEditedByHand) {
    TempDir d;
    const std::string f = d / "a.ini";
    kel::teste::escreve(f,
                        "\xEF\xBB\xBF; comment\r\n"
                        "[Sec]\r\n"
                        "  Chave  =  \"quoted value\"  \r\n"
                        "Vazia=\r\n"
                        "Simples='x'\r\n"
                        "Dupla=a=b\r\n"
                        "[sec]\r\n"
                        "Chave=second section loses\r\n"
                        "[Outra]\n"
                        "K=lf only\n");
    EXPECT_EQ(win::ini::ler(f, "SEC", "chave"), "quoted value");
    EXPECT_EQ(win::ini::ler(f, "Sec", "Vazia"), "");
    EXPECT_EQ(win::ini::ler(f, "Sec", "Simples"), "x");
    EXPECT_EQ(win::ini::ler(f, "Sec", "Dupla"), "a=b");
    EXPECT_EQ(win::ini::ler(f, "Outra", "K"), "lf only");
    EXPECT_FALSE(win::ini::ler(f, "Sec", "Nada").has_value());
    EXPECT_FALSE(win::ini::ler(f, "Nada", "K").has_value());
    EXPECT_FALSE(win::ini::ler(d / "missing.ini", "Sec", "K").has_value());
}

TEST(Ini, WritesInPlaceKeepingOtherLines) {
    TempDir d;
    const std::string f = d / "a.ini";
    kel::teste::escreve(f, "; keep me\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(win::ini::grava(f, "a", "X", "10"));
    ASSERT_TRUE(win::ini::grava(f, "A", "novo", "n"));
    ASSERT_TRUE(win::ini::grava(f, "C", "w", "4"));
    EXPECT_EQ(kel::teste::le(f), "; keep me\r\n[A]\r\nX=10\r\ny=2\r\nnovo=n\r\n\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    ASSERT_TRUE(win::ini::apagaChave(f, "A", "y"));
    EXPECT_EQ(win::ini::chaves(f, "A"), (std::vector<std::string>{"X", "novo"}));
    EXPECT_EQ(win::ini::secoes(f), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(Ini, CreatesNewFilesPrivately) {
    TempDir d;
    const std::string f = d / "novo.ini";
    ASSERT_TRUE(win::ini::grava(f, "S", "k", "v"));
    EXPECT_EQ(kel::teste::le(f), "[S]\r\nk=v\r\n");
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Ini, ObjectWithWriteBackWritesTheDefault) {
    TempDir d;
    win::TIni comPadrao(d / "c.ini", true);
    EXPECT_EQ(comPadrao.Get("Parametros", "Campo013seLetra", ""), "");
    EXPECT_EQ(win::ini::ler(d / "c.ini", "Parametros", "Campo013seLetra"), "");
    EXPECT_EQ(comPadrao.Get("Parametros", "SemPadrao"), "");
    EXPECT_FALSE(win::ini::ler(d / "c.ini", "Parametros", "SemPadrao").has_value());

    win::TIni semGravar(d / "s.ini");
    EXPECT_EQ(semGravar.Get("S", "k", "def"), "def");
    EXPECT_FALSE(kel::teste::existe(d / "s.ini"));
}

// The mode a write leaves: a file of settings keeps the one its owner gave it; a file that
// holds keys and passwords is private after any write, whatever it had.
TEST(Ini, ModoDepoisDeCadaEscrita) {
    struct Caso {
        const char* nome;
        win::ini::ModoArquivo modo;
        int antes;  // -1: no file yet
        bool apaga;  // the write is a deleted key
        unsigned depois;
    } casos[] = {
            {"mantem novo", win::ini::ModoArquivo::Mantem, -1, false, 0600},
            {"mantem existente", win::ini::ModoArquivo::Mantem, 0644, false, 0644},
            {"mantem ao apagar", win::ini::ModoArquivo::Mantem, 0664, true, 0664},
            {"privado novo", win::ini::ModoArquivo::Privado, -1, false, 0600},
            {"privado frouxo", win::ini::ModoArquivo::Privado, 0666, false, 0600},
            {"privado ao apagar", win::ini::ModoArquivo::Privado, 0644, true, 0600},
            {"privado pelo objeto", win::ini::ModoArquivo::Privado, 0604, false, 0600},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TempDir d;
        const std::string f = d / "a.ini";
        if (c.antes >= 0) {
            kel::teste::escreve(f, "[S]\r\nk=v\r\n");
            ASSERT_EQ(chmod(f.c_str(), static_cast<mode_t>(c.antes)), 0);
        }
        if (std::string(c.nome) == "privado pelo objeto")
            win::TIni(f, false, c.modo).Set("S", "k", "novo");
        else if (c.apaga)
            ASSERT_TRUE(win::ini::apagaChave(f, "S", "k", c.modo));
        else
            ASSERT_TRUE(win::ini::grava(f, "S", "k", "novo", c.modo));
        struct stat st;
        ASSERT_EQ(lstat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.depois);
        EXPECT_EQ(kel::teste::le(f), c.apaga ? "[S]\r\n" : "[S]\r\nk=novo\r\n");
    }
}
