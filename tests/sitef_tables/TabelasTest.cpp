// The SiTef code and name tables against fixtures copied once from their lists (UTF-8,
// "code<TAB>text" lines): every row byte for byte in Windows-1252, and the lookups' edges.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "src/common/Texto.h"
#include "src/sitef/TabelasSitef.h"
#include "support/TempDir.h"

using namespace kel;

namespace {

// Compares the SiTef text and name tables with fixture lists and then probes the lookups at codes
// the lists do not hold. The helper here turns a fixture into the same type as the program's
// tables, pairs of code and Windows-1252 text, so whole tables compare directly, order included.
// The tests then go through the lookup functions row by row, sweep the unlisted network codes and
// finish with a table of edge cases.
TabelaSitef golden(const std::string& nome) {
    std::istringstream in(teste::le(std::string(KEL_SITEF_GOLDEN) + "/" + nome));
    TabelaSitef t;
    std::string l;
    while (std::getline(in, l)) {
        // The first tab ends the code, so a later tab would belong to the text. Lines without a
        // tab, such as blank ones, are passed over before stoi could throw on them.
        const auto tab = l.find('\t');
        if (tab == std::string::npos) continue;
        // The fixture is UTF-8 but the tables hold one byte per character, so the text is
        // converted before it is compared.
        t.emplace_back(std::stoi(l.substr(0, tab)), utf8ParaCp1252(l.substr(tab + 1)));
    }
    return t;
}

TEST(Tabelas, TextosDeConfiguracaoEDeFuncaoComoNaLista) {
    const TabelaSitef configuracao = golden("configuracao.txt"), funcoes = golden("funcoes.txt");
    // The sizes are asserted first: an empty or missing fixture would leave the loops below with
    // nothing to check.
    ASSERT_EQ(configuracao.size(), 12u);
    ASSERT_EQ(funcoes.size(), 24u);
    EXPECT_EQ(RETORNAHASHERROSINICIALIZACAO(), configuracao);
    EXPECT_EQ(RETORNAHASHERROSINICIALIZACAOTRANSACAO(), funcoes);
    for (const auto& [c, t] : configuracao) EXPECT_EQ(SITEF_DESCRICAOERRODEINICIALIZACAO(c), t) << c;
    for (const auto& [c, t] : funcoes) EXPECT_EQ(SITEF_DESCRICAOERRODEINICIALIZACAOTRANSACAO(c), t) << c;
    // typos and accents as the operator reads them
    EXPECT_EQ(SITEF_DESCRICAOERRODEINICIALIZACAO(11), "Dados inv\xE1lidos, Informe ao suporte t\xE9" "cnio.");
    EXPECT_EQ(SITEF_DESCRICAOERRODEINICIALIZACAO(1), "Endere\xE7o IP inv\xE1lido ou n\xE3o resolvido.");
}

TEST(Tabelas, RedesComoNaListaEAsOutrasSemNome) {
    const TabelaSitef redes = golden("redes.txt");
    ASSERT_EQ(redes.size(), 276u);
    // The listed codes are collected so that the sweep below can tell the gaps from the real rows.
    std::set<int> codigos;
    for (const auto& [c, nome] : redes) {
        codigos.insert(c);
        EXPECT_EQ(RETORNANOMEADQUIRENTE(c), nome) << c;
    }
    // The range takes in negative codes, zero, the gaps inside the list and codes up to 400; each
    // one not listed must give the common name.
    for (int c = -5; c <= 400; ++c)
        if (!codigos.count(c)) {
            EXPECT_EQ(RETORNANOMEADQUIRENTE(c), "OUTRA/NAO DEFINIDA") << c;
        }
    // The literal is split because C is a hexadecimal digit: written in one piece, the escape
    // would swallow it and no longer be the single byte C1.
    EXPECT_EQ(RETORNANOMEADQUIRENTE(148), "FARM\xC1" "CIA POPULAR");
    EXPECT_EQ(RETORNANOMEADQUIRENTE(221), "CART\xC3O QUALIDADE");
    EXPECT_EQ(RETORNANOMEADQUIRENTE(256), "C&A AUTOMACAO IBI");
}

TEST(Tabelas, BandeirasEmOrdemComNomeDeVinteCaracteres) {
    const TabelaSitef bandeiras = golden("bandeiras.txt");
    ASSERT_EQ(bandeiras.size(), 14u);
    // Comparing whole vectors also checks the order of the rows.
    EXPECT_EQ(ARRAYTABELASDISPONIVEIS(), bandeiras);
    for (const auto& [c, nome] : bandeiras) {
        // The name has a fixed width: short names are filled with blanks and long ones cut.
        // "AMERICAN EXPRESS" gets four blanks, and "PRIVATE LABEL (REDECARD)" ends at "(REDEC".
        const std::string n = RETORNANOMEBANDEIRA(c);
        EXPECT_EQ(n.size(), 20u) << c;
        // padded, or cut as a longer name is ("PRIVATE LABEL (REDECARD)" has 24)
        EXPECT_EQ(n, (nome + std::string(20, ' ')).substr(0, 20)) << c;
    }
}

// The lookups share one signature, text from an int, so a plain function pointer lets a single
// table test them all.
struct Caso {
    const char* quem;
    std::string (*f)(int);
    int codigo;
    std::string esperado;
};

TEST(Tabelas, BordasDasBuscas) {
    const std::string naoCatalogado = "Erro n\xE3o catalogado, informe ao suporte t\xE9" "cnico.";
    const std::string negada = "Opera\xE7\xE3o negada pelo autorizador.";
    // The two lookups treat unknown codes differently: the configuration's calls them not
    // catalogued, while the function's says "denied" for positive codes such as 5 and not
    // catalogued for -11. The supervisor's text tries the configuration first, so 4, unknown
    // there, ends as "denied", -5 finds its text in the function list, and -11 is in neither. An
    // unknown card brand gives twenty X, which keeps the fixed width.
    const Caso casos[] = {
        {"configuracao", SITEF_DESCRICAOERRODEINICIALIZACAO, 4, naoCatalogado},
        {"configuracao", SITEF_DESCRICAOERRODEINICIALIZACAO, 5, naoCatalogado},
        {"configuracao", SITEF_DESCRICAOERRODEINICIALIZACAO, -1, naoCatalogado},
        {"funcao", SITEF_DESCRICAOERRODEINICIALIZACAOTRANSACAO, 5, negada},
        {"funcao", SITEF_DESCRICAOERRODEINICIALIZACAOTRANSACAO, 1, negada},
        {"funcao", SITEF_DESCRICAOERRODEINICIALIZACAOTRANSACAO, -11, naoCatalogado},
        {"funcao", SITEF_DESCRICAOERRODEINICIALIZACAOTRANSACAO, 10000,
         "Deve ser chamada a rotina de continuidade do processo. outro valor positivo Negada pelo autorizador."},
        // the supervisor's text: the configuration's, else the function's
        {"mensagem", PEGAMENSAGEMERROSITEF, 0, "N\xE3o ocorreu erro."},
        {"mensagem", PEGAMENSAGEMERROSITEF, 8, "CliSiTef.dll n\xE3o encontrada ou ela est\xE1 com problemas."},
        {"mensagem", PEGAMENSAGEMERROSITEF, -5, "Sem comunica\xE7\xE3o com o SITEF."},
        {"mensagem", PEGAMENSAGEMERROSITEF, 4, negada},
        {"mensagem", PEGAMENSAGEMERROSITEF, -11, naoCatalogado},
        {"rede", RETORNANOMEADQUIRENTE, 271, "OUTRA/NAO DEFINIDA"},
        {"rede", RETORNANOMEADQUIRENTE, 274, "OUTRA/NAO DEFINIDA"},
        {"rede", RETORNANOMEADQUIRENTE, 278, "OUTRA/NAO DEFINIDA"},
        {"rede", RETORNANOMEADQUIRENTE, 0, "OUTRA/NAO DEFINIDA"},
        {"rede", RETORNANOMEADQUIRENTE, 301, "CTF FROTA"},
        {"bandeira", RETORNANOMEBANDEIRA, 9, std::string(20, 'X')},
        {"bandeira", RETORNANOMEBANDEIRA, 0, std::string(20, 'X')},
        {"bandeira", RETORNANOMEBANDEIRA, 4, "AMERICAN EXPRESS    "},
        {"bandeira", RETORNANOMEBANDEIRA, 7, "PRIVATE LABEL (REDEC"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.f(c.codigo), c.esperado) << c.quem << " " << c.codigo;
}

}  // namespace
