// The loop lets window messages run, so the request-folder message reaches the request
// handler again while a SiTef function runs: only ATV is answered then, and a second sale
// waits in the folder until the first one has ended, so the library never sees a function
// started inside another.
#include <filesystem>
#include <fstream>

#include "AmbienteLoop.h"
#include "src/pdv/ComunicacaoPdv.h"

namespace kel::teste {
namespace {

class Reentrada : public AmbienteLoop {
protected:
    void SetUp() override {
        AmbienteLoop::SetUp();
        criaPastasPdv();
        pdv::reinicia();
        ganchosPdv() = GanchosPdv{};
        ganchosPdv().clienteValidado = [] { return true; };
    }
    void TearDown() override {
        ganchosPdv() = GanchosPdv{};
        pdv::reinicia();
        AmbienteLoop::TearDown();
    }
    void pede(const std::string& cmd, const std::string& id) {
        std::ofstream f(std::filesystem::path(req()) / "intpos.001", std::ios::binary | std::ios::trunc);
        f << "000-000 = " << cmd << "\r\n001-000 = " << id << "\r\n999-999 = 0\r\n";
    }
    bool naPasta() const { return std::filesystem::exists(std::filesystem::path(req()) / "intpos.001"); }
    std::string status() const {
        std::ifstream f(std::filesystem::path(resp()) / "intpos.sts", std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    int inicios() { return static_cast<int>(chamadas("IniciaFuncaoSiTefInterativo").size()); }
};

TEST_F(Reentrada, SegundaVendaEsperaOFimDaPrimeira) {
    prepara("");
    std::vector<std::string> vendas;
    std::vector<bool> resultados;
    ganchosPdv().venda = [&](Requisicao& r) {
        vendas.push_back(r.get("001-000"));
        resultados.push_back(executa(3, 12.5));
    };
    bool entrou = false;
    aoEsperar = [&](int ms) {
        if (entrou || ms != 200) return;
        entrou = true;
        // the request-folder message, delivered inside the loop's wait: a liveness check ...
        pede("ATV", "7");
        VERIFICASESOLICITOUTRANSACAO();
        EXPECT_FALSE(naPasta()) << "ATV is answered at once";
        EXPECT_NE(status().find("000-000 = ATV\r\n001-000 = 7"), std::string::npos) << status();
        // ... and a second sale, which stays in the folder
        pede("CRT", "2");
        VERIFICASESOLICITOUTRANSACAO();
        EXPECT_TRUE(naPasta());
        EXPECT_EQ(vendas.size(), 1u) << "no sale starts inside the first one";
        EXPECT_EQ(inicios(), 1);
    };
    pede("CRT", "1");
    VERIFICASESOLICITOUTRANSACAO();
    EXPECT_TRUE(entrou);
    EXPECT_EQ(vendas, (std::vector<std::string>{"1", "2"})) << "the second sale runs once the first has ended";
    EXPECT_EQ(resultados, (std::vector<bool>{true, true}));
    EXPECT_FALSE(naPasta());

    // the library saw one function after the other
    const auto linhas = sim.linhas();
    std::vector<std::string> marcos;
    for (const auto& l : linhas)
        if (l.rfind("IniciaFuncaoSiTefInterativo(", 0) == 0)
            marcos.push_back("inicio");
        else if (l.rfind("# FIM ", 0) == 0)
            marcos.push_back("fim");
    EXPECT_EQ(marcos, (std::vector<std::string>{"inicio", "fim", "inicio", "fim"}));
    EXPECT_FALSE(sim.violou("com outra função em andamento")) << sim.diario();
}

}  // namespace
}  // namespace kel::teste
