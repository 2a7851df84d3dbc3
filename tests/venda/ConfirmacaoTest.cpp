// The wait for the POS's CNF/NCN and the finishing of a sale, single and multi-payment,
// driven through real request files with a clock that only the wait's sleeps move.
#include <gtest/gtest.h>

#include <filesystem>

#include "Venda.h"
#include "src/common/Log.h"
#include "support/PastaImutavel.h"

namespace kel::teste {
namespace {

class Confirmacao : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        ganchosVenda().debitoScope = [this](const std::string&, const std::string&, RetornoTransacao& r, int,
                                            const std::string&) {
            r = registro("ctl" + std::to_string(++vendas));
            return aprova;
        };
    }
    // A debit sale with the given 900-000 mark ("" none).
    void venda(const std::string& id, const std::string& marca = "") {
        std::vector<std::pair<std::string, std::string>> c = {{"003-000", "1000"}, {"011-000", "20"}};
        if (!marca.empty()) c.push_back({"900-000", marca});
        configura("PRN", "TipoVendaAutomacao", "S");
        atende(pedido("CRT", id, c));
    }
    int vendas = 0;
    bool aprova = true;
};

TEST_F(Confirmacao, CnfENcnDecidemEORespondemComStatus) {
    for (const char* cmd : {"CNF", "NCN"}) {
        SCOPED_TRACE(cmd);
        const auto inicio = agoraMs;
        aos(1000, pedido(cmd, "42"));
        EXPECT_EQ(AUTOMACAOCONFIRMOUTRANSACAO(), std::string(cmd) == "CNF");
        EXPECT_EQ(sts(), std::string("000-000 = ") + cmd + "\r\n001-000 = 42\r\n999-999 = 0");
        EXPECT_FALSE(existe(emReq("intpos.001")));
        EXPECT_LT(agoraMs - inicio, 2000);
        EXPECT_TRUE(perguntas().empty());
        EXPECT_TRUE(esperas.empty()) << "the wait for the POS serves no window messages";
    }
}

TEST_F(Confirmacao, AtvDuranteAEsperaEAtendidoEOutroPedidoFica) {
    std::string stsAtv;
    bool crtFicou = false;
    aos(400, pedido("ATV", "7"));
    aos(2000, [&] { stsAtv = sts(); });
    aos(2100, pedido("CRT", "8", {{"003-000", "500"}}));
    aos(5000, [&] {
        crtFicou = existe(emReq("intpos.001")) && le(emReq("intpos.001")).find("CRT") != std::string::npos;
        pede(pedido("CNF", "9"));
    });
    EXPECT_TRUE(AUTOMACAOCONFIRMOUTRANSACAO());
    EXPECT_EQ(stsAtv, "000-000 = ATV\r\n001-000 = 7\r\n999-999 = 0");
    EXPECT_TRUE(crtFicou);
    EXPECT_EQ(sts(), "000-000 = CNF\r\n001-000 = 9\r\n999-999 = 0");
}

