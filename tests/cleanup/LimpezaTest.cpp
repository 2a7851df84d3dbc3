// The daily clean-up: which rows a rebuilt table keeps, the previous table left beside it,
// once a day, the swap of the table files with a failure injected at each step, and real
// obstacles where the work files go.
#include <gtest/gtest.h>

#include "cleanup/LimpezaFixture.h"
#include "support/ArquivosFalhos.h"

namespace kel::teste {
namespace {

using Linhas = std::vector<std::string>;

class Expurgo : public Limpeza {
protected:
    // Sales from 32 days ago to today (one of them deleted) and Shipay cancellations from
    // 40 days ago to yesterday; with 30 days kept the limit is 05/01/2024. The old pending
    // cancellation stays: it has not reached Shipay yet.
    void vendasDeUmMes() {
        venda(atras(32), "C32", 1);
        venda(atras(31), "C31", 2);
        venda(atras(30), "C30", 4);
        venda(atras(15), "C15", 8);
        venda(atras(10), "CX", 100, true);
        venda(dia, "C00", 16);
        cancelamentoShipay(atras(40), "S40", "P");
        cancelamentoShipay(atras(31), "S31", "R");
        cancelamentoShipay(atras(30), "S30", "P");
        cancelamentoShipay(atras(1), "S01", "R");
    }
    const Linhas todasVendas{"C32", "C31", "C30", "C15", "C00"};
    const Linhas vendasMantidas{"C30", "C15", "C00"};
    const Linhas todosCancelamentos{"S40", "S31", "S30", "S01"};
    const Linhas cancelamentosMantidos{"S40", "S30", "S01"};
};

TEST_F(Expurgo, LinhasAntesDoLimiteSaemEAsTabelasAnterioresFicam) {
    vendasDeUmMes();
    auto ops = std::make_shared<ArquivosFalhos>();
    std::vector<std::vector<std::string>> status;
    ops->antes = [&] { status.push_back(textosDeStatus()); };
    win::instalaOperacoesArquivos(ops);

    ASSERT_TRUE(APAGAREGISTROSANTIGOS());

    EXPECT_EQ(abertas("CONTROL", "CONTROLE"), vendasMantidas);
    EXPECT_EQ(linhas("control.dbf", "CONTROLE"), vendasMantidas);
    EXPECT_EQ(soma("control.dbf", "VALOR"), 28);
    EXPECT_EQ(dbf::Tabela::abre("control.dbf", false)->ultimoRegistro(), 3u);  // the deleted row was not copied
    EXPECT_EQ(linhas("controla.dbf", "CONTROLE"), todasVendas);
    EXPECT_EQ(linhas("shipoff.dbf", "IDSHIPAY"), cancelamentosMantidos);
    EXPECT_EQ(linhas("shipoffa.dbf", "IDSHIPAY"), todosCancelamentos);
    for (const char* f : {"controln.dbf", "shipoffn.dbf"}) EXPECT_FALSE(existe(f)) << f;
    // reopened shared with their tags, as at start-up
    ASSERT_TRUE(dbf::areas().area("CONTROL"));
    EXPECT_FALSE(dbf::areas().area("CONTROL")->exclusiva());
    EXPECT_EQ(dbf::areas().area("CONTROL")->tags().size(), 4u);
    EXPECT_EQ(dbf::areas().area("SHIPOFF")->tags().size(), 2u);
    EXPECT_EQ(config::lerPlano("TABELAS", "UltimaLimpeza"), "04/02/2024");
    EXPECT_EQ(md5Guardado(), md5Atual());
    // the operator saw the status window while the files were changed, and it is gone
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.front(), (std::vector<std::string>{"Apagando registros antigos..."}));
    gui::esperaServindo(0);
    EXPECT_TRUE(textosDeStatus().empty());
    // the swap, table by table: the table file is never without its name
    EXPECT_EQ(ops->chamadas, (Linhas{"apaga controln.dbf", "apaga controla.dbf", "vincula control.dbf controla.dbf",
                                     "substitui controln.dbf control.dbf", "sincroniza .", "apaga icontrol.cdx",
                                     "apaga shipoffn.dbf", "apaga shipoffa.dbf", "vincula shipoff.dbf shipoffa.dbf",
                                     "substitui shipoffn.dbf shipoff.dbf", "sincroniza .", "apaga ishipoff.cdx"}));
}

struct CasoDias {
    const char* nome;
    const char* armazenamento;  // nullptr: the key is missing
    std::vector<int> idades;    // days before today of the rows
    std::vector<int> mantidas;
};
void PrintTo(const CasoDias& c, std::ostream* os) { *os << c.nome; }

class DiasGuardados : public Expurgo, public ::testing::WithParamInterface<CasoDias> {};

TEST_P(DiasGuardados, LinhasDoLimiteEmDianteFicam) {
    const CasoDias& c = GetParam();
    if (c.armazenamento) config::grava("PRN", "ArmazenamentoVendas", c.armazenamento);
    for (int i : c.idades) venda(atras(i), "C" + std::to_string(i));
    cancelamentoShipay(dia, "S00", "P");
    dbf::Tabela* antes = dbf::areas().area("CONTROL");
    ASSERT_TRUE(APAGAREGISTROSANTIGOS());
    Linhas esperadas;
    for (int i : c.mantidas) esperadas.push_back("C" + std::to_string(i));
    EXPECT_EQ(abertas("CONTROL", "CONTROLE"), esperadas);
    const bool refeita = c.mantidas.size() != c.idades.size();
    EXPECT_EQ(existe("controla.dbf"), refeita);
    // a table that needs nothing stays open as it was, unless the other one was rebuilt
    EXPECT_EQ(dbf::areas().area("CONTROL") == antes, !refeita);
    EXPECT_FALSE(existe("shipoffa.dbf"));
    EXPECT_EQ(config::lerPlano("TABELAS", "UltimaLimpeza"), "04/02/2024");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DiasGuardados,
    ::testing::Values(CasoDias{"Padrao30Com31DiasRefaz", nullptr, {31, 30, 0}, {30, 0}},
                      CasoDias{"Padrao30Com30DiasNaoRefaz", nullptr, {30, 29, 0}, {30, 29, 0}},
                      CasoDias{"NoventaComoODialogoGrava", "        90", {91, 90, 31}, {90, 31}},
                      CasoDias{"NoventaComoAImportacaoGrava", "90", {120, 91, 89}, {89}},
                      CasoDias{"UmDia", "1", {2, 1, 0}, {1, 0}},
                      CasoDias{"TudoAntigoFicaVazia", "30", {400, 31}, {}}),
    [](const auto& i) { return std::string(i.param.nome); });

// A cancellation still to be sent to Shipay is never dropped for its age; a settled one is,
// and a queue whose old rows are all pending is left as it is.
TEST_F(Expurgo, CancelamentosPendentesFicamAteSeremEnviados) {
    const struct {
        const char* nome;
        std::vector<std::tuple<int, const char*, const char*>> linhas;  // age, id, status
        Linhas mantidas;
        bool refeita;
    } casos[] = {
        {"pendentes antigos ficam", {{400, "S400", "P"}, {31, "S31", "P"}, {2, "S02", "R"}}, {"S400", "S31", "S02"}, false},
        {"resolvidos antigos saem", {{90, "S90", "R"}, {45, "S45", "P"}, {31, "S31", "R"}, {0, "S00", "R"}},
         {"S45", "S00"}, true},
        {"só resolvidos antigos", {{31, "S31", "R"}, {32, "S32", "R"}}, {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TempDir pasta;
        preparaPasta(pasta.path());
        for (const auto& [idade, id, status] : c.linhas) cancelamentoShipay(atras(idade), id, status);
        ASSERT_TRUE(APAGAREGISTROSANTIGOS());
        EXPECT_EQ(linhas("shipoff.dbf", "IDSHIPAY"), c.mantidas);
        EXPECT_EQ(existe("shipoffa.dbf"), c.refeita);
        ASSERT_TRUE(dbf::areas().area("SHIPOFF"));
        dbf::Tabela& t = *dbf::areas().area("SHIPOFF");
        ASSERT_TRUE(t.setOrdem(1));
        std::size_t pendentes = 0;
        for (t.busca("P"); !t.eof() && t.texto("STATUS") == "P"; t.pula(1)) ++pendentes;
        std::size_t esperados = 0;
        for (const auto& l : c.linhas) esperados += std::string(std::get<2>(l)) == "P";
        EXPECT_EQ(pendentes, esperados) << "every pending row still found by the sweep's tag";
        dbf::areas().fechaTodas();
    }
}

TEST_F(Expurgo, TabelaVaziaContaComoAntigaERefeita) {
    ASSERT_TRUE(APAGAREGISTROSANTIGOS());
    for (const char* f : {"control.dbf", "controla.dbf", "shipoff.dbf", "shipoffa.dbf"}) EXPECT_TRUE(existe(f)) << f;
    EXPECT_EQ(linhas("control.dbf", "CONTROLE"), Linhas{});
    ASSERT_TRUE(dbf::areas().area("CONTROL"));
}

TEST_F(Expurgo, SoUmaVezPorDia) {
    const struct {
        const char* ultima;
        bool limpa;
    } casos[] = {
        {"04/02/2024", false}, {"05/02/2024", false}, {"31/12/2099", false}, {"03/02/2024", true},
        {"", true},            {"31/02/2024", true},  {"lixo", true},       {"4/2/2024", true},
    };
    vendasDeUmMes();
    bool limpou = false;
    for (const auto& c : casos) {
        config::gravaPlano("TABELAS", "UltimaLimpeza", c.ultima);
        ASSERT_TRUE(APAGAREGISTROSANTIGOS()) << c.ultima;
        limpou = limpou || c.limpa;
        EXPECT_EQ(config::lerPlano("TABELAS", "UltimaLimpeza"), c.limpa ? "04/02/2024" : c.ultima);
        EXPECT_EQ(abertas("CONTROL", "CONTROLE"), limpou ? vendasMantidas : todasVendas) << c.ultima;
    }
    // a second start on the same day keeps even rows that are old by now
    config::grava("PRN", "ArmazenamentoVendas", "1");
    ASSERT_TRUE(APAGAREGISTROSANTIGOS());
    EXPECT_EQ(abertas("CONTROL", "CONTROLE"), vendasMantidas);
}

TEST_F(Expurgo, TabelaAnteriorDeOntemDaLugarAAtual) {
    vendasDeUmMes();
    ASSERT_TRUE(dbf::Tabela::cria("controla.dbf", DEFINEESTRUTURATABELACONTROL()));
    escreve("controln.dbf", "restos de uma limpeza interrompida");
    ASSERT_TRUE(APAGAREGISTROSANTIGOS());
    EXPECT_EQ(linhas("controla.dbf", "CONTROLE"), todasVendas);
    EXPECT_EQ(abertas("CONTROL", "CONTROLE"), vendasMantidas);
    EXPECT_FALSE(existe("controln.dbf"));
}

// A failure at each step of the swap, one at a time: the tables are reopened, every sale
// is there to read, and the table is either rebuilt or exactly as it was.
TEST_F(Expurgo, FalhaEmCadaPassoDeixaTodasAsVendasLegiveis) {
    const Linhas passos = {"apaga controln.dbf", "apaga controla.dbf", "vincula control.dbf controla.dbf",
                           "substitui controln.dbf control.dbf", "sincroniza .", "apaga icontrol.cdx",
                           "apaga shipoffn.dbf", "apaga shipoffa.dbf", "vincula shipoff.dbf shipoffa.dbf",
                           "substitui shipoffn.dbf shipoff.dbf", "sincroniza .", "apaga ishipoff.cdx"};
    // the steps after which the table counts as rebuilt (the later ones are only tidying)
    auto mantida = [](std::size_t k, std::size_t inicio) { return k >= inicio && k < inicio + 4; };
    for (std::size_t k = 0; k < passos.size(); ++k) {
        SCOPED_TRACE(passos[k]);
        TempDir pasta;
        preparaPasta(pasta.path());
        config::grava("PRN", "GerarLog", "S");
        RECARREGARPARAMETROS();
        vendasDeUmMes();
        ASSERT_TRUE(dbf::Tabela::cria("controla.dbf", DEFINEESTRUTURATABELACONTROL()));
        auto ops = std::make_shared<ArquivosFalhos>();
        ops->falhaNa = static_cast<int>(k);
        win::instalaOperacoesArquivos(ops);

        ASSERT_TRUE(APAGAREGISTROSANTIGOS());
        win::instalaOperacoesArquivos(nullptr);
        ASSERT_EQ(ops->chamadas.size() > k ? ops->chamadas[k] : "", passos[k]);

        const bool controlMantida = mantida(k, 0), shipoffMantida = mantida(k, 6);
        EXPECT_EQ(abertas("CONTROL", "CONTROLE"), controlMantida ? todasVendas : vendasMantidas);
        EXPECT_EQ(linhas("control.dbf", "CONTROLE"), controlMantida ? todasVendas : vendasMantidas);
        EXPECT_EQ(soma("control.dbf", "VALOR"), controlMantida ? 31 : 28);
        EXPECT_EQ(linhas("shipoff.dbf", "IDSHIPAY"), shipoffMantida ? todosCancelamentos : cancelamentosMantidos);
        for (const char* f : {"controln.dbf", "shipoffn.dbf"}) EXPECT_FALSE(existe(f)) << f;
        // no second name is left on a table that stayed as it was
        if (k >= 2 && k <= 3) {
            EXPECT_FALSE(existe("controla.dbf"));
        }
        if (!controlMantida) {
            EXPECT_EQ(linhas("controla.dbf", "CONTROLE"), todasVendas);
        }
        ASSERT_TRUE(dbf::areas().area("CONTROL") && dbf::areas().area("SHIPOFF"));
        EXPECT_EQ(logDoDia().find("Falha ao") != std::string::npos, controlMantida || shipoffMantida) << logDoDia();
        EXPECT_EQ(config::lerPlano("TABELAS", "UltimaLimpeza"), "04/02/2024");
        dbf::areas().fechaTodas();
    }
}

// On Linux a rename over an existing name replaces it: a delete that did not happen must
// not let the table's second name overwrite the copy from before.
TEST_F(Expurgo, AnteriorQueNaoSaiuNaoESobrescrita) {
    vendasDeUmMes();
    ASSERT_TRUE(dbf::Tabela::cria("controla.dbf", DEFINEESTRUTURATABELACONTROL()));
    const std::string antes = le("controla.dbf");
    auto ops = std::make_shared<ArquivosFalhos>();
    ops->apagaSemApagar = "controla.dbf";
    win::instalaOperacoesArquivos(ops);
    ASSERT_TRUE(APAGAREGISTROSANTIGOS());
    EXPECT_EQ(le("controla.dbf"), antes);
    EXPECT_EQ(linhas("control.dbf", "CONTROLE"), todasVendas);
    EXPECT_EQ(linhas("shipoff.dbf", "IDSHIPAY"), cancelamentosMantidos);
}

// A table open without its tags (their building failed at start-up) cannot be cut by date.
TEST_F(Expurgo, TabelaSemIndiceFicaInteira) {
    vendasDeUmMes();
    config::grava("PRN", "GerarLog", "S");
    RECARREGARPARAMETROS();
    dbf::areas().abre("CONTROL", dbf::Tabela::abre("control.dbf", false).tabela);
    ASSERT_TRUE(APAGAREGISTROSANTIGOS());
    EXPECT_EQ(linhas("control.dbf", "CONTROLE"), todasVendas);
    EXPECT_FALSE(existe("controla.dbf"));
    EXPECT_EQ(linhas("shipoff.dbf", "IDSHIPAY"), cancelamentosMantidos);
    EXPECT_NE(logDoDia().find("CONTROL está sem o índice por data"), std::string::npos) << logDoDia();
}

// A number of days no date can take away.
TEST_F(Expurgo, DiasForaDeQualquerDataNaoQuebram) {
    vendasDeUmMes();
    config::grava("PRN", "ArmazenamentoVendas", "99999999999999");
    config::grava("PRN", "ArmazenamentoLogs", "99999999999999");
    escreve(dir / "Kelvoran01-01-2024.log", "x");
    ASSERT_TRUE(APAGAREGISTROSANTIGOS());
    EXPECT_EQ(linhas("control.dbf", "CONTROLE"), todasVendas);
    EXPECT_TRUE(existe(dir / "Kelvoran01-01-2024.log"));
}

// Real obstacles, no injection: folders where the work files go.
TEST_F(Expurgo, PastasNoLugarDosArquivosDeTrabalho) {
    vendasDeUmMes();
    std::filesystem::create_directory("controln.dbf");
    std::filesystem::create_directories("shipoffa.dbf/x");
    ASSERT_TRUE(APAGAREGISTROSANTIGOS());
    EXPECT_EQ(linhas("control.dbf", "CONTROLE"), todasVendas);
    EXPECT_EQ(linhas("shipoff.dbf", "IDSHIPAY"), todosCancelamentos);
    EXPECT_TRUE(std::filesystem::is_directory("shipoffa.dbf"));
    EXPECT_FALSE(existe("shipoffn.dbf"));
}

}  // namespace
}  // namespace kel::teste
