// The receipt reprint against the simulated Scope library: the POS-driven last and chosen
// receipt, the operator's choice, a wallet sale picked in the browse, the operator leaving,
// and the router's branches.
#include <gtest/gtest.h>

#include <deque>

#include "scope_session/AmbienteScope.h"
#include "src/dialogs/DialogosReimpressao.h"
#include "src/dialogs/VendasDia.h"
#include "src/scope/FluxoScope.h"
#include "src/scope/ReimpressaoScope.h"

namespace kel::teste {
namespace {

// The operator's answers to the reprint questions and the browse, in order.
struct RespostasReimpressao : DialogosReimpressao, BrowseVendas {
    std::deque<int> escolhas, vias;
    std::deque<ConsultaVendas> consultas;
    std::vector<std::string> vistos;
    int ultimaOuSelecionada() override {
        vistos.push_back("escolha");
        if (escolhas.empty()) return 0;
        const int n = escolhas.front();
        escolhas.pop_front();
        return n;
    }
    int via() override {
        vistos.push_back("via");
        if (vias.empty()) return -1;
        const int n = vias.front();
        vias.pop_front();
        return n;
    }
    void consultaRelatorio(const Data&) override { vistos.push_back("consulta relatorio"); }
    ConsultaVendas consulta(bool lTodas) override {
        vistos.push_back(lTodas ? "consulta todas" : "consulta carteiras");
        if (consultas.empty()) return {};
        ConsultaVendas c = consultas.front();
        consultas.pop_front();
        return c;
    }
};

LinhaVenda linha(const std::string& controle, const std::string& rede, const std::string& id) {
    LinhaVenda l = LINHAPADRAOVENDAS();
    l[venda_linha::Controle - 1] = Valor(PadR(controle, 20));
    l[venda_linha::Valor - 1] = Valor(12.5, 2);
    l[venda_linha::Rede - 1] = Valor(rede);
    l[venda_linha::NsuHost - 1] = Valor(PadR("777002", 15));
    l[venda_linha::IdCompra - 1] = Valor(id);
    return l;
}

class Reimpressao : public AmbienteScope {
protected:
    void SetUp() override {
        AmbienteScope::SetUp();
        configura("PRN", "TimeWaitAprovado", "0");
        respostas = std::make_shared<RespostasReimpressao>();
        voltas += trocaDialogosReimpressao(respostas);
        voltas += trocaBrowseVendas(respostas);
        voltas += troca(ganchosReimpressao(), GanchosReimpressao{});
        ganchosReimpressao().carteira = [this](RetornoTransacao& r, const std::string& rede, const std::string& id) {
            carteiras.push_back(rede + " " + id);
            retorno::setTexto(r, retorno::IdPix, id);
        };
    }
    void prepara(const std::string& texto) {
        cenario(texto);
        scope::reiniciaConexao();
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE()) << diario();
        limpaDiario();
        caixas->caixas.clear();
    }
    std::shared_ptr<RespostasReimpressao> respostas;
    std::vector<std::string> carteiras;
    RetornoTransacao r;
};

// The POS names the receipt or not: the flow offers the control number and answers the
// last-or-chosen question and the copy from what the POS sent.
TEST_F(Reimpressao, PeloPdvUltimaOuEscolhida) {
    struct Caso {
        const char* nome;
        std::string controle, fc1d;
        int via;
    } casos[] = {{"ultima, via do lojista", "", "1", 1}, {"escolhida, todas as vias", "000102", "0", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara("[operacao]\ninicio = ScopeReimpressaoOffLine\npasso = estado FC1D espera=" + c.fc1d +
                "\npasso = estado FC8F espera=" + std::to_string(c.via) + "\npasso = aprova\n");
        int nVia = c.via;
        EXPECT_TRUE(REIMPRESSAOCOMPROVANTE(r, nVia, true, c.controle, true)) << diario();
        EXPECT_TRUE(respostas->vistos.empty());
        EXPECT_TRUE(violacoes().empty()) << diario();
        EXPECT_EQ(eventos("# APROVADA").size(), 1u) << diario();
    }
}

// The operator picks the last one; the library asks for the copy and the operator names it.
TEST_F(Reimpressao, OperadorEscolheUltimaEAVia) {
    prepara("[operacao]\ninicio = ScopeReimpressaoOffLine\npasso = estado FC1D espera=1\n"
            "passo = estado FC8F espera=2\npasso = aprova\n");
    voltas += troca(ganchosFluxoScope(), GanchosFluxoScope{});
    ganchosFluxoScope().selecionaViaReimpressao = SCOPE_SELECIONAVIAREIMPRESSAO;
    respostas->escolhas = {1};
    respostas->vias = {2};
    int nVia = -1;
    EXPECT_TRUE(REIMPRESSAOCOMPROVANTE(r, nVia, false, "", true)) << diario();
    EXPECT_EQ(respostas->vistos, (std::vector<std::string>{"escolha", "via"}));
    EXPECT_EQ(nVia, 2);
    EXPECT_TRUE(violacoes().empty()) << diario();
}

// A wallet sale picked in the browse goes to its wallet; no Scope flow runs after the start.
TEST_F(Reimpressao, VendaDeCarteiraNaConsultaVaiParaACarteira) {
    prepara("[operacao]\ninicio = ScopeReimpressaoOffLine\npasso = aprova\n");
    respostas->escolhas = {2};
    respostas->consultas = {ConsultaVendas{1, linha("000103", "SHIPAY", "pedido-42"), Data{2024, 3, 6}}};
    int nVia = -1;
    EXPECT_TRUE(REIMPRESSAOCOMPROVANTE(r, nVia, false, "", true));
    EXPECT_EQ(carteiras, std::vector<std::string>{"SHIPAY pedido-42"});
    EXPECT_EQ(nVia, 3);
    EXPECT_EQ(eventos("# APROVADA").size(), 0u);
}

// Leaving the question or the browse obtains nothing; the wallet-only branch lists only
// wallet sales; an unknown network reaches no wallet.
TEST_F(Reimpressao, OperadorSaiOuCarteiraDesconhecida) {
    struct Caso {
        const char* nome;
        std::deque<int> escolhas;
        std::deque<ConsultaVendas> consultas;
        bool cartoes;
        std::vector<std::string> vistos;
    } casos[] = {
        {"sai da pergunta", {0}, {}, true, {"escolha"}},
        {"sai da consulta", {2}, {ConsultaVendas{2, {}, {}}}, true, {"escolha", "consulta todas"}},
        {"so carteiras, sai", {}, {}, false, {"consulta carteiras"}},
        {"so carteiras, rede estranha", {}, {ConsultaVendas{1, linha("1", "shipay", "x"), Data{2024, 3, 6}}}, false,
         {"consulta carteiras"}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara("[operacao]\ninicio = ScopeReimpressaoOffLine\npasso = aprova\n");
        respostas->vistos.clear();
        respostas->escolhas = c.escolhas;
        respostas->consultas = c.consultas;
        RetornoTransacao vazio;
        int nVia = -1;
        EXPECT_FALSE(REIMPRESSAOCOMPROVANTE(vazio, nVia, false, "", c.cartoes));
        EXPECT_EQ(respostas->vistos, c.vistos);
        EXPECT_EQ(nVia, -1);
        EXPECT_TRUE(carteiras.empty());
        scope::reiniciaConexao();
    }
}

// SiTef as the back-end: its hook gets the request as it came; none installed, nothing.
TEST_F(Reimpressao, SitefPeloGancho) {
    configura("CNXSRV", "StatusTef", std::to_string(STATUSTEF_SITEF()));
    ASSERT_TRUE(ISPARAMETRIZADOTEF_SITEF());
    int nVia = 1;
    EXPECT_FALSE(REIMPRESSAOCOMPROVANTE(r, nVia, true, "000102", true));
    std::string visto;
    ganchosReimpressao().sitef = [&](RetornoTransacao&, int& v, bool lPdv, const std::string& c) {
        visto = std::to_string(v) + (lPdv ? " pdv " : " operador ") + c;
        return true;
    };
    EXPECT_TRUE(REIMPRESSAOCOMPROVANTE(r, nVia, true, "000102", true));
    EXPECT_EQ(visto, "1 pdv 000102");
}

}  // namespace
}  // namespace kel::teste