TEST_F(Confirmacao, PedidoSemComandoApagaEPerguntaAoOperador) {
    configura("PRN", "GerarLog", "S");
    for (bool sim : {true, false}) {
        SCOPED_TRACE(sim);
        alertas->caixas.clear();
        responde(sim);
        aos(600, "001-000 = 5\r\n999-999 = 0\r\n");
        EXPECT_EQ(AUTOMACAOCONFIRMOUTRANSACAO(), sim);
        EXPECT_FALSE(existe(emReq("intpos.001")));
        EXPECT_EQ(perguntas(),
                  std::vector<std::string>{"Existe uma transação não confirmada pela automação! Confirmar transação?"});
    }
    const std::string log = le(NOMEARQUIVOLOG("Kelvoran"));
    EXPECT_NE(log.find("TRANSACAO NAO CONFIRMADA - Arquivo REQ\\intpos.001 sem o campo 000-000\r\n"
                       "Resposta do usuario: SIM\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("Resposta do usuario: NAO\r\n"), std::string::npos);
}

// [PRN] TimeWaitImpressao bounds the wait; without it the wait is still bounded.
TEST_F(Confirmacao, SemRespostaOOperadorDecideNoLimite) {
    struct Caso {
        const char* limite;
        std::int64_t ms;
    } casos[] = {{"30", 30000}, {"", 600000}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.limite);
        if (*c.limite) configura("PRN", "TimeWaitImpressao", c.limite);
        alertas->caixas.clear();
        responde(false);
        const auto inicio = agoraMs;
        EXPECT_FALSE(AUTOMACAOCONFIRMOUTRANSACAO());
        EXPECT_GT(agoraMs - inicio, c.ms);
        EXPECT_LE(agoraMs - inicio, c.ms + 200);
        EXPECT_EQ(perguntas(), std::vector<std::string>{
                                 "Existe uma transação ainda não confirmada pela automação! Confirmar transação?"});
        config::grava("PRN", "TimeWaitImpressao", "");
    }
}

TEST_F(Confirmacao, VendaSimplesEsperaOCnfEConfirmaUmaVez) {
    struct Caso {
        const char* decisao;
        int fecha;
        const char* status;
    } casos[] = {{"CNF", 1, " "}, {"NCN", 0, "D"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.decisao);
        fechamentos.clear();
        aos(1500, pedido(c.decisao, "2"));
        venda("1");
        EXPECT_EQ(resposta().get("009-000"), "0");
        EXPECT_EQ(resposta().get("001-000"), "1");
        EXPECT_EQ(fechamentos, std::vector<int>{c.fecha});
        EXPECT_EQ(linhas().back()["STATUS"], c.status);
        EXPECT_FALSE(SESSAOMULTITEFEMANDAMENTO());
    }
    EXPECT_EQ(status(), " D");
}

TEST_F(Confirmacao, EnviarCampo729ConfirmaSemEsperarEOCnfDepoisSoTemStatus) {
    configura("PRN", "EnviarCampo729", "S");
    venda("1");
    EXPECT_EQ(fechamentos, std::vector<int>{1});
    EXPECT_EQ(status(), " ");
    EXPECT_EQ(resposta().get("729-000"), "1");
    atende(pedido("CNF", "2"));
    EXPECT_EQ(sts(), "000-000 = CNF\r\n001-000 = 2\r\n999-999 = 0");
    EXPECT_EQ(fechamentos, std::vector<int>{1});
}

TEST_F(Confirmacao, DoisPagamentosEDepoisCnfConfirmamJuntos) {
    for (const char* marca : {"1", "@"}) {
        SCOPED_TRACE(marca);
        fechamentos.clear();
        venda("1", marca);
        venda("2", marca);
        EXPECT_TRUE(SESSAOMULTITEFEMANDAMENTO());
        EXPECT_TRUE(fechamentos.empty());
        EXPECT_EQ(status().substr(status().size() - 2), "PP");
        atende(pedido("CNF", "3"));
        EXPECT_EQ(sts(), "000-000 = CNF\r\n001-000 = 3\r\n999-999 = 0");
        EXPECT_FALSE(SESSAOMULTITEFEMANDAMENTO());
        EXPECT_EQ(fechamentos, std::vector<int>{1});
        EXPECT_EQ(status().substr(status().size() - 2), "  ");
    }
}

// The NCN read during the third payment's wait closes the session; the back-end is undone
// once, not again by the sale's own finishing.
TEST_F(Confirmacao, TerceiroSemMarcaENcnNaEsperaDesfazemTodos) {
    venda("1", "1");
    venda("2", "1");
    aos(1000, pedido("NCN", "4"));
    venda("3");
    EXPECT_EQ(fechamentos, std::vector<int>{0});
    EXPECT_EQ(status(), "DDD");
    EXPECT_FALSE(SESSAOMULTITEFEMANDAMENTO());
}

TEST_F(Confirmacao, TerceiroSemMarcaConfirmadoPeloOperadorNoLimite) {
    configura("PRN", "TimeWaitImpressao", "5");
    venda("1", "1");
    responde(true);
    venda("2");
    EXPECT_EQ(perguntas().size(), 1u);
    EXPECT_EQ(fechamentos, std::vector<int>{1});
    EXPECT_EQ(status(), "  ");
    EXPECT_FALSE(SESSAOMULTITEFEMANDAMENTO());
}

TEST_F(Confirmacao, FalhaDentroDaSessaoNaoDesfazNadaEFalhaForaDesfaz) {
    venda("1", "1");
    aprova = false;
    venda("2", "1");
    EXPECT_EQ(resposta().get("009-000"), "77");
    EXPECT_TRUE(fechamentos.empty());
    EXPECT_TRUE(SESSAOMULTITEFEMANDAMENTO());
    aprova = true;
    atende(pedido("NCN", "3"));
    EXPECT_EQ(fechamentos, std::vector<int>{0});
    EXPECT_EQ(status(), "D");
    aprova = false;
    venda("4");
    EXPECT_EQ(fechamentos, (std::vector<int>{0, 0}));
    EXPECT_EQ(status(), "D");
}

// The sale's row is in the table before the back-end decides: pending while the POS is
// waited for and when the back-end confirms, already undone when the back-end undoes. A
// crash at any moment leaves a row that the back-end's report at the next start settles.
TEST_F(Confirmacao, LinhaExisteAntesDaDecisaoDoBackEnd) {
    std::vector<std::string> noFechamento;
    ganchosVenda().fechaSessaoTef = [&](int acao) {
        fechamentos.push_back(acao);
        noFechamento.push_back(status());
    };
    struct Caso {
        const char* nome;
        std::vector<std::string> marcas;  // the payments' 900-000 ("" none: its CNF is waited for)
        const char* decisao;              // "CNF" or "NCN": in the wait, or as a request of its own
        const char* naEspera;             // the rows while the POS is waited for
        const char* noFechamento;
        const char* depois;
    } casos[] = {
        {"simples CNF", {""}, "CNF", "P", "P", " "},
        {"simples NCN", {""}, "NCN", "P", "D", "D"},
        {"dois e CNF", {"1", "1"}, "CNF", "", "PP", "  "},
        {"dois e NCN", {"1", "1"}, "NCN", "", "DD", "DD"},
        {"dois e o terceiro confirmado", {"1", "1", ""}, "CNF", "PPP", "PPP", "   "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dbf::areas().fechaTodas();
        std::filesystem::remove("control.dbf");
        std::filesystem::remove("icontrol.cdx");
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
        fechamentos.clear();
        noFechamento.clear();
        std::string naEspera;
        for (std::size_t i = 0; i < c.marcas.size(); ++i) {
            if (c.marcas[i].empty()) {
                aos(500, [&] { naEspera = status(); });
                aos(1000, pedido(c.decisao, "9"));
            }
            venda(std::to_string(i + 1), c.marcas[i]);
        }
        if (!c.marcas.back().empty()) atende(pedido(c.decisao, "9"));
        EXPECT_EQ(naEspera, c.naEspera);
        EXPECT_EQ(noFechamento, std::vector<std::string>{c.noFechamento});
        EXPECT_EQ(fechamentos.size(), 1u);
        EXPECT_EQ(status(), c.depois);
        EXPECT_FALSE(SESSAOMULTITEFEMANDAMENTO());
    }
}

// The operator's answer at the limit finishes the sale like the POS's would.
TEST_F(Confirmacao, DecisaoDoOperadorNoLimiteTambemComALinhaAntes) {
    std::string noFechamento;
    ganchosVenda().fechaSessaoTef = [&](int acao) {
        fechamentos.push_back(acao);
        noFechamento = status();
    };
    configura("PRN", "TimeWaitImpressao", "5");
    responde(false);
    venda("1");
    EXPECT_EQ(fechamentos, std::vector<int>{0});
    EXPECT_EQ(noFechamento, "D");
    EXPECT_EQ(status(), "D");
}

// A CNF or NCN whose status file cannot be written does not close the session: the POS
// never learnt it arrived.
TEST_F(Confirmacao, CnfSemArquivoDeStatusNaoFechaASessao) {
    configura("PRN", "GerarLog", "S");
    venda("1", "1");
    {
        PastaImutavel trava(resp());
        if (!trava.ativa()) GTEST_SKIP() << "no way to make the folder read-only here";
        atende(pedido("CNF", "2"));
    }
    EXPECT_FALSE(existe(emReq("intpos.001")));
    EXPECT_TRUE(SESSAOMULTITEFEMANDAMENTO());
    EXPECT_TRUE(fechamentos.empty());
    EXPECT_EQ(status(), "P");
    EXPECT_NE(le(NOMEARQUIVOLOG("Kelvoran")).find("ARQUIVO DE STATUS NAO GRAVADO - REQUISICAO NAO ATENDIDA\r\n"
                                                  "Comando: CNF\r\nIdentificação: 2\r\n"),
              std::string::npos);
    // the POS sends it again once the folder takes it
    atende(pedido("CNF", "3"));
    EXPECT_EQ(fechamentos, std::vector<int>{1});
    EXPECT_EQ(status(), " ");
}

// Rows an earlier run left "P" (its session died with it) are not swept into this one's
// outcome.
TEST_F(Confirmacao, PendentesDeOutraExecucaoFicamDeFora) {
    linhaAntiga("velha1", "P");
    venda("1", "1");
    atende(pedido("CNF", "2"));
    EXPECT_EQ(status(), "P ");
}

}  // namespace
}  // namespace kel::teste
