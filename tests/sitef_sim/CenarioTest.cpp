// The simulated library as a file: what it exports, and the scenario files it reads.
#include <cstdio>
#include <filesystem>
#include <set>

#include "ApoioSimulador.h"

namespace kel::teste {
namespace {

using Cenario = SimuladorSitef;

// Compares the whole set of exported names, so an extra symbol fails as surely as a missing one.
// The nm options list the dynamic symbols and leave out those the library merely imports.
TEST(Biblioteca, ExportaSoOsOitoProcedimentosEOsDoSimulador) {
    const std::string comando = std::string("nm -D --defined-only ") + KEL_SITEF_SIMULADOR;
    FILE* p = ::popen(comando.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> nomes;
    char linha[512];
    while (std::fgets(linha, sizeof linha, p)) {
        std::string l = linha;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        // The name is the last column of an nm line: in "0000000000001139 T SitefSimDiario" the
        // text after the last space is kept.
        const auto esp = l.rfind(' ');
        if (esp != std::string::npos) nomes.insert(l.substr(esp + 1));
    }
    // A failed nm would leave the set empty or partial, so its exit status is checked before the
    // names are compared.
    ASSERT_EQ(::pclose(p), 0) << comando;
    const std::set<std::string> esperados = {
        "ConfiguraIntSiTefInterativoEx", "IniciaFuncaoSiTefInterativo",  "CorrespondenteBancarioSiTefInterativo",
        "ContinuaFuncaoSiTefInterativoA", "FinalizaTransacaoSiTefInterativo", "ObtemDadoPinPadEx",
        "EscreveMensagemPermanentePinPadA", "VerificaPresencaPinPad",   "SitefSimIdentifica",
        "SitefSimCarregaCenario",         "SitefSimDiario",                 "SitefSimLimpaDiario",
        "SitefSimEstado"};
    EXPECT_EQ(nomes, esperados);
    EXPECT_EQ(std::filesystem::path(KEL_SITEF_SIMULADOR).filename(), "libclisitef.so");
}

TEST_F(Cenario, CenariosDeExemploEDoLeiaMeSaoValidos) {
    const std::string pasta = KEL_SITEF_FONTE;
    const std::string leia = le(pasta + "/README.md");
    int blocos = 0;
    for (std::size_t a = leia.find("```ini\n"); a != std::string::npos; a = leia.find("```ini\n", a + 1)) {
        // The opening fence with its line end is 7 characters long; starting at a + 7 keeps the
        // search from stopping at the opening fence.
        const std::size_t b = leia.find("```\n", a + 7);
        ASSERT_NE(b, std::string::npos);
        escreve(dir / "leiame.ini", leia.substr(a + 7, b - a - 7));
        EXPECT_EQ(sim.cenario(dir / "leiame.ini"), 0) << sim.diario();
        ++blocos;
    }
    // Without a minimum, a README with no ini block would pass with nothing tested; the count of
    // example files below serves the same purpose.
    EXPECT_GE(blocos, 1);
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(pasta + "/cenarios")) {
        EXPECT_EQ(sim.cenario(e.path()), 0) << e.path() << "\n" << sim.diario();
        ++n;
    }
    EXPECT_GE(n, 2);
}

TEST_F(Cenario, CenarioRuimDizALinha) {
    const std::pair<const char*, int> casos[] = {
        {"[funcao]\npasso = vinte\n", 2},
        {"[pinpad]\nconectado = talvez\n", 2},
        {"# ok\n[desconhecida]\n", 2},
        {"[funcao]\nfuncao = 3\nsobra = 1\n", 3},
        {"[funcao]\npasso = 2 texto=\"aberta\n", 2},
        {"[funcao]\npasso = 2 cor=azul\n", 2},
        {"[funcao]\npasso = 21 desvio=1:longe\n", 1},  // a label that no step has
        {"[configura]\nresultados = 0 x\n", 2},
        {"passo = 2\n", 1},
    };
    for (const auto& [texto, linha] : casos) {
        escreve(dir / "ruim.ini", texto);
        EXPECT_EQ(sim.cenario(dir / "ruim.ini"), linha) << texto;
    }
    EXPECT_EQ(sim.cenario(dir / "nao-existe.ini"), -1);
    // a bad scenario leaves the defaults
    configura();
    EXPECT_EQ(venda(), 10000);
}

// Sections are used up in file order by the starts of their own function: the first start of
// function 3 takes -40, function 2 in between consumes nothing, and the next start of function 3
// takes 5. With repete the list begins again, giving -40, 5, -40, 5.
TEST_F(Cenario, FuncoesUsadasEmOrdemERepetidasSoQuandoPedido) {
    const std::string funcoes = "[funcao]\nfuncao = 3\ncodigoInicio = -40\n[funcao]\nfuncao = 3\ncodigoInicio = 5\n";
    cenario(funcoes);
    configura();
    Continuacao k;
    // A refused start must be followed by this blank continuation without braces, or the next
    // start would be refused as well.
    auto depois = [&] { k.chama(std::string(20001, ' '), "020001"); };
    EXPECT_EQ(venda(3, "1"), -40);
    depois();
    EXPECT_EQ(venda(2, "2"), 10000);  // not the scenario's function: the default
    // This start was accepted, so the function has to run to its end before another can begin.
    Continuacao().ateOFim();
    EXPECT_EQ(venda(3, "3"), 5);
    depois();
    EXPECT_EQ(venda(3, "4"), 10000);  // used up
    Continuacao().ateOFim();
    cenario("[geral]\nrepete = sim\n" + funcoes);
    configura();
    for (int32_t esperado : {-40, 5, -40, 5}) {
        EXPECT_EQ(venda(3, "9"), esperado);
        depois();
    }
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
}

TEST_F(Cenario, DiarioEEstadoNosArquivosPedidos) {
    const std::string diario = dir / "diario.log", estado = dir / "outro-estado";
    setenv("SITEFSIM_DIARIO", diario.c_str(), 1);
    // SetUp points this variable at "estado"; it is removed so that the path in the scenario's
    // geral section is the one used, as the last check confirms.
    unsetenv("SITEFSIM_ESTADO");
    cenario("[geral]\nestado = " + estado + "\n");
    configura();
    ASSERT_EQ(venda(), 10000);
    Continuacao().ateOFim();
    // TearDown does not remove this variable, so the test does. If the assertion above returns
    // early, the next SetUp still clears it.
    unsetenv("SITEFSIM_DIARIO");
    EXPECT_NE(le(diario).find("IniciaFuncaoSiTefInterativo(3, \"12.50\""), std::string::npos);
    EXPECT_NE(le(estado).find("P;3;41;20250115;143000;12.50;"), std::string::npos) << le(estado);
    EXPECT_FALSE(existe(dir / "estado"));
}

}  // namespace
}  // namespace kel::teste
