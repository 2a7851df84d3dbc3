// The start-up supervisor bringing up the SiTef back-end on the simulated library, wired as
// the program wires it: SiTef's own error and text in the status window after the five
// attempts, a start that comes up on a later attempt, the green icon.
#include <gtest/gtest.h>

#include "supervisor/SupervisorFixture.h"
#include "src/app/Ligacoes.h"
#include "src/sitef/ConexaoSitef.h"
#include "src/sitef/PinPadSitef.h"
#include "src/sitef/SitefApi.h"
#include "src/sitef/TabelasSitef.h"
#include "support/SitefSimulado.h"

namespace kel::teste {
namespace {

// Runs the whole start-up supervisor against the simulated SiTef library and looks at what the
// operator would see: status window, alert boxes and tray icon. The fixture writes a shop
// configuration that chooses SiTef, points the library setting at the simulator and applies the
// program's own wiring. A test then loads a scenario, which lists the results of successive
// configuration calls, and starts the supervisor. The simulator's journal afterwards tells how
// many attempts reached the library.
class SupervisorSitef : public Supervisor {
protected:
    void SetUp() override {
        Supervisor::SetUp();
        instalaAlertas(caixas.a);  // the application object installs its own boxes once
        ASSERT_TRUE(sim.carregado());
        lojaConfigurada();
        config::grava("CNXSRV", "StatusTef", "1");
        config::grava("CNXSRV", "Empresa", config::formaTexto("0012", 8));
        config::grava("PRN", "PinPadHabilitado", "S");
        instalacao::define("BibliotecaSitef", KEL_SITEF_SIMULADOR);
        instalacao::define(sitef::AJUSTE_CNPJ_SOFTWARE_HOUSE, "99888777000166");
        escreve(dir / "clisitef.ini", "[SiTef]\r\nEnderecoIP=127.0.0.1\r\n[PinPadCompartilhado]\r\nPorta=AUTO_USB\r\n");
        // The simulator keeps its state in the test's own folder, so one test's state does not
        // carry over into another.
        setenv("SITEFSIM_ESTADO", (dir / "clisitef-sim.estado").c_str(), 1);
        unsetenv("SITEFSIM_INI");
        sitef::reinicia();
        // Choosing the wrong back-end fails the test at once, and does not just show up later as a
        // missing SiTef call.
        ganchosSupervisor().inicializaComunicacaoScope = [] {
            ADD_FAILURE() << "Scope started with SiTef configured";
            return false;
        };
        app::ligaSitef();  // the program's own wiring
    }
    void TearDown() override {
        sitef::liberaBiblioteca(HTEFHANDLEDLL);
        // The global handle is emptied right after the library is released, so that nothing later
        // uses a handle that is no longer valid.
        HTEFHANDLEDLL = nullptr;
        // The hooks wired by ligaSitef are global, so they are put back to empty ones before the
        // base fixture is torn down.
        ganchosSitef() = GanchosSitef{};
        ganchosTimers().escreveMensagemPinPadSitef = nullptr;
        sitef::reinicia();
        unsetenv("SITEFSIM_ESTADO");
        Supervisor::TearDown();
    }
    void cenario(const std::string& texto) {
        escreve(dir / "cenario.ini", texto);
        ASSERT_EQ(sim.cenario(dir / "cenario.ini"), 0) << sim.diario();
        // The journal is emptied after the scenario is loaded, so later counts and rule checks
        // cover the supervisor's calls alone.
        sim.limpaDiario();
    }
    std::size_t configuracoes() {
        std::size_t n = 0;
        // rfind with position 0 tests whether the line starts with the text, and the comparison
        // adds 1 or 0 to the count.
        for (const auto& l : sim.linhas(false)) n += l.rfind("ConfiguraIntSiTefInterativoEx(", 0) == 0;
        return n;
    }

