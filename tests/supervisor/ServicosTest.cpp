// Service control: command lines split without a shell, programs started detached (own
// session, /dev/null streams, none of our descriptors, no zombie), restart order.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/win/Servicos.h"
#include "support/TempDir.h"

using namespace kel;

namespace {

// Polls for a file the started program writes; bounded.
bool apareceu(const std::string& arquivo) {
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(arquivo) && std::filesystem::file_size(arquivo) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct CasoComando {
    const char* linha;
    std::vector<std::string> argv;
};

TEST(Servicos, ComandoDivididoSemInterpretar) {
    const std::vector<CasoComando> casos = {
        {"", {}},
        {"   ", {}},
        {"/usr/bin/systemctl stop OpenVPNService", {"/usr/bin/systemctl", "stop", "OpenVPNService"}},
        {"  a\t b  ", {"a", "b"}},
        {"ctl \"com espaco\" x", {"ctl", "com espaco", "x"}},
        {"ctl \"\"", {"ctl", ""}},
        {"ctl $(rm -rf x);ls|y", {"ctl", "$(rm", "-rf", "x);ls|y"}},
    };
    for (const auto& c : casos) EXPECT_EQ(win::argumentosDoComando(c.linha), c.argv) << c.linha;
}

TEST(Servicos, ProgramaDesanexadoSemHerancaNemZumbi) {
    teste::TempDir d;
    // a descriptor of ours without close-on-exec must not reach the program
    const int nosso = ::open((d / "nosso").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(nosso, 0);
    const std::string saida = d / "saida";
    // The shell's descriptors as links; the shell itself may hold a saved or pipe descriptor
    // of its own while ls runs, so the check is on where they point, not on their count.
    const std::string script = "ls -l /proc/$$/fd > " + saida + ".tmp; [ \"$(ps -o sid= -p $$ | tr -d ' ')\" = \"$$\" ] && echo sessao >> " + saida + ".tmp; mv " + saida + ".tmp " + saida;
    ASSERT_TRUE(win::iniciaDesanexado({"sh", "-c", script}));
    // nothing of ours is left to reap: the program belongs to init
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    ASSERT_TRUE(apareceu(saida));
    const std::string r = teste::le(saida);
    EXPECT_EQ(r.find(d / "nosso"), std::string::npos) << r;  // our descriptor did not reach it
    EXPECT_NE(r.find(" 0 -> /dev/null"), std::string::npos) << r;
    EXPECT_NE(r.find(" 2 -> /dev/null"), std::string::npos) << r;
    EXPECT_NE(r.find("sessao"), std::string::npos) << r;
    ::close(nosso);
}

TEST(Servicos, ProgramaInexistenteNaoInicia) {
    EXPECT_FALSE(win::iniciaDesanexado({}));
    EXPECT_FALSE(win::iniciaDesanexado({""}));
    EXPECT_FALSE(win::iniciaDesanexado({"/nao/existe/vpnctl", "stop"}));
    EXPECT_FALSE(win::iniciaDesanexado({"programa-que-nao-existe-kel", "stop"}));
}

class Gravados : public win::ControleServicos {
public:
    bool executa(const std::vector<std::string>& argv) override {
        comandos.push_back(argv);
        return false;  // a command that fails changes nothing
    }
    std::vector<std::vector<std::string>> comandos;
};

TEST(Servicos, ReiniciaParaEDepoisIniciaPeloControleInstalado) {
    auto g = std::make_shared<Gravados>();
    {
        Restaura volta = win::trocaControleServicos(g);
        win::reiniciaServico("ctl stop vpn", "ctl start vpn");
        win::reiniciaServico("", "ctl start vpn");
    }
    EXPECT_EQ(g->comandos, (std::vector<std::vector<std::string>>{
                               {"ctl", "stop", "vpn"}, {"ctl", "start", "vpn"}, {"ctl", "start", "vpn"}}));
}

}  // namespace
