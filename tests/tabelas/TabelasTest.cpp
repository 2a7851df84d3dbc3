// The table layer at start-up: creation, migration with its copy, damaged and held files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "src/tabelas/Tabelas.h"
#include "src/tabelas/TabelasVendas.h"
#include "support/AlertasGravados.h"
#include "tabelas/Apoio.h"

namespace kel::teste {
namespace {

namespace fs = std::filesystem;
using dbf::Campo;

// Returns 0 when stat fails. A file that is deleted and written anew can end up with equal bytes,
// so the inode is checked beside the contents to show it was not replaced.
ino_t noArquivo(const char* f) {
    struct stat st {};
    return ::stat(f, &st) == 0 ? st.st_ino : 0;
}

// Expected word for word whenever an outdated control.dbf is found with a control.bkp beside it.
const char* const kFalhaAnterior =
    "Ocorreu uma falha no processo anterior de atualização da tabela. Entre em contato com o suporte técnico.";

// Ground for the start-up tests: the tables opened by a start stay in dbf::areas(), which outlives
// each test, while the boxes shown are recorded in alertas.
class Partida : public PastaTabelas {
protected:
    void TearDown() override {
        // Must come before the base class's own teardown, or tables left open by one test would
        // still be in the areas when the next one starts.
        dbf::areas().fechaTodas();
        PastaTabelas::TearDown();
    }
    // Texts and titles of the boxes shown so far.
    std::vector<std::pair<std::string, std::string>> caixas() {
        std::vector<std::pair<std::string, std::string>> v;
        for (auto& c : alertas->caixas) v.emplace_back(c.texto, c.titulo);
        // Emptying the record makes each call return only the boxes shown since the previous call,
        // so a second call in a row gives an empty list.
        alertas->caixas.clear();
        return v;
    }
    using Caixas = std::vector<std::pair<std::string, std::string>>;
    std::vector<std::string> controles(dbf::Tabela& t) {
        std::vector<std::string> v;
        // Natural order lists the rows by record number whichever tag was current. The table is
        // left in order 0 and at its end, so a caller must choose a tag or go to the top before
        // going on.
        t.setOrdem(0);
        for (t.vaiTopo(); !t.eof(); t.pula(1)) v.push_back(t.texto("CONTROLE").substr(0, 6));
        return v;
    }
    ComAlertas alertas;
};

TEST_F(Partida, DefinicoesDasDuasTabelas) {
    // With an empty registry, asking for a table gives an empty structure instead of failing.
    INICIAHASHESTRUTURATABELAS({});
    EXPECT_TRUE(RETORNAHASHESTRUTURATABELAS().empty());
    EXPECT_TRUE(RETORNAESTRUTURATABELA("control").empty());
    EstruturaTabelas r = ESTRUTURATABELASSISTEMA();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r.at(0).first, "control");
    EXPECT_EQ(r.at(1).first, "shipoff");
    // The comparison covers the order of the fields too, which matters because an old table is
    // migrated by position.
    const EstruturaTabela control = {
        {"DATA", 'D', 8, 0},      {"HORA", 'C', 6, 0},     {"CONTROLE", 'C', 20, 0},  {"VALOR", 'N', 11, 2},
        {"BANDEIRA", 'C', 20, 0}, {"NSU", 'N', 15, 0},     {"TIPOCARTAO", 'C', 1, 0}, {"REDE", 'C', 8, 0},
        {"STATUS", 'C', 1, 0},    {"NSUHOST", 'C', 15, 0}, {"CODAUT", 'C', 15, 0},    {"BINCARTAO", 'C', 10, 0},
        {"PARCELAS", 'N', 2, 0},  {"CONNECTY", 'C', 1, 0}, {"IDSHIPAY", 'C', 40, 0}};
    EXPECT_EQ(r.at(0).second.campos, control);
    // The place of a key in this list gives its tag number: "controle" is second, so it becomes
    // CONTROL2, and "status" becomes CONTROL4.
    EXPECT_EQ(r.at(0).second.chaves, (IndicesTabela{"dtos(data)+hora", "controle", "codaut", "status"}));
    EXPECT_EQ(r.at(1).second.campos, (EstruturaTabela{{"IDSHIPAY", 'C', 40, 0}, {"STATUS", 'C', 1, 0}, {"DATA", 'D', 8, 0}}));
    EXPECT_EQ(r.at(1).second.chaves, (IndicesTabela{"status+idshipay", "data"}));
    EXPECT_EQ(NOMETABELA("control"), "control.dbf");
}

TEST_F(Partida, PrimeiraPartidaCriaTabelasEBagsEASegundaOsAproveita) {
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    EXPECT_TRUE(caixas().empty());
    for (const char* f : {"control.dbf", "icontrol.cdx", "shipoff.dbf", "ishipoff.cdx"}) EXPECT_TRUE(existe(f)) << f;
    dbf::Tabela* c = dbf::areas().area("CONTROL");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->exclusiva());
    EXPECT_EQ(c->tags(), (std::vector<std::string>{"CONTROL1", "CONTROL2", "CONTROL3", "CONTROL4"}));
    EXPECT_EQ(c->ordem(), 4);  // the last tag built
    EXPECT_TRUE(c->eof());
    ASSERT_TRUE(dbf::areas().area("SHIPOFF"));
    EXPECT_EQ(dbf::areas().area("SHIPOFF")->tags(), (std::vector<std::string>{"SHIPOFF1", "SHIPOFF2"}));

