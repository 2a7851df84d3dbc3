// The real program on the SiTef back-end ([CNXSRV] StatusTef 1) against the simulated
// library: it comes up and serves the POS, and a transaction that an earlier, killed
// program left pending on the server is undone before the first request.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "src/sitef/SitefApi.h"
#include "support/Programa.h"
#include "support/SitefSimulado.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace kel::teste {
namespace {

// The program gets this value through instalacao.ini, and its digits must never reach the journal:
// the tests expect asterisks in its place.
const std::string kSoftwareHouse = "99888777000166";

// Runs the real program as a child process in a temporary folder that SetUp fills with settings.
// The test's own library and the child's meet only in the server state file named by
// SITEFSIM_ESTADO, so a sale approved here is still pending when the child starts. What the child
// did is judged from diario.log, the state file and the settings it leaves behind.
class BinarioSitef : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.carregado());
        fs::create_directories(dir / "REQ");
        fs::create_directories(dir / "RESP");
        exe = binario("src/app/Kelvoran");
        ASSERT_TRUE(existe(exe)) << exe;
        configura("CNXSRV", "CNPJ", config::formaTexto("11.222.333/0001-81"));
        configura("CNXSRV", "ValidaOpenVPN", "N");
        configura("CNXSRV", "StatusTef", "1");
        // The journal shows how these settings are turned into arguments: Empresa "0012" becomes
        // "00000012", PDV "001" becomes "QV000001", and the CNPJ loses its punctuation.
        configura("CNXSRV", "Empresa", config::formaTexto("0012", 8));
        configura("CNXSRV", "PDV", config::formaTexto("001"));
        configura("PRN", "PinPadHabilitado", "S");
        escreve(dir / "instalacao.ini", "[Instalacao]\r\nBibliotecaSitef=" + std::string(KEL_SITEF_SIMULADOR) +
                                            "\r\nSitefCnpjSoftwareHouse=" + kSoftwareHouse + "\r\n");
        escreve(dir / "clisitef.ini", "[SiTef]\r\nEnderecoIP=127.0.0.1\r\n[PinPadCompartilhado]\r\nPorta=AUTO_USB\r\n");
        ::unsetenv("SITEFSIM_INI");
        ::unsetenv("SITEFSIM_CENARIO");
        ::unsetenv("SITEFSIM_DIARIO");
        ::setenv("SITEFSIM_ESTADO", (dir / "clisitef-sim.estado").c_str(), 1);
        // Without KEL_SOURCE_DIR this step is skipped; with it, a script that exits with anything
        // but 0 stops the setup.
        if (const char* fonte = std::getenv("KEL_SOURCE_DIR")) {
            const std::string cmd = std::string(fonte) + "/scripts/driver-folder " + dir.path() + " >/dev/null 2>&1";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
        }
    }
    void TearDown() override {
        mata(pid);
        ::unsetenv("SITEFSIM_ESTADO");
        ::unsetenv("SITEFSIM_DIARIO");
        if (HasFailure())
            std::printf("--- journal\n%s--- program stderr\n%s", le(dir / "diario.log").c_str(),
                        le(dir / "saida.err").c_str());
    }
    // Takes the folder explicitly, because this process's own configuration does not point there
    // while the tests prepare it.
    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        configuraPasta(dir.path(), secao, chave, valor);
    }
    // Started, and serving once the supervisor is through (the POS sends again until then).
    bool sobeEAtende() {
        ::setenv("SITEFSIM_DIARIO", (dir / "diario.log").c_str(), 1);
        // The journal variable has to be set before this call, since the child receives its
        // environment at launch.
        pid = inicia({exe, "--home", dir.path()}, dir / "saida");
        if (pid <= 0 || !ate([&] { return existe(dir / "RESP/Ativo.001"); }, 15s)) return false;
        std::string saida;
        // Ativo.001 can appear before requests are answered, so ATV is repeated up to 40 times.
        // The ids run from 70 to 739 without repeating, which keeps the attempts apart.
        for (int i = 0; i < 40; ++i) {
            std::string id = "7";
            id += std::to_string(i);
            if (executaPos(dir.path(), {"--espera-sts", "1", "--id", id, "ATV"}, 10s, saida) == 0) return true;
        }
        return false;
    }

    TempDir dir;
    SitefSimulado sim{KEL_SITEF_SIMULADOR};
    std::string exe;
    pid_t pid = -1;
};

