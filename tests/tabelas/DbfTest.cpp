// The table engine on real files: layout, field values, foreign tables, crashes, damage, locks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "support/LocaleVirgula.h"
#include "tabelas/Apoio.h"

namespace kel::teste {
namespace {

using dbf::Campo;
using dbf::Decimal;
using dbf::Falha;
using dbf::Tabela;

// The function returns a value, so it cannot use the ASSERT macros, which need a void function. A
// failure is recorded with the engine's own explanation, and the caller gets whatever pointer the
// opening produced. The default is a shared opening, in which rows must be locked before they are
// written.
std::unique_ptr<Tabela> abreOuFalha(const std::string& arquivo, bool exclusivo = false) {
    dbf::Aberta t = Tabela::abre(arquivo, exclusivo);
    EXPECT_TRUE(t) << t.resultado.detalhe();
    return std::move(t.tabela);
}

// Builds a string byte by byte, because a plain literal would be cut at its first zero and these
// headers are full of them.
std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}
// A field name takes 11 bytes in the header, filled up with zeros: STATUS is followed by five.
std::string nome11(const char* n) {
    std::string s(n);
    s.resize(11, '\0');
    return s;
}

// ---------------------------------------------------------------------------------------

struct CasoNumero {
    const char* texto;
    int largura, decimais;
    // The exact bytes of the field, right-aligned over the full width.
    const char* gravado;
};

// Each text goes through leNumero and back through formataNumero. The case 2.5 into width 2 shows
// the rounding: it gives 3, where rounding halves to the even digit would give 2. 100000000 with
// two decimals needs 12 characters, one more than the field has, so it turns into asterisks. An
// empty text counts as zero.
TEST(DbfCodec, NumerosGravadosExatos) {
    const CasoNumero casos[] = {
        {"12.34", 11, 2, "      12.34"},
        {"0", 11, 2, "       0.00"},
        {"-0.5", 11, 2, "      -0.50"},
        {"12.345", 11, 2, "      12.35"},   // half away from zero
        {"-12.345", 11, 2, "     -12.35"},
        {"99999999.99", 11, 2, "99999999.99"},
        {"100000000", 11, 2, "***********"},  // does not fit
        {"123456789012345", 15, 0, "123456789012345"},
        {"2.5", 2, 0, " 3"},
        {"  7  ", 2, 0, " 7"},
        {"", 5, 1, "  0.0"},
        {"1.5E+03", 6, 0, "  1500"},
    };
    for (const auto& c : casos) {
        Decimal d;
        ASSERT_TRUE(dbf::leNumero(c.texto, c.decimais, d)) << c.texto;
        EXPECT_EQ(dbf::formataNumero(d, c.largura, c.decimais), c.gravado) << c.texto;
    }
    Decimal d;
    // The asterisks of a value that did not fit are not a number, so they can never be read back
    // as one.
    EXPECT_FALSE(dbf::leNumero("*****", 2, d));
    EXPECT_FALSE(dbf::leNumero("12a", 2, d));
    EXPECT_TRUE(dbf::leNumero("1234.56", 2, d));
    // A number is held as an integer and a count of decimals: 123456 with 2 is 1234.56, with no
    // binary fraction in between.
    EXPECT_EQ(d, (Decimal{123456, 2}));
}

// The rules for carrying a value into a field of another shape. Text is cut or filled on the
// right, numbers are rounded to the new decimals or become asterisks if too wide, and a number
// turned into text loses its leading blanks. What cannot be read as the target type becomes blank
// and not zero, so "xyz" never passes for a value of 0; a blank number stays blank too.
TEST(DbfCodec, ConversaoEntreCampos) {
    struct Caso {
        Campo de;
        const char* bruto;
        Campo para;
        const char* esperado;
    } casos[] = {
        {{"A", 'C', 6, 0}, "ABCDEF", {"A", 'C', 4, 0}, "ABCD"},
        {{"A", 'C', 3, 0}, "AB ", {"A", 'C', 5, 0}, "AB   "},
        {{"A", 'N', 11, 2}, "      12.34", {"A", 'N', 5, 0}, "   12"},
        {{"A", 'N', 11, 2}, "      12.34", {"A", 'N', 8, 3}, "  12.340"},
        {{"A", 'N', 11, 2}, "99999999.99", {"A", 'N', 5, 2}, "*****"},
        {{"A", 'N', 11, 2}, "      12.34", {"A", 'C', 8, 0}, "12.34   "},
        {{"A", 'C', 8, 0}, "20240110", {"A", 'D', 8, 0}, "20240110"},
        {{"A", 'C', 8, 0}, "ontem   ", {"A", 'D', 8, 0}, "        "},
        {{"A", 'C', 4, 0}, "xyz ", {"A", 'N', 4, 0}, "    "},
        {{"A", 'N', 4, 0}, "    ", {"A", 'N', 6, 2}, "      "},
        {{"A", 'D', 8, 0}, "20240110", {"A", 'N', 8, 0}, "        "},
        {{"A", 'C', 1, 0}, "T", {"A", 'L', 1, 0}, "T"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(dbf::converteCampo(c.de, c.bruto, c.para), c.esperado) << c.bruto << " -> " << c.para.tipo;
}

// ---------------------------------------------------------------------------------------

class DbfArquivo : public PastaTabelas {};

TEST_F(DbfArquivo, CabecalhoSegueOLayoutPublicado) {
    ASSERT_TRUE(Tabela::cria("shipoff.dbf", DEFINEESTRUTURATABELASHIPOFF()));
    // The date is stored as years since 1900, month and day, so 124, 3, 5 is 05/03/2024. The
    // header length 129 is 32 bytes, three descriptors of 32 and the end mark. The row length 50
    // is the deletion mark plus 40, 1 and 8.
    std::string esperado = bytes({0x03, 124, 3, 5, 0, 0, 0, 0, 129, 0, 50, 0});
    esperado += std::string(16, '\0');
    esperado += bytes({0x00, 0x03, 0, 0});  // no structural index, Windows-1252
    // Each descriptor comes to 32 bytes: 11 for the name, 1 for the type, 4 for the offset, 2 for
    // width and decimals, and 14 zeros.
    auto descritor = [](const char* n, char tipo, int desl, int largura) {
        return nome11(n) + tipo + bytes({desl, 0, 0, 0, largura, 0}) + std::string(14, '\0');
    };
    // Offsets start at 1 because byte 0 of a row is its deletion mark; IDSHIPAY takes 40 bytes, so
    // STATUS lies at 41 and DATA at 42.
    esperado += descritor("IDSHIPAY", 'C', 1, 40) + descritor("STATUS", 'C', 41, 1) + descritor("DATA", 'D', 42, 8);
    // 0x0D closes the list of fields and 0x1A ends the file, even with no rows in it.
    esperado += bytes({0x0D, 0x1A});
    EXPECT_EQ(le("shipoff.dbf"), esperado);

    auto t = abreOuFalha("shipoff.dbf");
    ASSERT_TRUE(t->adiciona());
    t->poeTexto("IDSHIPAY", "abc");
    t->poeTexto("STATUS", "P");
    t->poeData("DATA", Data{2024, 1, 2});
    t->confirma();
    t->fecha();
    std::string f = le("shipoff.dbf");
    ASSERT_EQ(f.size(), 129u + 50 + 1);
    EXPECT_EQ(f.substr(4, 4), bytes({1, 0, 0, 0}));
    // The leading blank says the row is not deleted.
    EXPECT_EQ(f.substr(129, 50), " abc" + std::string(37, ' ') + "P20240102");
    EXPECT_EQ(f.back(), 0x1A);
}

// The first handle goes out of scope before the second opens, so the values checked come from the
// file and not from memory.
TEST_F(DbfArquivo, ValoresVoltamExatosAoReabrir) {
    ASSERT_TRUE(Tabela::cria("control.dbf", DEFINEESTRUTURATABELACONTROL()));
    {
        auto t = abreOuFalha("control.dbf");
        ASSERT_TRUE(t->adiciona());
        EXPECT_TRUE(t->poeData("DATA", Data{2024, 2, 29}));
        EXPECT_TRUE(t->poeTexto("HORA", "235959"));
        // Too long for the 20 bytes of the field: text is cut and the call still reports success,
        // unlike a number that does not fit.
        EXPECT_TRUE(t->poeTexto("BANDEIRA", "CRÉDITO À VISTA ÇÃO EXTRA LONGA"));
        EXPECT_TRUE(t->poeNumero("VALOR", 12.34));  // 12.34 * 100 is 1233.9999... in binary
        EXPECT_TRUE(t->poeInteiro("NSU", 123456789012345LL));
        EXPECT_TRUE(t->poeValor("PARCELAS", Valor(3)));
        // The refusal is reported by the return value, and the next line shows that the field can
        // still be given a good value.
        EXPECT_FALSE(t->poeNumero("PARCELAS", 100));  // N(2): asterisks
        EXPECT_TRUE(t->poeNumero("PARCELAS", 12));
        t->confirma();
    }
    auto t = abreOuFalha("control.dbf");
    ASSERT_EQ(t->ultimoRegistro(), 1u);
    EXPECT_EQ(t->data("DATA"), (Data{2024, 2, 29}));
    EXPECT_EQ(t->texto("BANDEIRA"), "CRÉDITO À VISTA ÇÃO ");  // 20 Windows-1252 bytes
    EXPECT_EQ(t->decimal("VALOR"), (Decimal{1234, 2}));
    EXPECT_EQ(t->texto("VALOR"), "      12.34");
    EXPECT_EQ(t->inteiro("NSU"), 123456789012345LL);
    EXPECT_EQ(t->inteiro("PARCELAS"), 12);
    EXPECT_EQ(t->texto("STATUS"), " ");
    // CONNECTY is a character field; asking it for a date does not throw, whereas the unknown name
    // in the next check does.
    EXPECT_EQ(t->data("CONNECTY"), Data{});  // not a date field: the empty date
    EXPECT_THROW(t->texto("NAOEXISTE"), dbf::Erro);
    t->pula(1);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->texto("CONTROLE"), std::string(20, ' '));  // past the end every field is blank
}

TEST_F(DbfArquivo, LeTabelasDeOutraFerramenta) {
    copiaFixture("control14.dbf", "velha.dbf");
    copiaFixture("vfp.dbf", "vfp.dbf");
    auto t = abreOuFalha("velha.dbf");
    ASSERT_EQ(t->nCampos(), 14u);
    EXPECT_EQ(t->estrutura()[3], (Campo{"VALOR", 'N', 11, 2}));
    EXPECT_EQ(t->ultimoRegistro(), 3u);
    std::vector<std::string> controles;
    // The walk skips deleted rows while ultimoRegistro counts them, so three records yield two
    // control numbers. Going by number with vaiPara still reaches the third.
    for (t->vaiTopo(); !t->eof(); t->pula(1)) controles.push_back(t->texto("CONTROLE").substr(0, 6));
    EXPECT_EQ(controles, (std::vector<std::string>{"000123", "000124"}));  // the deleted third row is hidden
    t->vaiPara(2);
    EXPECT_EQ(t->texto("BANDEIRA"), "CRÉDITO À VISTA     ");
    // The largest value that fits N(11,2): 99999999.99, all eleven positions used.
    EXPECT_EQ(t->decimal("VALOR"), (Decimal{9999999999, 2}));
    EXPECT_EQ(t->texto("CODAUT"), "ABC            ");
    t->vaiPara(3);
    EXPECT_TRUE(t->excluido());

    auto v = abreOuFalha("vfp.dbf");
    ASSERT_EQ(v->nCampos(), 5u);
    // Read without moving first: opening already places the table on its first row.
    EXPECT_EQ(v->texto("NOME"), "Pão queijo  ");
    EXPECT_TRUE(v->logico("ATIVO"));
    // The scale comes from the field's declared decimals, so 3.5 in a field with three is 3500
    // with 3.
    EXPECT_EQ(v->decimal("PRECO"), (Decimal{3500, 3}));
    EXPECT_EQ(v->data("DIA"), (Data{1999, 12, 31}));
    v->pula(1);
    EXPECT_FALSE(v->logico("ATIVO"));
    EXPECT_EQ(v->decimal("PRECO"), (Decimal{-125, 3}));
    EXPECT_EQ(v->inteiro("QTD"), -4);
    EXPECT_TRUE(v->data("DIA").vazia());
    // A row appended to the foreign table lands after its rows (it had no end-of-file byte).
    ASSERT_TRUE(v->adiciona());
    v->poeTexto("NOME", "novo");
    v->confirma();
    v->fecha();
    auto v2 = abreOuFalha("vfp.dbf");
    EXPECT_EQ(v2->ultimoRegistro(), 3u);
    v2->vaiFim();
    EXPECT_EQ(v2->texto("NOME"), "novo        ");
    v2->vaiTopo();
    EXPECT_EQ(v2->texto("NOME"), "Pão queijo  ");
    // Needs Python's dbf module; where it is missing only this part is left out and the test still
    // counts.
    if (temPythonDbf()) {  // and the tool that wrote it still reads it
        std::string saida;
        ASSERT_EQ(executa("PYTHONIOENCODING=utf-8 /usr/bin/python3 -c \"import dbf\n"
                          "t = dbf.Table('vfp.dbf', codepage='cp1252')\nt.open()\n"
                          "print([r.nome.strip() for r in t], t.field_names)\" 2>&1",
                          saida),
                  0)
            << saida;
        EXPECT_EQ(saida, "['P\xC3\xA3o queijo', '', 'novo'] ['nome', 'qtd', 'preco', 'dia', 'ativo']\n");
    }
}

// ---------------------------------------------------------------------------------------

class DbfQueda : public PastaTabelas {
protected:
    // The base class prepares the folder, so it has to run first. Both rows are written under a
    // single confirma, and the handle closes at the end, so every test starts from a settled file
    // of two rows.
    void SetUp() override {
        PastaTabelas::SetUp();
        ASSERT_TRUE(Tabela::cria("shipoff.dbf", DEFINEESTRUTURATABELASHIPOFF()));
        auto t = abreOuFalha("shipoff.dbf");
        for (const char* id : {"um", "dois"}) {
            ASSERT_TRUE(t->adiciona());
            t->poeTexto("IDSHIPAY", id);
            t->poeTexto("STATUS", "P");
        }
        t->confirma();
    }
    // Header of 129 bytes plus two rows of 50: position 229.
    static constexpr std::size_t kFim = 129 + 2 * 50;  // where the end-of-file byte sits
    // Opens the table afresh on each call, so it shows what another program would find on disk and
    // not what some open handle remembers. Names are cut to four characters, hence "um" with two
    // blanks.
    std::vector<std::string> ids() {
        std::vector<std::string> v;
        auto t = abreOuFalha("shipoff.dbf");
        for (t->vaiTopo(); !t->eof(); t->pula(1)) v.push_back(t->texto("IDSHIPAY").substr(0, 4));
        return v;
    }
};

TEST_F(DbfQueda, GravacaoRasgadaNaoPerdeLinhasAnteriores) {
    // A crash while a third row was being written, before its count reached the header:
    // a torn row, or a whole row that the header does not count.
    for (std::string resto : {std::string(30, 'X'), " tres" + std::string(36, ' ') + "P20240101\x1A"}) {
        // Drops the end-of-file byte and puts the leftovers in its place. The header still says
        // two rows, and that count decides what is a row, even when 50 complete bytes follow.
        std::string f = le("shipoff.dbf").substr(0, kFim) + resto;
        escreve("shipoff.dbf", f);
        EXPECT_EQ(ids(), (std::vector<std::string>{"um  ", "dois"}));
    }
    {
        auto t = abreOuFalha("shipoff.dbf");
        ASSERT_TRUE(t->adiciona());
        // The new row takes number 3, over the leftovers, and does not go after them.
        EXPECT_EQ(t->recno(), 3u);
        t->poeTexto("IDSHIPAY", "tres");
        t->confirma();
    }
    EXPECT_EQ(ids(), (std::vector<std::string>{"um  ", "dois", "tres"}));
    std::string f = le("shipoff.dbf");
    EXPECT_EQ(f.size(), kFim + 50 + 1);  // the leftover bytes are gone
    EXPECT_EQ(f.back(), 0x1A);
}

// The child commits a third row, starts a fourth and dies. The _exit runs no destructors, so
// nothing gets a chance to flush or close the table, as in a real crash. Its exit code tells the
// parent that each step before that had worked; otherwise a missing row would prove nothing.
TEST_F(DbfQueda, ProcessoQueMorreSoPerdeALinhaNaoConfirmada) {
    pid_t filho = ::fork();
    if (filho == 0) {
        auto t = Tabela::abre("shipoff.dbf", false);
        bool ok = t && t->adiciona() && t->poeTexto("IDSHIPAY", "tres");
        if (ok) t->confirma();
        ok = ok && t->adiciona() && t->poeTexto("IDSHIPAY", "quat");
        ::_exit(ok ? 0 : 1);  // dies with the fourth row still pending
    }
    int st = 0;
    ::waitpid(filho, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(ids(), (std::vector<std::string>{"um  ", "dois", "tres"}));
}

TEST_F(DbfQueda, ArquivoDanificadoNaoAbreNemMuda) {
    const std::string bom = le("shipoff.dbf");
    // Damages a single byte of a good file, so each case fails for one reason only.
    auto comByte = [&](std::size_t at, int v) {
        std::string s = bom;
        s[at] = static_cast<char>(v);
        return s;
    };
    // Byte 9 is the high byte of the header length: 0x40 there makes it 16513, far beyond the 230
    // bytes of the file. Byte 10 cuts the row length from 50 to 20, and byte 4 claims 50 rows
    // where there are two.
    struct Caso {
        const char* oque;
        std::string conteudo;
    } casos[] = {
        {"truncado no cabeçalho", bom.substr(0, 20)},
        {"não é DBF", comByte(0, 0x99)},
        {"cabeçalho além do arquivo", comByte(9, 0x40)},
        {"registro menor que os campos", comByte(10, 20)},
        {"contagem além do fim", comByte(4, 50)},
        {"linha cortada", bom.substr(0, kFim - 10)},
    };
    for (const auto& c : casos) {
        escreve("shipoff.dbf", c.conteudo);
        dbf::Aberta t = Tabela::abre("shipoff.dbf", false);
        EXPECT_FALSE(t) << c.oque;
        EXPECT_EQ(t.resultado.falha(), Falha::Danificado) << c.oque;
        EXPECT_FALSE(t.resultado.detalhe().empty());
        // A refused file must stay byte for byte as it was; opening never tries to repair it.
        EXPECT_EQ(le("shipoff.dbf"), c.conteudo) << c.oque;
    }
    dbf::Aberta t = Tabela::abre("naoexiste.dbf", false);
    EXPECT_FALSE(t);
    EXPECT_EQ(t.resultado.falha(), Falha::NaoEncontrado);
}

// ---------------------------------------------------------------------------------------

class DbfTravas : public DbfQueda {};

// Both handles live in one process and must still exclude each other. Ordinary POSIX record locks
// belong to the process and would let b take a row that a holds, so locking has to work per
// handle.
TEST_F(DbfTravas, DuasAlcasNaMesmaLinha) {
    auto a = abreOuFalha("shipoff.dbf");
    auto b = abreOuFalha("shipoff.dbf");
    a->vaiPara(1);
    ASSERT_TRUE(a->trava());
    EXPECT_FALSE(b->trava(1));
    EXPECT_TRUE(b->trava(2));
    b->vaiPara(1);
    EXPECT_FALSE(b->poeTexto("STATUS", "R"));  // shared table, row not locked: nothing written
    EXPECT_TRUE(a->poeTexto("STATUS", "R"));
    a->destrava();
    EXPECT_TRUE(b->trava(1));
    // A move of zero rows reads the current row again; b had loaded it before a's change. There
    // was no confirma on a, so destrava alone must have left the write visible.
    b->pula(0);
    EXPECT_EQ(b->texto("STATUS"), "R");  // the other handle's write, read from the file
}

TEST_F(DbfTravas, InclusaoDeUmaAlcaEsperaAOutra) {
    auto a = abreOuFalha("shipoff.dbf");
    auto b = abreOuFalha("shipoff.dbf");
    ASSERT_TRUE(a->adiciona());
    // The second append is refused and does not hang, so a caller has to be ready to try again.
    EXPECT_FALSE(b->adiciona());  // the append lock is held until a's row is written
    a->poeTexto("IDSHIPAY", "tres");
    a->confirma();
    ASSERT_TRUE(b->adiciona());
    // Both handles opened when there were two rows. Getting number 4 shows that b looks at the
    // count in the file again under the append lock; with its old count it would overwrite a's row
    // 3.
    EXPECT_EQ(b->recno(), 4u);  // after the row the other handle appended
    b->poeTexto("IDSHIPAY", "quat");
    b->confirma();
    EXPECT_EQ(ids(), (std::vector<std::string>{"um  ", "dois", "tres", "quat"}));
}

// First inside one process, where a shared handle blocks an exclusive opening, and then across
// two, where the child's exclusive hold blocks a shared one.
TEST_F(DbfTravas, ExclusivoEntreProcessos) {
    {
        auto a = abreOuFalha("shipoff.dbf");
        EXPECT_EQ(Tabela::abre("shipoff.dbf", true).resultado.falha(), Falha::EmUso);
    }
    // pronto tells the parent whether the child got the table; fim keeps the child alive, still
    // holding it, until the parent has made its attempt. Without this handshake the result would
    // depend on timing.
    int pronto[2], fim[2];
    ASSERT_EQ(::pipe(pronto), 0);
    ASSERT_EQ(::pipe(fim), 0);
    pid_t filho = ::fork();
    if (filho == 0) {
        auto t = Tabela::abre("shipoff.dbf", true);
        char c = t ? 'k' : 'x';
        (void)!::write(pronto[1], &c, 1);
        (void)!::read(fim[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(pronto[0], &c, 1), 1);
    ASSERT_EQ(c, 'k');
    EXPECT_EQ(Tabela::abre("shipoff.dbf", false).resultado.falha(), Falha::EmUso);
    (void)!::write(fim[1], "x", 1);
    ::waitpid(filho, nullptr, 0);
    // The child left without closing anything, so this also shows that the hold ends with its
    // process.
    EXPECT_TRUE(Tabela::abre("shipoff.dbf", false));
    for (int fd : {pronto[0], pronto[1], fim[0], fim[1]}) ::close(fd);
}

// The Qt application object applies the shop's locale (pt_BR: decimal comma); what the
// tables store and read must not follow it.
TEST_F(DbfArquivo, NumerosIndependemDoLocale) {
    KEL_COM_LOCALE_VIRGULA(virgula);
    // Exponent forms are here because they need real parsing: -2.5e-1 must come out as -0.25 with
    // a point, whatever separator the locale uses.
    const CasoNumero casos[] = {
        {"1.5E+03", 6, 0, "  1500"},
        {"-2.5e-1", 6, 2, " -0.25"},
        {"+1.25E2", 8, 1, "   125.0"},
        {"12.34", 11, 2, "      12.34"},
        {"-0.5", 11, 2, "      -0.50"},
    };
    for (const auto& c : casos) {
        Decimal d;
        ASSERT_TRUE(dbf::leNumero(c.texto, c.decimais, d)) << c.texto;
        EXPECT_EQ(dbf::formataNumero(d, c.largura, c.decimais), c.gravado) << c.texto;
    }
    Decimal d;
    EXPECT_FALSE(dbf::leNumero("1,5E+03", 0, d));  // the locale's own form is not a stored number
    EXPECT_FALSE(dbf::leNumero("1.5E+", 0, d));
    EXPECT_EQ(dbf::converteCampo({"A", 'F', 10, 0}, "  1.25E+02", {"A", 'N', 11, 2}), "     125.00");

    ASSERT_TRUE(Tabela::cria("control.dbf", DEFINEESTRUTURATABELACONTROL()));
    {
        auto t = abreOuFalha("control.dbf");
        ASSERT_TRUE(t->adiciona());
        EXPECT_TRUE(t->poeNumero("VALOR", 1234.5));
        // Text put into a numeric field is parsed as a number, so 7.5E+01 is stored as 75 and read
        // back as an integer.
        EXPECT_TRUE(t->poeTexto("NSU", "7.5E+01"));
        t->confirma();
    }
    auto t = abreOuFalha("control.dbf");
    EXPECT_EQ(t->texto("VALOR"), "    1234.50");
    EXPECT_EQ(t->decimal("VALOR"), (Decimal{123450, 2}));
    EXPECT_DOUBLE_EQ(t->numero("VALOR"), 1234.5);
    EXPECT_EQ(t->inteiro("NSU"), 75);
}

// Tables and their bags hold card BINs, NSUs and authorisation codes: owner and group only,
// whatever the umask lets through, also when a bag is rebuilt over a laxer one.
TEST_F(DbfArquivo, TabelaEBagSoParaDonoEGrupo) {
    // The files ask for 0640 and the umask can only take bits away: 022 removes nothing that 0640
    // has, while 077 removes the group's read and leaves 0600.
    struct Caso {
        mode_t umask, esperado;
    } casos[] = {{0, 0640}, {022, 0640}, {077, 0600}};
    auto modo = [](const char* f) {
        struct stat st {};
        EXPECT_EQ(::stat(f, &st), 0) << f;
        return st.st_mode & 0777;
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.umask);
        std::filesystem::remove("shipoff.dbf");
        // Leaves an old bag open to everyone, with contents that are no index, for the rebuild to
        // replace. The new bag must not inherit its mode.
        escreve("ishipoff.cdx", "bag antigo");
        ::chmod("ishipoff.cdx", 0666);
        // The umask belongs to the whole process, so the old one is kept and put back before the
        // checks.
        const mode_t antiga = ::umask(c.umask);
        ASSERT_TRUE(Tabela::cria("shipoff.dbf", DEFINEESTRUTURATABELASHIPOFF()));
        {
            auto t = abreOuFalha("shipoff.dbf", true);
            ASSERT_TRUE(t->criaTag("ishipoff.cdx", "shipoff1", "status+idshipay"));
            ASSERT_TRUE(t->gravaIndices());
        }
        ::umask(antiga);
        EXPECT_EQ(modo("shipoff.dbf"), c.esperado);
        EXPECT_EQ(modo("ishipoff.cdx"), c.esperado);
    }
}

// ---------------------------------------------------------------------------------------

TEST_F(DbfArquivo, LeitorIndependenteLeCamposELinhas) {
    if (!temPythonDbf()) GTEST_SKIP() << "python3-dbf not installed";
    ASSERT_TRUE(Tabela::cria("control.dbf", DEFINEESTRUTURATABELACONTROL()));
    {
        auto t = abreOuFalha("control.dbf");
        ASSERT_TRUE(t->adiciona());
        t->poeData("DATA", Data{2024, 1, 10});
        t->poeTexto("BANDEIRA", "CRÉDITO");
        t->poeNumero("VALOR", 1234.5);
        t->poeInteiro("NSU", 987654321012345LL);
        ASSERT_TRUE(t->adiciona());
        t->poeTexto("CONTROLE", "apagada");
        // The second row is marked as deleted, not removed: the independent reader must still list
        // it, flagged True. Its fields that were never set are blank on disk, which the reader
        // shows as None for the date and the numbers and not as zero.
        t->exclui();
        t->confirma();
    }
    escreve("le.py",
            "import dbf\n"
            "t = dbf.Table('control.dbf', codepage='cp1252')\n"
            "t.open()\n"
            "print(';'.join(t.structure()))\n"
            "for r in t:\n"
            "    print(dbf.is_deleted(r), r.data, r.bandeira.strip(), r.valor, r.nsu, r.controle.strip())\n");
    std::string saida;
    ASSERT_EQ(executa("PYTHONIOENCODING=utf-8 /usr/bin/python3 le.py 2>&1", saida), 0) << saida;
    // The literal is split after \x89 because a hex escape takes in every hex digit that follows,
    // and the D of DITO is one.
    EXPECT_EQ(saida,
              "data D;hora C(6);controle C(20);valor N(11,2);bandeira C(20);nsu N(15,0);tipocartao C(1);"
              "rede C(8);status C(1);nsuhost C(15);codaut C(15);bincartao C(10);parcelas N(2,0);connecty C(1);"
              "idshipay C(40)\n"
              "False 2024-01-10 CR\xC3\x89" "DITO 1234.5 987654321012345 \n"
              "True None  None None apagada\n");
}

}  // namespace
}  // namespace kel::teste