    ASSERT_TRUE(c->adiciona());
    c->poeTexto("CONTROLE", "000001");
    c->confirma();
    // The bag is read only after closing, so that it is compared in the same closed state at the
    // end of the test.
    dbf::areas().fechaTodas();
    // Closed clean, the bags match their tables: the next start takes them as they are.
    const std::string bag = le("icontrol.cdx");
    const ino_t inode = noArquivo("icontrol.cdx");
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(false));  // the purge's reopening: the registry is kept
    EXPECT_TRUE(caixas().empty());
    EXPECT_EQ(controles(*dbf::areas().area("CONTROL")), (std::vector<std::string>{"000001"}));
    // controles() left the table in natural order, where a seek finds nothing, so tag 2 has to be
    // chosen first.
    dbf::areas().area("CONTROL")->setOrdem(2);
    EXPECT_TRUE(dbf::areas().area("CONTROL")->busca("000001"));
    dbf::areas().fechaTodas();
    EXPECT_EQ(le("icontrol.cdx"), bag);
    EXPECT_EQ(noArquivo("icontrol.cdx"), inode);
}

TEST_F(Partida, MigraTabelaAntigaPorPosicao) {
    copiaFixture("control14.dbf", "control.dbf");  // 14 fields, 3 rows, the last deleted
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    EXPECT_TRUE(caixas().empty());
    dbf::Tabela& c = *dbf::areas().area("CONTROL");
    EXPECT_TRUE(c.exclusiva());  // until the next reopening
    EXPECT_EQ(c.estrutura(), DEFINEESTRUTURATABELACONTROL());
    // The old table has three rows and the deleted one is not copied, so the last record number
    // drops from 3 to 2.
    EXPECT_EQ(c.ultimoRegistro(), 2u);
    EXPECT_EQ(controles(c), (std::vector<std::string>{"000123", "000124"}));
    // controles() stopped past the last row, so the reads below need the first row again.
    c.vaiTopo();
    EXPECT_EQ(c.data("DATA"), (Data{2024, 1, 10}));
    // The digits 1234 with two decimals, that is 12.34.
    EXPECT_EQ(c.decimal("VALOR"), (dbf::Decimal{1234, 2}));
    EXPECT_EQ(c.inteiro("NSU"), 123456789012345LL);
    EXPECT_EQ(c.texto("CODAUT"), "400001         ");
    EXPECT_EQ(c.inteiro("PARCELAS"), 3);
    EXPECT_EQ(c.texto("CONNECTY"), "S");
    // The fifteenth field does not exist in the old table, so migrated rows get it blank at its
    // full width of 40.
    EXPECT_EQ(c.texto("IDSHIPAY"), std::string(40, ' '));
    c.pula(1);
    EXPECT_EQ(c.texto("BANDEIRA"), "CRÉDITO À VISTA     ");
    EXPECT_FALSE(existe("control.bkp"));
    EXPECT_FALSE(existe("control.new"));
    // Even a shared open from this same process is refused while the migrated table is held, so
    // exclusiva() reflects a real lock and not just a flag.
    EXPECT_EQ(dbf::Tabela::abre("control.dbf", false).resultado.falha(), dbf::Falha::EmUso);

    dbf::areas().fechaTodas();
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(false));
    EXPECT_FALSE(dbf::areas().area("CONTROL")->exclusiva());  // up to date now: no second migration
}

TEST_F(Partida, TabelaComMaisCamposGuardaOsQueCabem) {
    EstruturaTabela maior = DEFINEESTRUTURATABELACONTROL();
    maior.push_back({"EXTRA", 'C', 5, 0});
    ASSERT_TRUE(dbf::Tabela::cria("control.dbf", maior));
    {
        // The inner block closes this exclusive handle at its end. Still open, it would make the
        // start below find the table in use.
        auto t = dbf::Tabela::abre("control.dbf", true);
        ASSERT_TRUE(t->adiciona());
        t->poeTexto("IDSHIPAY", "pix-1");
        t->poeTexto("EXTRA", "xx");
        t->confirma();
    }
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    dbf::Tabela& c = *dbf::areas().area("CONTROL");
    // The table had 16 fields and EXTRA, the last, is dropped; the values of the 15 that remain
    // are kept.
    EXPECT_EQ(c.nCampos(), 15u);
    c.vaiTopo();
    EXPECT_EQ(c.texto("IDSHIPAY").substr(0, 5), "pix-1");
}

