// The simulated server's state: approved functions wait for their finish, also across
// processes; finishes confirm or undo by coupon, date and time; a second finish is the
// caller's fault; the default functions approve with receipts that say SIMULADOR.
#include <sys/wait.h>
#include <unistd.h>

#include "ApoioSimulador.h"

namespace kel::teste {
namespace {

using Servidor = SimuladorSitef;

// Runs a default credit sale of coupon 41 to its end in a child process, which then dies
// without finishing it.
void vendeEmOutroProcesso() {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int r = 1;
        if (SITEF_CONFIGURAINTSITEFINTERATIVOEX("127.0.0.1", "00000012", "QV000001", "0", kParametros) == 0 &&
            SITEF_INICIAFUNCAOSITEFINTERATIVO(3, "12.50", "41", "20250115", "143000", "001", "") == 10000) {
            Continuacao k;
            auto v = k.ateOFim();
            if (!v.empty() && v.back().resultado == 0) r = 0;
        }
        ::_exit(r);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    ASSERT_EQ(WEXITSTATUS(st), 0);
}

TEST_F(Servidor, PendenteDeUmProcessoMortoEDesfeitaNoSeguinte) {
    vendeEmOutroProcesso();
    // this process knew nothing of it until it reads the server's state, as a new one does
    cenario("");
    EXPECT_NE(sim.estado().find("P;3;41;20250115;143000;12.50;"), std::string::npos) << sim.estado();
    configura();
    EXPECT_EQ(SITEF_FINALIZATRANSACAOSITEFINTERATIVO(0, "41", "20250115", "143000"), 0);
    EXPECT_TRUE(sim.noDiario("# DESFEITA funcao=3 cupom=41 data=20250115 hora=143000 valor=12.50 nsu="));
    EXPECT_EQ(sim.estado().find("\nP;"), std::string::npos) << sim.estado();
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
    // the undo too outlives the process
    cenario("");
    EXPECT_EQ(sim.estado().find("\nP;"), std::string::npos);
    EXPECT_EQ(SITEF_FINALIZATRANSACAOSITEFINTERATIVO(1, "41", "20250115", "143000"), 0);
    ASSERT_EQ(sim.violacoes().size(), 1u) << sim.diario();
    EXPECT_NE(sim.violacoes()[0].find("segunda finalização do cupom 41 de 20250115 143000 (já desfeito)"),
              std::string::npos);
}

TEST_F(Servidor, FinalizacaoPorCupomDataEHora) {
    configura();
    Continuacao k;
    ASSERT_EQ(venda(3, "41"), 10000);
    ASSERT_EQ(k.ateOFim().back().resultado, 0);
    Continuacao k2;
    ASSERT_EQ(venda(2, "42"), 10000);
    ASSERT_EQ(k2.ateOFim().back().resultado, 0);
    // another time of the same coupon finishes nothing, and that is no fault (undo after a failure)
    SITEF_FINALIZATRANSACAOSITEFINTERATIVO(1, "41", "20250115", "14:30");
    EXPECT_TRUE(sim.noDiario("# SEM PENDENTE cupom=41 data=20250115 hora=14:30"));
    SITEF_FINALIZATRANSACAOSITEFINTERATIVO(1, "42", "20250115", "143000");
    EXPECT_TRUE(sim.noDiario("# CONFIRMADA funcao=2 cupom=42"));
    EXPECT_NE(sim.estado().find("P;3;41;"), std::string::npos);
    EXPECT_EQ(sim.estado().find("P;2;42;"), std::string::npos);
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
}

TEST_F(Servidor, SoAsFuncoesQueMovemDinheiroFicamPendentes) {
    struct Caso {
        const char* nome;
        std::function<RetornoSitef()> inicia;
        bool pendente;
    };
    const Caso casos[] = {
        {"débito", [] { return SITEF_INICIAFUNCAOSITEFINTERATIVO(2, "1.00", "7", "20250115", "101010", "001", ""); }, true},
        {"cancelamento", [] { return SITEF_INICIAFUNCAOSITEFINTERATIVO(210, "0", "7", "20250115", "10:10", "GERENCIADOR", ""); }, true},
        {"recarga", [] { return SITEF_INICIAFUNCAOSITEFINTERATIVO(300, "0", "7", "20250115", "10:10", "GERENCIADOR", ""); }, true},
        {"conta", [] { return SITEF_CORRESPONDENTEBANCARIOSITEFINTERATIVO("7", "20250115", "10:10", "GERENCIADOR", ""); }, true},
        {"reimpressão", [] { return SITEF_INICIAFUNCAOSITEFINTERATIVO(112, "0", "7", "20250115", "10:10", "GERENCIADOR", ""); }, false},
        {"saldo", [] { return SITEF_INICIAFUNCAOSITEFINTERATIVO(601, "0", "7", "20250115", "10:10", "GERENCIADOR", ""); }, false},
        {"captura", [] { return SITEF_OBTEMDADOPINPADEX(kChave, kIdentificador, descricaoCaptura(14)); }, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escreve(dir / "estado", "");
        cenario("");
        configura();
        ASSERT_EQ(c.inicia(), 10000);
        Continuacao k;
        ASSERT_EQ(k.ateOFim().back().resultado, 0);
        EXPECT_EQ(sim.estado().find("\nP;") != std::string::npos, c.pendente) << sim.estado();
        EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
    }
}

TEST_F(Servidor, FuncoesPadraoAprovamComReciboDoSimulador) {
    configura();
    ASSERT_EQ(venda(), 10000);
    Continuacao k;
    std::map<int, std::string> campos;
    std::vector<int> comandos;
    for (const auto& c : k.ateOFim()) {
        if (c.resultado != 10000) break;
        comandos.push_back(c.comando);
        if (c.comando == 0) campos[c.campo] = c.texto;
    }
    EXPECT_EQ(comandos, (std::vector<int>{2, 23, 23, 2, 23, 3, 0, 0, 0, 0, 0, 0, 0, 1}));
    for (int campo : {121, 122}) {
        EXPECT_EQ(campos[campo].rfind("*** SIMULADOR - SEM VALOR ***\\SIMULADOR CLISITEF\\VENDA CREDITO\\", 0), 0u)
            << campos[campo];
        EXPECT_NE(campos[campo].find("\\VALOR: R$ 12,50\\"), std::string::npos);
    }
    EXPECT_EQ(campos[133].size(), 6u);
    EXPECT_EQ(campos[136], "999999");
    EXPECT_TRUE(sim.noDiario("# PENDENTE funcao=3 cupom=41 data=20250115 hora=143000 nsu=" + campos[133]));
    EXPECT_EQ(sim.identifica().rfind("SIMULADOR CLISITEF", 0), 0u);
    // each function takes the server's next number
    SITEF_FINALIZATRANSACAOSITEFINTERATIVO(1, "41", "20250115", "143000");
    ASSERT_EQ(venda(3, "42"), 10000);
    std::string nsu;
    for (const auto& c : Continuacao().ateOFim())
        if (c.campo == 133) nsu = c.texto;
    EXPECT_EQ(std::stoi(nsu), std::stoi(campos[133]) + 1);
}

}  // namespace
}  // namespace kel::teste