TEST_F(BinarioSitef, SobeNoSitefEAtendeAtv) {
    ASSERT_TRUE(sobeEAtende()) << le(dir / "saida.err");
    const std::string diario = le(dir / "diario.log");
    EXPECT_NE(diario.find(R"(ConfiguraIntSiTefInterativoEx("127.0.0.1", "00000012", "QV000001", "0", "[ParmsClient=1=11222333000181;2=**************]") -> 0)"),
              std::string::npos);
    EXPECT_NE(diario.find("VerificaPresencaPinPad() -> 1"), std::string::npos);
    EXPECT_NE(diario.find(R"(EscreveMensagemPermanentePinPadA("      ", "{}") -> 0)"), std::string::npos);
    EXPECT_EQ(diario.find("# VIOLACAO"), std::string::npos);
    EXPECT_EQ(diario.find(kSoftwareHouse), std::string::npos);
    EXPECT_EQ(diario.find("FinalizaTransacaoSiTefInterativo"), std::string::npos);  // nothing was pending
}

TEST_F(BinarioSitef, PendenteDeUmProgramaMortoEDesfeitoAntesDeAtender) {
    // what a program killed after the library's approval left: the server's pending
    // transaction and the record in [DADOS]
    escreve(dir / "vazio.ini", "");
    ASSERT_EQ(sim.cenario(dir / "vazio.ini"), 0);
    ASSERT_EQ(SITEF_CONFIGURAINTSITEFINTERATIVOEX("127.0.0.1", "00000012", "QV000001", "0",
                                                  "[ParmsClient=1=11222333000181;2=" + kSoftwareHouse + "]"),
              0);
    ASSERT_EQ(SITEF_INICIAFUNCAOSITEFINTERATIVO(3, "12.50", "41", "20250115", "143000", "001", ""), 10000);
    ASSERT_EQ(Continuacao().ateOFim().back().resultado, 0);
    // Proves that there is something to undo; otherwise the final check for no pending line could
    // pass without any work by the child.
    ASSERT_NE(le(dir / "clisitef-sim.estado").find("P;3;41;20250115;143000;"), std::string::npos);
    // Coupon, date and time must name the same sale as the call above, because the server finds a
    // pending transaction by these three. The date is stored as 15/01/2025 and has to come out as
    // 20250115 in the finish call.
    configura("DADOS", "DadosTransacaoSITEF", "41|15/01/2025|143000|123");

    ASSERT_TRUE(sobeEAtende()) << le(dir / "saida.err");
    const std::string diario = le(dir / "diario.log");
    // The first argument 0 undoes the sale; a 1 would confirm it.
    EXPECT_NE(diario.find(R"(FinalizaTransacaoSiTefInterativo(0, "41", "20250115", "143000") -> 0)"), std::string::npos);
    EXPECT_NE(diario.find("# DESFEITA funcao=3 cupom=41 data=20250115 hora=143000 valor=12.50"), std::string::npos);
    EXPECT_EQ(diario.find("# VIOLACAO"), std::string::npos);
    EXPECT_EQ(le(dir / "clisitef-sim.estado").find("\nP;"), std::string::npos);
    // Points this process at the child's folder so that the record is read from the settings the
    // child wrote. A cleared record keeps its four fields, with blanks for the date and time. The
    // second reset keeps this folder's settings from carrying over into later tests.
    paths::setPrograma(dir.path());
    config::reinicia();
    EXPECT_EQ(config::ler("DADOS", "DadosTransacaoSITEF"), "0|  /  /    |      |0");
    config::reinicia();
}

}  // namespace
}  // namespace kel::teste
