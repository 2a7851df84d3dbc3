// The request and response folders written by someone hostile: whatever sits at the
// request's name or at our temporary names, nothing outside the folders is read, written or
// logged, the loop goes on, and each file reaches the log once and bounded.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "PdvFixture.h"
#include "src/common/Log.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/LeituraPdv.h"

using namespace kel;
using kel::teste::PastaPdv;
namespace fs = std::filesystem;

namespace {

const std::string kSegredo = "000-000 = ATV\r\n001-000 = SEGREDO-DE-FORA\r\n999-999 = 0\r\n";

std::size_t ocorrencias(const std::string& texto, const std::string& trecho) {
    std::size_t n = 0;
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

bool haAlgo(const std::string& caminho) {
    struct stat st;
    return ::lstat(caminho.c_str(), &st) == 0;
}

class PastasHostis : public PastaPdv {
protected:
    void SetUp() override {
        PastaPdv::SetUp();
        configura("PRN", "GerarLog", "S");
        fs::create_directories(dir / "fora");
        teste::escreve(segredo(), kSegredo);
        ganchosPdv().timers = [this](bool em) { timers.push_back(em); };
        ganchosPdv().verificaDeNovo = [this](int) { ++releituras; };
        ganchosPdv().venda = [this](Requisicao& r) { vendas.push_back(r.get("001-000")); };
    }
    std::string segredo() const { return dir / "fora/segredo.txt"; }
    std::string log() const { return teste::le(NOMEARQUIVOLOG("Kelvoran")); }
    std::string sts() const { return teste::le(emResp("intpos.sts")); }
    // The loop still serves: an ATV after the hostile entry is answered.
    void atvAtendido(const std::string& id) {
        pede("000-000 = ATV\r\n001-000 = " + id + "\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
        EXPECT_EQ(sts(), "000-000 = ATV\r\n001-000 = " + id + "\r\n999-999 = 0");
    }
    std::vector<bool> timers;
    std::vector<std::string> vendas;
    int releituras = 0;
};

// What sits at REQ/intpos.001 instead of a request file.
struct CasoRequisicao {
    const char* nome;
    std::function<void(const std::string& req, const std::string& segredo)> planta;
    const char* registro;  // the one log record it gets
    bool fica;             // still at the name afterwards
};

void PrintTo(const CasoRequisicao& c, std::ostream* os) { *os << c.nome; }

class RequisicaoHostil : public PastasHostis, public ::testing::WithParamInterface<CasoRequisicao> {};

TEST_P(RequisicaoHostil, NaoELidaRegistraUmaVezERemoveQuandoPode) {
    const auto& c = GetParam();
    const std::string nome = emReq("intpos.001");
    c.planta(nome, segredo());
    for (int i = 0; i < 3; ++i) VERIFICASESOLICITOUTRANSACAO(0);

    EXPECT_FALSE(teste::existe(emResp("intpos.sts")));
    EXPECT_TRUE(vendas.empty());
    EXPECT_TRUE(timers.empty());
    EXPECT_EQ(releituras, 0);  // nothing to look at again
    EXPECT_EQ(haAlgo(nome), c.fica);
    EXPECT_EQ(teste::le(segredo()), kSegredo);
    const std::string l = log();
    EXPECT_EQ(ocorrencias(l, nome + "\r\n" + c.registro + "\r\n"), 1u) << l;
    EXPECT_EQ(ocorrencias(l, "SEGREDO"), 0u) << l;
    if (!c.fica) atvAtendido("77");
}

INSTANTIATE_TEST_SUITE_P(
        Casos, RequisicaoHostil,
        ::testing::Values(
                CasoRequisicao{"LinkParaUmPedidoDeFora",
                               [](const std::string& n, const std::string& s) { fs::create_symlink(s, n); },
                               "ARQUIVO IGNORADO: LINK SIMBOLICO - REMOVIDO", false},
                CasoRequisicao{"LinkRelativoParaAInstalacao",
                               [](const std::string& n, const std::string&) {
                                   fs::create_symlink("../instalacao.ini", n);
                               },
                               "ARQUIVO IGNORADO: LINK SIMBOLICO - REMOVIDO", false},
                CasoRequisicao{"LinkPendente",
                               [](const std::string& n, const std::string& s) { fs::create_symlink(s + ".nao", n); },
                               "ARQUIVO IGNORADO: LINK SIMBOLICO - REMOVIDO", false},
                CasoRequisicao{"LinkParaFifo",
                               [](const std::string& n, const std::string& s) {
                                   ASSERT_EQ(::mkfifo((s + ".fifo").c_str(), 0600), 0);
                                   fs::create_symlink(s + ".fifo", n);
                               },
                               "ARQUIVO IGNORADO: LINK SIMBOLICO - REMOVIDO", false},
                CasoRequisicao{"Fifo", [](const std::string& n, const std::string&) { ::mkfifo(n.c_str(), 0600); },
                               "ARQUIVO IGNORADO: FIFO - REMOVIDO", false},
                CasoRequisicao{"PastaVazia", [](const std::string& n, const std::string&) { fs::create_directory(n); },
                               "ARQUIVO IGNORADO: PASTA - REMOVIDO", false},
                CasoRequisicao{"PastaComUmPedidoDentro",
                               [](const std::string& n, const std::string&) {
                                   fs::create_directory(n);
                                   teste::escreve(n + "/intpos.001", "000-000 = CRT\r\n001-000 = SEGREDO\r\n");
                               },
                               "ARQUIVO IGNORADO: PASTA - NAO REMOVIDO: Directory not empty", true}),
        [](const auto& i) { return std::string(i.param.nome); });

// A request larger than the log keeps: read and served whole, logged once with its first
// 64 KiB and its size.
TEST_F(PastasHostis, RequisicaoGrandeServidaInteiraERegistradaUmaVezComLimite) {
    std::string req = "000-000 = CRT\r\n";
    while (req.size() < 3 * pdv::kRegistroMaximo) req += "123-456 = uma linha qualquer de enchimento\r\n";
    req += "001-000 = FIM\r\n";
    pede(req);
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_EQ(vendas, std::vector<std::string>{"FIM"});  // the last line was parsed
    const std::string l = log();
    EXPECT_EQ(ocorrencias(l, emReq("intpos.001")), 1u);
    EXPECT_NE(l.find(req.substr(0, pdv::kRegistroMaximo) + "\r\n[ARQUIVO COM " + std::to_string(req.size()) +
                     " BYTES: REGISTRADOS OS PRIMEIROS 65536]\r\n" + std::string(64, '=')),
              std::string::npos);
    EXPECT_EQ(l.find("001-000 = FIM"), std::string::npos);
    EXPECT_LT(l.size(), pdv::kRegistroMaximo + 1024);
}

// Far beyond any request (a sparse file costs no disk): not read, logged once, left for the
// POS's next request to replace.
TEST_F(PastasHostis, ArquivoDescomunalNaoELido) {
    const std::string nome = emReq("intpos.001");
    teste::escreve(nome, "000-000 = CRT\r\n");
    ASSERT_EQ(::truncate(nome.c_str(), static_cast<off_t>(pdv::kLeituraMaxima + 1)), 0);
    for (int i = 0; i < 3; ++i) VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_TRUE(vendas.empty());
    EXPECT_TRUE(teste::existe(nome));
    EXPECT_EQ(ocorrencias(log(), nome + "\r\nARQUIVO IGNORADO: " + std::to_string(pdv::kLeituraMaxima + 1) +
                                         " BYTES - NAO LIDO\r\n"),
              1u);
    atvAtendido("78");
}

// A request left in place is logged again once it changes, also when it is rewritten in
// place with the same size; and a consumed request that the next one happens to equal byte
// for byte is logged again.
TEST_F(PastasHostis, CadaVersaoRegistradaUmaVez) {
    const std::string nome = emReq("intpos.001");
    teste::escreve(nome, "001-000 = 1\r\n");
    VERIFICASESOLICITOUTRANSACAO(0);
    VERIFICASESOLICITOUTRANSACAO(0);
    teste::escreve(nome, "001-000 = 2\r\n");  // in place, same size
    VERIFICASESOLICITOUTRANSACAO(0);
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_EQ(ocorrencias(log(), nome + "\r\n001-000 = 1\r\n"), 1u);
    EXPECT_EQ(ocorrencias(log(), nome + "\r\n001-000 = 2\r\n"), 1u);
    for (int i = 0; i < 2; ++i) {
        pede("000-000 = ATV\r\n001-000 = 3\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
    }
    EXPECT_EQ(ocorrencias(log(), nome + "\r\n000-000 = ATV\r\n001-000 = 3\r\n"), 2u);
}

// Entered again during a request: a link at the request's name is not followed either, and
// the outer request goes on.
TEST_F(PastasHostis, ReentradaNaoSegueLink) {
    ganchosPdv().venda = [this](Requisicao& r) {
        vendas.push_back(r.get("001-000"));
        fs::create_symlink(segredo(), emReq("intpos.001"));
        VERIFICASESOLICITOUTRANSACAO(0);
        EXPECT_FALSE(haAlgo(emReq("intpos.001")));
        EXPECT_FALSE(teste::existe(emResp("intpos.sts")));
    };
    pede("000-000 = CRT\r\n001-000 = V1\r\n");
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_EQ(vendas, std::vector<std::string>{"V1"});
    EXPECT_EQ(ocorrencias(log(), "SEGREDO"), 0u);
    atvAtendido("79");
}

// What sits at one of our temporary names, or at the target, before we write.
enum class Ocupante { LinkParaFora, LinkPendenteParaFora, Fifo, LinkNoAlvo };

struct CasoEscrita {
    const char* nome;
    const char* temporario;
    const char* alvo;
    Ocupante ocupante;
};

void PrintTo(const CasoEscrita& c, std::ostream* os) { *os << c.nome; }

class EscritaHostil : public PastasHostis, public ::testing::WithParamInterface<CasoEscrita> {
protected:
    // Writes the file whose temporary name the case is about; its expected text.
    std::string escreve(const std::string& temporario) {
        if (temporario == "Ativo.tmp") {
            GERAARQUIVOATIVO001();
            return "000-000 = TEF\r\n016-000 = 0703090504\r\n999-999 = 0\r\n";
        }
        if (temporario == "atu.tmp") {
            teste::escreve(emReq("atu.now"), "");
            EXPECT_TRUE(ATUALIZARSISTEMA());
            return "";
        }
        Requisicao r;
        r.set("000-000", "ATV");
        r.set("001-000", "9");
        RESPONDERECEBEUSOLICITACAO(r);
        return "000-000 = ATV\r\n001-000 = 9\r\n999-999 = 0";
    }
};

TEST_P(EscritaHostil, NadaEscritoForaNemSeguido) {
    const auto& c = GetParam();
    const std::string tmp = emResp(c.temporario), alvo = emResp(c.alvo), pendente = dir / "fora/criado.txt";
    switch (c.ocupante) {
    case Ocupante::LinkParaFora: fs::create_symlink(segredo(), tmp); break;
    case Ocupante::LinkPendenteParaFora: fs::create_symlink(pendente, tmp); break;
    case Ocupante::Fifo: ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0); break;
    case Ocupante::LinkNoAlvo: fs::create_symlink(segredo(), alvo); break;
    }
    const std::string esperado = escreve(c.temporario);
    EXPECT_EQ(teste::le(segredo()), kSegredo);
    EXPECT_FALSE(haAlgo(pendente));
    EXPECT_FALSE(haAlgo(tmp));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(alvo)));
    EXPECT_EQ(teste::le(alvo), esperado);
    const std::string l = log();
    EXPECT_NE(l.find(alvo + "\r\n" + esperado + "\r\n" + std::string(64, '=')), std::string::npos) << l;
    EXPECT_EQ(ocorrencias(l, "SEGREDO"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
        Casos, EscritaHostil,
        ::testing::Values(CasoEscrita{"StatusLinkParaFora", "intpos.tmp", "intpos.sts", Ocupante::LinkParaFora},
                          CasoEscrita{"StatusLinkPendente", "intpos.tmp", "intpos.sts", Ocupante::LinkPendenteParaFora},
                          CasoEscrita{"StatusFifo", "intpos.tmp", "intpos.sts", Ocupante::Fifo},
                          CasoEscrita{"StatusLinkNoAlvo", "intpos.tmp", "intpos.sts", Ocupante::LinkNoAlvo},
                          CasoEscrita{"AtivoLinkParaFora", "Ativo.tmp", "Ativo.001", Ocupante::LinkParaFora},
                          CasoEscrita{"AtivoLinkPendente", "Ativo.tmp", "Ativo.001", Ocupante::LinkPendenteParaFora},
                          CasoEscrita{"AtivoFifo", "Ativo.tmp", "Ativo.001", Ocupante::Fifo},
                          CasoEscrita{"AtivoLinkNoAlvo", "Ativo.tmp", "Ativo.001", Ocupante::LinkNoAlvo},
                          CasoEscrita{"AtuLinkParaFora", "atu.tmp", "atu.ok", Ocupante::LinkParaFora},
                          CasoEscrita{"AtuLinkPendente", "atu.tmp", "atu.ok", Ocupante::LinkPendenteParaFora},
                          CasoEscrita{"AtuFifo", "atu.tmp", "atu.ok", Ocupante::Fifo},
                          CasoEscrita{"AtuLinkNoAlvo", "atu.tmp", "atu.ok", Ocupante::LinkNoAlvo}),
        [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