TEST_F(Partida, NomeOuTipoDiferenteNaoMigraEIndiceRuimAvisa) {
    // Same widths and decimals as shipoff, another name and type in position 2.
    ASSERT_TRUE(dbf::Tabela::cria("shipoff.dbf", {{"IDSHIPAY", 'C', 40, 0}, {"SITUACAO", 'N', 1, 0}, {"DATA", 'D', 8, 0}}));
    const std::string antes = le("shipoff.dbf");
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));  // the table still counts as handled
    // The key "status+idshipay" names a field this table lacks, since position 2 is called
    // SITUACAO, so building the tag fails with a box while the start still succeeds.
    EXPECT_EQ(caixas(), (Caixas{{"Ocorreu um erro ao indexar a tabela SHIPOFF.", "Atenção"}}));
    EXPECT_EQ(dbf::areas().area("SHIPOFF")->estrutura()[1].nome, "SITUACAO");
    EXPECT_FALSE(dbf::areas().area("SHIPOFF")->exclusiva());
    dbf::areas().fechaTodas();
    EXPECT_EQ(le("shipoff.dbf"), antes);
}

TEST_F(Partida, CopiaDeixadaBloqueiaSoATabelaDesatualizada) {
    copiaFixture("control14.dbf", "control.dbf");
    escreve("control.bkp", "copia antiga");
    ASSERT_FALSE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    // Two boxes for one cause: the update reports the leftover copy, then the opening reports the
    // table it could not open. Their titles differ by the exclamation mark.
    EXPECT_EQ(caixas(), (Caixas{{kFalhaAnterior, "Atenção"},
                                {"Ocorreu um erro ao abrir a tabela CONTROL. Verifique!", "Atenção!"}}));
    EXPECT_FALSE(existe("shipoff.dbf"));  // later tables are not opened
    EXPECT_EQ(le("control.dbf"), le(fixture("control14.dbf")));

    // Up to date: the table opens without a box, at every start; the copy stays for support.
    dbf::areas().fechaTodas();
    // With the outdated table gone, the first pass creates a current one and the second finds it
    // already there. Neither has anything to migrate, so the copy does not block them.
    fs::remove("control.dbf");
    for (int partida = 0; partida < 2; ++partida) {
        SCOPED_TRACE(partida);
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
        EXPECT_TRUE(caixas().empty());
        EXPECT_TRUE(dbf::areas().area("CONTROL"));
        EXPECT_TRUE(dbf::areas().area("SHIPOFF"));
        EXPECT_EQ(le("control.bkp"), "copia antiga");
        dbf::areas().fechaTodas();
    }
}

TEST_F(Partida, MigracaoQueFalhaDeixaAsVendasNaTabela) {
    copiaFixture("control14.dbf", "control.dbf");
    // A directory that is not empty can be neither opened for writing as a file nor removed by a
    // plain remove, so the step that builds control.new is certain to fail.
    fs::create_directories("control.new/ocupado");  // the new table cannot be built
    ASSERT_FALSE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    EXPECT_EQ(caixas(), (Caixas{{"Ocorreram erros ao atualizar a tabela CONTROL!", "Atenção"},
                                {"Ocorreu um erro ao abrir a tabela CONTROL. Verifique!", "Atenção!"}}));
    EXPECT_EQ(le("control.dbf"), le(fixture("control14.dbf")));  // never emptied
    EXPECT_TRUE(existe("control.bkp"));
    struct stat st {};
    ASSERT_EQ(::stat("control.bkp", &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the sales' copy is as private as the table";

    // Next start: the copy blocks it until support removes it; then it migrates.
    dbf::areas().fechaTodas();
    ASSERT_FALSE(VARARIZIZAVIVIVOR_ABRETABELAS(false));
    EXPECT_EQ(caixas().front().first, kFalhaAnterior);
    dbf::areas().fechaTodas();
    // Both leftovers have to go: the copy would block the migration, and the directory would make
    // it fail again as before.
    fs::remove("control.bkp");
    fs::remove_all("control.new");
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(false));
    EXPECT_EQ(controles(*dbf::areas().area("CONTROL")), (std::vector<std::string>{"000123", "000124"}));
}

TEST_F(Partida, QuedaEntreOsPassosDaMigracao) {
    // Killed after the new table was renamed in, before the copy was deleted.
    copiaFixture("control14.dbf", "control.dbf");
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    dbf::areas().fechaTodas();
    // Rebuilds by hand the state after such a stop: a table already up to date with a copy still
    // beside it.
    fs::copy_file("control.dbf", "control.bkp");
    caixas();
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(false));
    EXPECT_TRUE(caixas().empty());  // the migration had finished: nothing to report
    EXPECT_EQ(controles(*dbf::areas().area("CONTROL")), (std::vector<std::string>{"000123", "000124"}));

    // Killed while the new table was being filled: its leftover does not get in the way.
    dbf::areas().fechaTodas();
    // The table is about to be outdated again, and with the copy present the start would stop
    // there before reaching control.new.
    fs::remove("control.bkp");
    copiaFixture("control14.dbf", "control.dbf");
    escreve("control.new", "pedaco de tabela");
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(false));
    EXPECT_TRUE(caixas().empty());
    EXPECT_EQ(controles(*dbf::areas().area("CONTROL")), (std::vector<std::string>{"000123", "000124"}));
    EXPECT_FALSE(existe("control.new"));
}

