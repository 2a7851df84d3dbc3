// The compound index bag against the published layout, read back by a decoder written here
// from that description and, when installed, by an independent reader (index_dump).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "src/tabelas/Cdx.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "support/AlertasGravados.h"
#include "tabelas/Apoio.h"
#include "tabelas/LeitorCdx.h"

namespace kel::teste {
namespace {

using dbf::Tabela;

std::uint32_t le32(const std::string& f, std::size_t at) { return LeitorCdx(f).le32(at); }
unsigned le16(const std::string& f, std::size_t at) { return LeitorCdx(f).le16(at); }

// Every leaf entry under the node at `pagina`, in order, with the tree's checks.
void percorre(const std::string& f, std::uint32_t pagina, std::size_t largura, char enchimento,
              std::vector<Entrada>& saida) {
    LeitorCdx leitor(f);
    // The result replaces what saida held, so one vector can serve several trees.
    saida = leitor.arvore(pagina, largura, enchimento);
    // A non-fatal check: the caller still gets the entries and can show where they differ as well.
    EXPECT_EQ(leitor.erros(), "") << "tree at " << pagina;
}

// enche builds the table and its bag and leaves the table open in t, exclusive, with the four tags
// attached; esperado then walks that same handle. A test thus compares two views of the same keys:
// the bytes on disk and the order the engine yields.
class Bag : public PastaTabelas {
protected:
    // control rows: day d, time, control number and status from a counter.
    void enche(int linhas) {
        ASSERT_TRUE(Tabela::cria("control.dbf", DEFINEESTRUTURATABELACONTROL()));
        t = Tabela::abre("control.dbf", true).tabela;
        ASSERT_TRUE(t);
        for (int i = 0; i < linhas; ++i) {
            ASSERT_TRUE(t->adiciona());
            // Gives only four days, 1, 8, 15 and 22, over and over, so the date key does not
            // follow the order of the rows and has to be sorted.
            t->poeData("DATA", Data{2024, 1, 1 + (i * 7) % 28});
            char hora[16];
            std::snprintf(hora, sizeof hora, "%02d%02d%02d", (i / 3600) % 24, (i / 60) % 60, i % 60);
            t->poeTexto("HORA", hora);
            // The numbers are all different but not padded, so keys vary in length and sort as
            // text: row 13 gives CTL2947.
            t->poeTexto("CONTROLE", "CTL" + std::to_string((i * 7919) % 100000));
            // Fifty codes in all: with 3000 rows each one repeats 60 times, which exercises equal
            // keys told apart by record number.
            t->poeTexto("CODAUT", std::to_string(400000 + i % 50));
            t->poeTexto("STATUS", i % 3 ? " " : "P");
        }
        auto chaves = DEFINEINDICESTABELACONTROL();
        for (std::size_t n = 0; n < chaves.size(); ++n)
            ASSERT_TRUE(t->criaTag("icontrol.cdx", "control" + std::to_string(n + 1), chaves[n]));
        ASSERT_TRUE(t->gravaIndices());
    }
    // The entries of a tag as the engine's order yields them.
    std::vector<Entrada> esperado(int tag) {
        std::vector<Entrada> v;
        // Tags are numbered from 1, in the order they were created. The order stays selected and
        // the table ends at end of file.
        t->setOrdem(tag);
        for (t->vaiTopo(); !t->eof(); t->pula(1)) v.push_back({t->chave(), t->recno()});
        return v;
    }
    std::unique_ptr<Tabela> t;
};

// The key is the Julian day as a double, high byte first, with the sign bit flipped so that plain
// byte comparison sorts it. 2451545 is 4142b42c80000000 as a double, and the flip turns 41 into
// c1. An empty date counts as zero, which leaves only the flipped bit and sorts before every real
// date.
TEST(CdxChave, DataComoDoubleOrdenavel) {
    auto hex = [](const std::string& s) {
        std::ostringstream o;
        // The unsigned type matters: a byte of 0x80 or more would otherwise be sign-extended and
        // print as eight digits.
        for (unsigned char c : s) o << std::hex << (c < 16 ? "0" : "") << int(c);
        return o.str();
    };
    EXPECT_EQ(hex(dbf::cdx::chaveData("20000101")), "c142b42c80000000");  // Julian day 2451545
    EXPECT_EQ(hex(dbf::cdx::chaveData("        ")), "8000000000000000");
    EXPECT_LT(dbf::cdx::chaveData("19991231"), dbf::cdx::chaveData("20000101"));
    EXPECT_LT(dbf::cdx::chaveData("        "), dbf::cdx::chaveData("00010101"));
}

TEST_F(Bag, CabecalhosEFolhasSeguemOLayoutPublicado) {
    enche(40);
    const std::string f = le("icontrol.cdx");
    ASSERT_EQ(f.size() % 512, 0u);
    // Tag directory: a compact index over the tag names, its root leaf right after it.
    EXPECT_EQ(le32(f, 0), 1024u);
    EXPECT_EQ(le32(f, 4), 0xFFFFFFFFu);
    // Tag names are keys of ten bytes, filled with blanks, and that is the width used to walk the
    // directory below.
    EXPECT_EQ(le16(f, 12), 10u);
    EXPECT_EQ(static_cast<unsigned char>(f[14]), 0xE0);
    EXPECT_EQ(f[15], 1);
    std::vector<Entrada> diretorio;
    percorre(f, 1024, 10, ' ', diretorio);
    ASSERT_EQ(diretorio.size(), 4u);

    struct Tag {
        const char* nome;
        // The width is the sum of the fields in the expression: 8 for the date as text plus 6 for
        // the time make 14.
        std::size_t largura;
        const char* expressao;
    } tags[] = {{"CONTROL1", 14, "dtos(data)+hora"}, {"CONTROL2", 20, "controle"}, {"CONTROL3", 15, "codaut"},
                {"CONTROL4", 1, "status"}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(tags[i].nome);
        EXPECT_EQ(diretorio[i].chave, std::string(tags[i].nome) + "  ");
        // In the directory the record number of an entry is not a row but the position in the file
        // of that tag's header, which starts on a 512-byte boundary.
        std::size_t cab = diretorio[i].recno;
        ASSERT_EQ(cab % 512, 0u);
        EXPECT_EQ(le16(f, cab + 12), tags[i].largura);
        EXPECT_EQ(static_cast<unsigned char>(f[cab + 14]), 0x60);  // compact, compound
        EXPECT_EQ(le16(f, cab + 502), 0u);                          // ascending
        EXPECT_EQ(le16(f, cab + 506), 1u);                          // no FOR clause
        // The stored length counts the closing zero: "controle" has 8 letters and gives 9.
        EXPECT_EQ(le16(f, cab + 510), std::strlen(tags[i].expressao) + 1);
        // The expression starts 512 bytes into the header. The first zero ends it and the second
        // is the empty FOR clause, whose length of 1 was checked above.
        EXPECT_EQ(f.substr(cab + 512, std::strlen(tags[i].expressao) + 2), std::string(tags[i].expressao) + '\0' + '\0');
        std::vector<Entrada> lidas;
        percorre(f, le32(f, cab), tags[i].largura, ' ', lidas);
        EXPECT_EQ(lidas, esperado(static_cast<int>(i) + 1));
    }
}

// 3000 different keys cannot fit in one 512-byte page, so the tree must have an interior level,
// which the 40 rows of the previous test do not check for.
TEST_F(Bag, ArvoreComNosInternosEBagDeterministico) {
    enche(3000);
    const std::string f = le("icontrol.cdx");
    std::vector<Entrada> diretorio;
    percorre(f, 1024, 10, ' ', diretorio);
    ASSERT_EQ(diretorio.size(), 4u);
    std::vector<Entrada> lidas;
    // The directory is sorted by name, so entry 1 is CONTROL2, the key on the control number.
    std::uint32_t raiz = le32(f, diretorio[1].recno);
    EXPECT_EQ(le16(f, raiz), 1u);  // an interior root over the leaves
    percorre(f, raiz, 20, ' ', lidas);
    EXPECT_EQ(lidas, esperado(2));
    if (temIndexDump()) {
        std::string listado, saida;
        // The tool prints keys without their trailing blanks, so they are cut here too: CTL0 with
        // its 16 blanks becomes four characters and then the record number.
        for (auto& e : lidas) listado += e.chave.substr(0, e.chave.find_last_not_of(' ') + 1) + " " + std::to_string(e.recno) + "\n";
        ASSERT_EQ(executa("index_dump --type=char icontrol.cdx CONTROL2", saida), 0);
        EXPECT_EQ(saida, listado);
    }
    // Rebuilt from the same rows, the bag is the same file.
    t->fecha();
    // Read again after closing, so that both sides of the comparison are files as fecha leaves
    // them. A time stamp or stray bytes in unused page space would make them differ.
    const std::string fechado = le("icontrol.cdx");
    std::filesystem::remove("icontrol.cdx");
    t = Tabela::abre("control.dbf", true).tabela;
    auto chaves = DEFINEINDICESTABELACONTROL();
    for (std::size_t n = 0; n < chaves.size(); ++n)
        ASSERT_TRUE(t->criaTag("icontrol.cdx", "control" + std::to_string(n + 1), chaves[n]));
    ASSERT_TRUE(t->gravaIndices());
    t->fecha();
    EXPECT_EQ(le("icontrol.cdx"), fechado);
}

TEST_F(Bag, TagDeDataGuardaDiasJulianos) {
    ASSERT_TRUE(Tabela::cria("shipoff.dbf", DEFINEESTRUTURATABELASHIPOFF()));
    auto s = Tabela::abre("shipoff.dbf", true);
    for (Data d : {Data{2024, 1, 20}, Data{}, Data{2000, 1, 1}}) {
        ASSERT_TRUE(s->adiciona());
        s->poeData("DATA", d);
    }
    ASSERT_TRUE(s->criaTag("ishipoff.cdx", "shipoff2", "data"));
    ASSERT_TRUE(s->gravaIndices());
    const std::string f = le("ishipoff.cdx");
    std::vector<Entrada> diretorio, lidas;
    percorre(f, 1024, 10, ' ', diretorio);
    ASSERT_EQ(diretorio.size(), 1u);
    EXPECT_EQ(le16(f, diretorio[0].recno + 12), 8u);
    // A date key is binary, so short entries are filled up with zero bytes and not with blanks.
    percorre(f, le32(f, diretorio[0].recno), 8, '\0', lidas);
    ASSERT_EQ(lidas.size(), 3u);
    // Sorted by key, the rows come as 2, 3, 1: the empty date first, then 2000, then 2024.
    EXPECT_EQ(lidas[0], (Entrada{dbf::cdx::chaveData("        "), 2}));
    EXPECT_EQ(lidas[1], (Entrada{dbf::cdx::chaveData("20000101"), 3}));
    EXPECT_EQ(lidas[2], (Entrada{dbf::cdx::chaveData("20240120"), 1}));
}

// The tables as the program leaves them, read by tools that do not share our code.
TEST_F(PastaTabelas, LeitorIndependenteListaTagsEChaves) {
    if (!temIndexDump()) GTEST_SKIP() << "libdbd-xbase-perl (index_dump) not installed";
    ComAlertas alertas(false);
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    dbf::Tabela* c = dbf::areas().area("CONTROL");
    ASSERT_TRUE(c);
    // The later time goes in first, so that key order and record order differ and the listing for
    // CONTROL1 shows row 2 ahead of row 1.
    for (const char* hora : {"101500", "093000"}) {
        ASSERT_TRUE(c->adiciona());
        c->poeData("DATA", Data{2024, 3, 5});
        c->poeTexto("HORA", hora);
        c->poeTexto("CONTROLE", std::string("N") + hora);
        c->poeTexto("CODAUT", "400001");
        c->poeTexto("STATUS", "P");
        // Each row is committed and unlocked while the tables stay open, because the tool below
        // reads the files from another process.
        c->confirma();
        c->destrava();
    }
    dbf::Tabela* s = dbf::areas().area("SHIPOFF");
    ASSERT_TRUE(s->adiciona());
    s->poeTexto("IDSHIPAY", "ord-1");
    s->poeTexto("STATUS", "P");
    s->poeData("DATA", Data{2024, 3, 5});
    s->confirma();
    s->destrava();

    std::string saida;
    ASSERT_EQ(executa("index_dump --type=char icontrol.cdx 2>&1", saida), 0) << saida;
    EXPECT_EQ(saida, "CONTROL1\nCONTROL2\nCONTROL3\nCONTROL4\n");
    // For equal keys, as in CONTROL3 and CONTROL4, the listing must follow the record number. The
    // key of SHIPOFF1 joins the status and the order id, hence Pord-1.
    struct Caso {
        const char* comando;
        const char* esperado;
    } casos[] = {
        {"index_dump --type=char icontrol.cdx CONTROL1", "20240305093000 2\n20240305101500 1\n"},
        {"index_dump --type=char icontrol.cdx CONTROL2", "N093000 2\nN101500 1\n"},
        {"index_dump --type=char icontrol.cdx CONTROL3", "400001 1\n400001 2\n"},
        {"index_dump --type=char icontrol.cdx CONTROL4", "P 1\nP 2\n"},
        {"index_dump --type=char ishipoff.cdx SHIPOFF1", "Pord-1 1\n"},
        {"index_dump --type=num ishipoff.cdx SHIPOFF2", "2460375 1\n"},  // the Julian day of 05/03/2024
    };
    for (const auto& k : casos) {
        ASSERT_EQ(executa(std::string(k.comando) + " 2>&1", saida), 0) << k.comando << ": " << saida;
        EXPECT_EQ(saida, k.esperado) << k.comando;
    }
    // The areas are shared by the whole process, so they are closed here lest the next test find
    // them open.
    dbf::areas().fechaTodas();
}

}  // namespace
}  // namespace kel::teste
