// The real binary: requests are served only once the start-up supervisor has finished.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "support/Programa.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::ate;
using kel::teste::existe;
using kel::teste::le;

namespace {

class Binario : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(req());
        fs::create_directories(resp());
        exe = kel::teste::binario("src/app/Kelvoran");
        ASSERT_TRUE(existe(exe)) << exe;
        kel::paths::setPrograma(dir.path());
        kel::config::reinicia();
    }
    void TearDown() override {
        kel::teste::mata(pid);
        kel::config::reinicia();
    }
    void sobe() {
        pid = kel::teste::inicia({exe, "--home", dir.path()}, dir / "saida");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(ate([&] { return existe(resp() + "/Ativo.001"); }, 10s)) << le(dir / "saida.err");
    }
    // An ATV request, written as a POS writes it.
    void pedeAtv(const std::string& id) {
        kel::teste::escreve(dir / "pedido.tmp", "000-000 = ATV\r\n001-000 = " + id + "\r\n999-999 = 0\r\n");
        fs::rename(dir / "pedido.tmp", req() + "/intpos.001");
    }
    bool atendido(const std::string& id, std::chrono::milliseconds limite) {
        return ate([&] { return le(resp() + "/intpos.sts").find("001-000 = " + id + "\r\n") != std::string::npos; },
                   limite);
    }
    std::string req() const { return dir / "REQ"; }
    std::string resp() const { return dir / "RESP"; }

    kel::teste::TempDir dir;
    std::string exe;
    pid_t pid = -1;
};

TEST_F(Binario, AtendeDepoisQueOSupervisorTermina) {
    kel::config::grava("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
    kel::config::grava("CNXSRV", "ValidaOpenVPN", "N");
    kel::config::grava("PRN", "HabilitarTEF", "N");
    sobe();
    // the watcher is the supervisor's last step: a POS sends again until it is answered
    bool pronto = false;
    for (int i = 0; i < 50 && !pronto; ++i) {
        pedeAtv("81");
        pronto = atendido("81", 200ms);
    }
    ASSERT_TRUE(pronto) << le(dir / "saida.err");
    EXPECT_EQ(le(dir / "Redecard/Kelvoran.ini"), "[REDE]\r\nRedeCard=ATIVO\r\nAmex=ATIVO\r\nVisanet=ATIVO\r\n");
    EXPECT_TRUE(existe(dir / "visanet/Kelvoran.ini"));
    EXPECT_TRUE(fs::is_directory(dir / "atualizacao"));
}

struct CasoParado {
    const char* nome;
    bool comCnpj;  // without: stopped at the identity check; with: no card back-end comes up
};
void PrintTo(const CasoParado& c, std::ostream* os) { *os << c.nome; }

class SupervisorSemFim : public Binario, public ::testing::WithParamInterface<CasoParado> {};

TEST_P(SupervisorSemFim, RequisicaoEsperaNaPasta) {
    if (GetParam().comCnpj) {
        kel::config::grava("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
        kel::config::grava("CNXSRV", "ValidaOpenVPN", "N");
    }
    sobe();
    pedeAtv("82");
    EXPECT_FALSE(atendido("82", 2000ms));
    EXPECT_TRUE(existe(req() + "/intpos.001"));
    EXPECT_TRUE(existe(dir / "Redecard/Kelvoran.ini"));  // the supervisor did run
    int st = 0;
    EXPECT_EQ(::waitpid(pid, &st, WNOHANG), 0);  // and the program stays up in the tray
}

INSTANTIATE_TEST_SUITE_P(Casos, SupervisorSemFim,
                         ::testing::Values(CasoParado{"CnpjDesconfigurado", false},
                                           CasoParado{"BackEndNaoSobe", true}),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