    ComAlertas caixas;
    SitefSimulado sim{KEL_SITEF_SIMULADOR};
};

// One way of failing and its marks. The window's second line and the box text are separate fields
// because they can differ, and the number of configuration calls is 0 when the library cannot be
// loaded.
struct CasoSemConexao {
    const char* nome;
    std::string cenario;
    bool semBiblioteca;
    std::string detalhe;  // the second line of the status window
    std::string caixa, titulo;
    std::size_t configuracoes;
};
// googletest finds this overload by name and prints the case's name where it would otherwise dump
// the bytes of the struct.
void PrintTo(const CasoSemConexao& c, std::ostream* os) { *os << c.nome; }

class CincoFalhasSitef : public SupervisorSitef, public ::testing::WithParamInterface<CasoSemConexao> {};

TEST_P(CincoFalhasSitef, JanelaMostraOErroDoProprioSitef) {
    const auto& c = GetParam();
    cenario(c.cenario);
    // The path lies in the test folder, where no library was put, so loading fails before a
    // configuration call can be made.
    if (c.semBiblioteca) instalacao::define("BibliotecaSitef", dir / "lib/libclisitef.so");
    bool visto = false;
    // The hook runs while the supervisor waits. It ignores the waits between attempts and acts
    // once, when the attempts are used up; visto is set before the click so that a wait during the
    // click does not repeat the checks.
    naEspera = [&](std::size_t) {
        if (visto || !TENTATIVASCONEXAOESGOTADAS()) return;
        visto = true;
        EXPECT_EQ(textoStatus(), "Sem Conexão Servidor Tef.\r\n" + c.detalhe + "\r\nEntrar em contato com suporte técnico");
        EXPECT_TRUE(botaoVisivel(ID_STATUS_RECONECTAR));
        EXPECT_FALSE(CLIENTEVALIDADO());
        // Leaving through the window's button ends the supervisor's loop, which lets inicia()
        // return.
        clica(ID_STATUS_SAIR);
    };
    inicia();
    // The checks inside the hook count for nothing if it was never reached, so this is asserted
    // first.
    ASSERT_TRUE(visto);
    ASSERT_EQ(caixas->caixas.size(), 5u);  // one box per attempt
    for (const auto& cx : caixas->caixas) {
        EXPECT_EQ(cx.texto, c.caixa);
        EXPECT_EQ(cx.titulo, c.titulo);
    }
    EXPECT_EQ(configuracoes(), c.configuracoes);
    EXPECT_TRUE(servicos->comandos.empty());  // a SiTef code means nothing to the VPN
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
}

// The window shows "code - text" cut to 60 characters, prefix included, while the box has the full
// text. With no library the window gives the text of code 8, the box names the missing file, and
// no configuration call is expected.
INSTANTIATE_TEST_SUITE_P(
    Casos, CincoFalhasSitef,
    ::testing::Values(
        CasoSemConexao{"ServidorQueNaoResponde", "[configura]\nresultados = 1 1 1 1 1\n", false,
                       "1 - Endereço IP inválido ou não resolvido.", "Endereço IP inválido ou não resolvido.", "SITEF: 1",
                       5},
        CasoSemConexao{"CodigoSemTexto", "[configura]\nresultados = 12 12 12 12 12\n", false,
                       ("12 - " + PEGAMENSAGEMERROSITEF(12)).substr(0, 60), PEGAMENSAGEMERROSITEF(12), "SITEF: 12", 5},
        CasoSemConexao{"BibliotecaAusente", "", true, "8 - CliSiTef.dll não encontrada ou ela está com problemas.",
                       "Arquivo: CliSiTef32I.dll, para inicialização do SiTef não encontrado!",
                       "SITEF: CliSiTef32I.dll", 0}),
    [](const auto& i) { return std::string(i.param.nome); });

// Results 1 1 0 mean two failed attempts with a box each and a third that succeeds, hence 2 boxes
// and 3 configuration calls.
TEST_F(SupervisorSitef, SobeNaTerceiraTentativaEFicaVerde) {
    cenario("[configura]\nresultados = 1 1 0\n");
    inicia();
    EXPECT_TRUE(CLIENTEVALIDADO());
    EXPECT_TRUE(SISTEMACONECTADO());
    EXPECT_EQ(ICONETRAYATUAL(), "ScopeOk");
    EXPECT_TRUE(GETUTILIZAPINPAD());
    EXPECT_EQ(caixas->caixas.size(), 2u);
    EXPECT_EQ(configuracoes(), 3u);
    // the shop's idle text: no lines configured
    EXPECT_TRUE(sim.noDiario(R"(EscreveMensagemPermanentePinPadA("      ", "{ SEJA BEM VINDO }") -> 0)")) << sim.diario();
    // The error left by the two failed attempts must be gone once the connection is up.
    EXPECT_EQ(PEGAULTIMOERROSITEF(), 0);
    EXPECT_TRUE(monitor::ativo());
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
}

}  // namespace
}  // namespace kel::teste