// Runs `corpo` while a child process holds control.dbf open, shared or exclusive.
template <class F>
void comOutroProcesso(bool exclusivo, F corpo) {
    // The child writes to pronto once it has tried to open the table; the parent writes to fim
    // when the child may leave.
    int pronto[2], fim[2];
    // A failed ASSERT here, or inside corpo, returns only from that function; the calling test
    // goes on.
    ASSERT_EQ(::pipe(pronto), 0);
    ASSERT_EQ(::pipe(fim), 0);
    pid_t filho = ::fork();
    if (filho == 0) {
        // Opened after the fork, so the hold belongs to the child alone. It lasts until the
        // process ends, as _exit runs no destructors.
        auto t = dbf::Tabela::abre("control.dbf", exclusivo);
        // A failed open is reported too, so the parent's read returns either way and the check for
        // 'k' fails instead of the test hanging.
        char c = t ? 'k' : 'x';
        (void)!::write(pronto[1], &c, 1);
        (void)!::read(fim[0], &c, 1);
        ::_exit(0);
    }
    char ch = 0;
    // Blocks until the child has the table open; without this wait corpo could run first and find
    // the file free.
    EXPECT_EQ(::read(pronto[0], &ch, 1), 1);
    EXPECT_EQ(ch, 'k');
    corpo();
    (void)!::write(fim[1], "x", 1);
    ::waitpid(filho, nullptr, 0);
    for (int fd : {pronto[0], pronto[1], fim[0], fim[1]}) ::close(fd);
}

TEST_F(Partida, ArquivoPresoOuDanificadoOuAusente) {
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    // Closed here so that the child's exclusive open is not refused because of this process.
    dbf::areas().fechaTodas();
    const Caixas presa = {{"Arquivo CONTROL.DBF deve estar aberto em outra estação. VERIFICAR!", "Atenção!"}};

    comOutroProcesso(false, [&] {
        EXPECT_TRUE(ABRETABELA_SIMPLIFICADO("control.dbf", "CONTROL", false));  // both shared
        EXPECT_TRUE(caixas().empty());
        EXPECT_FALSE(ABRETABELA_SIMPLIFICADO("control.dbf", "CONTROL", true));
        EXPECT_EQ(caixas(), presa);
    });
    // A normal start asks for shared access, and an exclusive hold elsewhere refuses even that.
    comOutroProcesso(true, [&] { EXPECT_FALSE(VARARIZIZAVIVIVOR_ABRETABELAS(false)); });
    Caixas esperadas = presa;
    esperadas.push_back({"Ocorreu um erro ao abrir a tabela CONTROL. Verifique!", "Atenção!"});
    EXPECT_EQ(caixas(), esperadas);

    escreve("control.dbf", "nao sou dbf");
    EXPECT_FALSE(VARARIZIZAVIVIVOR_ABRETABELAS(false));
    auto c = caixas();
    ASSERT_EQ(c.size(), 2u);
    // rfind from position 0 tests for a prefix, leaving the reason after the colon free to vary.
    EXPECT_EQ(c[0].first.rfind("Arquivo CONTROL.DBF danificado: ", 0), 0u) << cp1252ParaUtf8(c[0].first);
    EXPECT_EQ(le("control.dbf"), "nao sou dbf");  // never recreated over the damaged file

    // Opening a single table does not create a missing file, unlike the start, which builds the
    // system's tables when they are absent.
    EXPECT_FALSE(ABRETABELA_SIMPLIFICADO("nada.dbf", "NADA", false));
    EXPECT_EQ(caixas(), (Caixas{{"Arquivo NADA.DBF não encontrado. Verifique!", "Atenção"}}));
}

}  // namespace
}  // namespace kel::teste
