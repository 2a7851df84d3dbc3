// The brand and ValeCard product tables, byte for byte against our golden copies (one row a
// line, "code|name as padded|", Windows-1252), and the accepted products of the
// configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "src/common/Texto.h"
#include "src/common/Util.h"
#include "src/dialogs/Bandeiras.h"
#include "support/PastaPrograma.h"

namespace kel::teste {
namespace {

std::vector<std::string> linhasDe(const std::string& arquivo) {
    std::vector<std::string> v;
    std::istringstream in(le(std::string(std::getenv("KEL_SOURCE_DIR")) + "/tests/brands/" + arquivo));
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// The table as the golden copy writes it.
std::vector<std::string> linhasDaTabela(const Lista& t, int digitos) {
    std::vector<std::string> v;
    for (const Valor& l : t) v.push_back(StrZero(static_cast<long long>(l.lista()[1].numero()), digitos) + "|" +
                                         l.lista()[2].texto() + "|");
    return v;
}

TEST(Tabelas, BandeirasComoACopiaDeReferencia) {
    const Lista t = LISTABANDEIRAS();
    ASSERT_EQ(t.size(), 283u);
    const std::vector<std::string> esperadas = linhasDe("bandeiras.txt");
    ASSERT_EQ(esperadas.size(), 283u);
    const std::vector<std::string> obtidas = linhasDaTabela(t, 3);
    for (std::size_t i = 0; i < esperadas.size(); ++i)
        EXPECT_EQ(obtidas[i], esperadas[i]) << "row " << i + 1 << ": " << cp1252ParaUtf8(obtidas[i]);
    std::set<int> codigos;
    for (const Valor& l : t) {
        ASSERT_EQ(l.lista().size(), 3u);
        EXPECT_EQ(l.lista()[0], Valor(" "));
        EXPECT_EQ(l.lista()[2].texto().size(), 43u) << cp1252ParaUtf8(l.lista()[2].texto());
        EXPECT_EQ(l.lista()[1].decimais(), 0);
        codigos.insert(static_cast<int>(l.lista()[1].numero()));
    }
    EXPECT_EQ(codigos.size(), 283u) << "codes are unique";
    EXPECT_EQ(*codigos.begin(), 0);
    EXPECT_EQ(*codigos.rbegin(), 348);
}

// Ascending codes, but 332 stands between 321 and 327; the names are Windows-1252 bytes.
TEST(Tabelas, OrdemENomesDaTabelaDeBandeiras) {
    const Lista t = LISTABANDEIRAS();
    std::vector<int> foraDeOrdem;
    for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i].lista()[1].numero() < t[i - 1].lista()[1].numero())
            foraDeOrdem.push_back(static_cast<int>(t[i].lista()[1].numero()));
    EXPECT_EQ(foraDeOrdem, std::vector<int>{327});
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].lista()[1].numero() == 321) {
            EXPECT_EQ(t[i + 1].lista()[1].numero(), 332);
            EXPECT_EQ(t[i + 2].lista()[1].numero(), 327);
        }
    const struct {
        int codigo;
        const char* nome;
    } casos[] = {
        {7, "Cheque Eletrônico"},
        {49, "Correspondente bancário  Unibanco"},  // two blanks inside
        {110, "IBI PL,"},
        {330, "TOLVANE DEB"},
        {348, "BAHAMAS REFEIÇÃO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        bool achou = false;
        for (const Valor& l : t)
            if (l.lista()[1].numero() == c.codigo) {
                achou = true;
                EXPECT_EQ(l.lista()[2].texto(), PadR(c.nome, 43));
            }
        EXPECT_TRUE(achou);
    }
    EXPECT_EQ(LISTABANDEIRAS()[7].lista()[2].texto().substr(0, 17), "Cheque Eletr\xF4nico") << "one byte a letter";
}

TEST(Tabelas, ProdutosValeCardComoACopiaDeReferencia) {
    const Lista t = LISTAPRODUTOSVALECARD();
    ASSERT_EQ(t.size(), 43u);
    EXPECT_EQ(linhasDaTabela(t, 2), linhasDe("produtos.txt"));
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].lista()[0], Valor(" "));
        EXPECT_EQ(t[i].lista()[2].texto().size(), 16u);
        if (i) {
            EXPECT_LT(t[i - 1].lista()[1].numero(), t[i].lista()[1].numero());
        }
    }
}

// Each call builds new rows: a mark set on one copy is not in the next.
TEST(Tabelas, CadaChamadaUmaCopiaNova) {
    Lista b = LISTABANDEIRAS();
    b[0].lista()[0] = Valor("*");
    EXPECT_EQ(LISTABANDEIRAS()[0].lista()[0], Valor(" "));
    Lista p = LISTAPRODUTOSVALECARD();
    p[3].lista()[0] = Valor("*");
    EXPECT_EQ(LISTAPRODUTOSVALECARD()[3].lista()[0], Valor(" "));
}

class ProdutosAceitos : public PastaPrograma {};

TEST_F(ProdutosAceitos, NaOrdemGuardada) {
    const struct {
        const char* guardado;  // nullptr: the key absent
        std::vector<std::string> produtos;
    } casos[] = {
        {nullptr, {}},
        {"", {}},
        {"0562", {"05 GASOLINA ADITIVA", "62 ARLA-32"}},
        {"6205", {"62 ARLA-32", "05 GASOLINA ADITIVA"}},
        {"01", {"01 ETANOL ADITIVADO"}},
        {"920199", {"92 GAS GLP", "01 ETANOL ADITIVADO"}},  // 99 is no product: skipped
        {"056", {"05 GASOLINA ADITIVA"}},                    // a lone last digit names nothing
        {"5 62", {"62 ARLA-32"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.guardado ? c.guardado : "(absent)");
        if (c.guardado) configura("PRODLIST", "ValeCard", c.guardado);
        std::vector<std::string> v;
        for (const Valor& l : OBTEMPRODUTOSVALECARD())
            v.push_back(StrZero(static_cast<long long>(l.lista()[1].numero()), 2) + " " + RTrim(l.lista()[2].texto()));
        EXPECT_EQ(v, c.produtos);
    }
    // a copy of the table's row, unmarked and padded
    configura("PRODLIST", "ValeCard", "81");
    EXPECT_EQ(OBTEMPRODUTOSVALECARD(), (Lista{Lista{Valor(" "), Valor(81), Valor("PECAS           ")}}));
}

}  // namespace
}  // namespace kel::teste
