// The wait for the POS's CNF/NCN with the request folder as a POS or an attacker leaves it:
// a request written in two steps, entries that are not files, a large request that waits
// there; the clock only moves with the wait's own sleeps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "Venda.h"
#include "src/common/Log.h"
#include "src/pdv/LeituraPdv.h"

namespace kel::teste {
namespace {

namespace fs = std::filesystem;

const std::string kSegredo = "000-000 = CNF\r\n001-000 = SEGREDO\r\n999-999 = 0\r\n";

std::size_t ocorrencias(const std::string& texto, const std::string& trecho) {
    std::size_t n = 0;
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

bool haAlgo(const std::string& caminho) {
    struct stat st;
    return ::lstat(caminho.c_str(), &st) == 0;
}

class EsperaHostil : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        configura("PRN", "GerarLog", "S");
        fs::create_directories(dir / "fora");
        escreve(segredo(), kSegredo);
    }
    std::string segredo() const { return dir / "fora/segredo.txt"; }
    std::string log() const { return le(NOMEARQUIVOLOG("Kelvoran")); }
    // Rewrites REQ/intpos.001 in place, as a POS that does not rename.
    void aosNoLugar(std::int64_t ms, const std::string& conteudo) {
        aos(ms, [this, conteudo] { escreve(emReq("intpos.001"), conteudo); });
    }
};

// A POS that writes its CNF in two steps, in place: the first step has no 000-000 yet. The
// wait reads it again when it changes and takes the CNF, without asking anybody.
TEST_F(EsperaHostil, EscritaEmDoisPassosNaoPerguntaAoOperador) {
    struct Caso {
        const char* nome;
        std::int64_t segundoPasso;  // ms after the first
    } casos[] = {{"logo depois", 300}, {"um segundo depois", 1000}, {"dois segundos depois", 2000}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        aosNoLugar(600, "000-0");
        aosNoLugar(600 + c.segundoPasso, "000-000 = CNF\r\n001-000 = 9\r\n999-999 = 0\r\n");
        EXPECT_TRUE(AUTOMACAOCONFIRMOUTRANSACAO());
        EXPECT_TRUE(perguntas().empty());
        EXPECT_EQ(sts(), "000-000 = CNF\r\n001-000 = 9\r\n999-999 = 0");
        EXPECT_FALSE(existe(emReq("intpos.001")));
        roteiro.clear();
    }
}

// A file without 000-000 that stays as it is: the operator is asked, once the POS has had
// the time that the main loop gives such a file.
TEST_F(EsperaHostil, SemComandoParadoSoPerguntaDepoisDoTempoDoPos) {
    const auto inicio = agoraMs;
    aos(600, "001-000 = 5\r\n");
    responde(true);
    EXPECT_TRUE(AUTOMACAOCONFIRMOUTRANSACAO());
    const auto decorrido = agoraMs - inicio;
    EXPECT_GE(decorrido, 600 + pdv::kReleiturasSemComando * pdv::kIntervaloReleituraMs);
    EXPECT_LE(decorrido, 600 + (pdv::kReleiturasSemComando + 2) * pdv::kIntervaloReleituraMs);
    EXPECT_EQ(perguntas(),
              std::vector<std::string>{"Existe uma transação não confirmada pela automação! Confirmar transação?"});
    EXPECT_FALSE(existe(emReq("intpos.001")));
    EXPECT_EQ(ocorrencias(log(), emReq("intpos.001") + "\r\n001-000 = 5\r\n"), 1u);  // read six times
}

// What sits at REQ/intpos.001 during the wait instead of a request file.
struct CasoEntrada {
    const char* nome;
    std::function<void(const std::string& req, const std::string& segredo)> planta;
    const char* registro;
};

void PrintTo(const CasoEntrada& c, std::ostream* os) { *os << c.nome; }

class EntradaNaEspera : public EsperaHostil, public ::testing::WithParamInterface<CasoEntrada> {};

// Not read (a CNF outside the folder is no CNF), not a request without 000-000 either: no
// question, the entry removed, and the wait goes on to the POS's real NCN.
TEST_P(EntradaNaEspera, NaoELidaNemPerguntaEAEsperaSegue) {
    const auto& c = GetParam();
    const std::string nome = emReq("intpos.001");
    bool sumiu = false;
    aos(400, [&] { c.planta(nome, segredo()); });
    aos(2400, [&] { sumiu = !haAlgo(nome); });
    aos(2500, pedido("NCN", "4"));
    EXPECT_FALSE(AUTOMACAOCONFIRMOUTRANSACAO());
    EXPECT_TRUE(sumiu);
    EXPECT_TRUE(perguntas().empty());
    EXPECT_EQ(sts(), "000-000 = NCN\r\n001-000 = 4\r\n999-999 = 0");
    EXPECT_EQ(le(segredo()), kSegredo);
    const std::string l = log();
    EXPECT_EQ(ocorrencias(l, nome + "\r\n" + c.registro + "\r\n"), 1u) << l;
    EXPECT_EQ(ocorrencias(l, "SEGREDO"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
        Casos, EntradaNaEspera,
        ::testing::Values(
                CasoEntrada{"LinkParaUmCnfDeFora",
                            [](const std::string& n, const std::string& s) { fs::create_symlink(s, n); },
                            "ARQUIVO IGNORADO: LINK SIMBOLICO - REMOVIDO"},
                CasoEntrada{"LinkPendente",
                            [](const std::string& n, const std::string& s) { fs::create_symlink(s + ".nao", n); },
                            "ARQUIVO IGNORADO: LINK SIMBOLICO - REMOVIDO"},
                CasoEntrada{"Fifo", [](const std::string& n, const std::string&) { ::mkfifo(n.c_str(), 0600); },
                            "ARQUIVO IGNORADO: FIFO - REMOVIDO"},
                CasoEntrada{"PastaVazia", [](const std::string& n, const std::string&) { fs::create_directory(n); },
                            "ARQUIVO IGNORADO: PASTA - REMOVIDO"}),
        [](const auto& i) { return std::string(i.param.nome); });

// Another request that waits in the folder for the end of this one is read every round but
// logged once; an ATV that replaces it is answered, and the CNF ends the wait.
TEST_F(EsperaHostil, PedidoGrandeQueEsperaERegistradoUmaVez) {
    std::string crt = pedido("CRT", "8", {{"003-000", "500"}});
    while (crt.size() < 1024 * 1024) crt += "123-456 = enchimento de um pedido grande e estranho\r\n";
    aos(400, crt);
    aos(10400, pedido("ATV", "10"));
    std::string stsAtv;
    aos(11400, [&] { stsAtv = sts(); });
    aos(12000, pedido("CNF", "11"));
    EXPECT_TRUE(AUTOMACAOCONFIRMOUTRANSACAO());
    EXPECT_EQ(stsAtv, "000-000 = ATV\r\n001-000 = 10\r\n999-999 = 0");
    EXPECT_EQ(sts(), "000-000 = CNF\r\n001-000 = 11\r\n999-999 = 0");
    const std::string l = log();
    EXPECT_EQ(ocorrencias(l, "[ARQUIVO COM " + std::to_string(crt.size()) + " BYTES"), 1u);
    EXPECT_LT(l.size(), 2 * pdv::kRegistroMaximo);
    EXPECT_TRUE(perguntas().empty());
}

}  // namespace
}  // namespace kel::teste
