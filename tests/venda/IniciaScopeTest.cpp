// The Scope sale starters and the bill payment against the simulated library: what each
// starts, the flow's answers it sets up, a failed start, a session that will not open, the
// run again after a failure, the wallet's second starter and the brand choice.
#include <gtest/gtest.h>

#include "scope_session/AmbienteScope.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/IniciaScope.h"

namespace kel::teste {
namespace {

using Passo = PassoOperador::Tipo;

// Each test scripts the simulated library with prepara, runs a starter, then reads the library's
// journal, the message boxes and the scripted operator to see what happened.
class Iniciadores : public AmbienteScope {
protected:
    void SetUp() override {
        AmbienteScope::SetUp();
        // Every test begins with default hooks, so a brand table set by one test does not reach
        // the next.
        voltas += troca(ganchosIniciaScope(), GanchosIniciaScope{});
        configura("PRN", "TimeWaitAprovado", "0");
    }
    // A new scenario is a new library process: the back-end starts again on it.
    void prepara(const std::string& texto) {
        // The order matters: the scenario must be in place before the connection is reset and
        // opened again, or the back-end would start on the previous one.
        cenario(texto);
        scope::reiniciaConexao();
        // A failed ASSERT leaves only prepara, not the test that called it; the journal and the
        // first box are printed to explain later failures.
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE()) << diario() << (caixas->caixas.empty() ? "" : caixas->caixas[0].texto);
        // The start-up's own calls and boxes are dropped here, so the counts in a test cover only
        // what its starter did.
        limpaDiario();
        caixas->caixas.clear();
    }
    void TearDown() override {
        // Closes with 0, the undoing action, before the base class takes its environment down;
        // this also covers a test that an ASSERT ended early with its session open.
        FECHASESSAOTEF(0);
        AmbienteScope::TearDown();
    }
    // Counts the journal's calls to one function. The space added to the name makes it match
    // whole, so ScopeCarteiraVirtual would not count a call to ScopeCarteiraVirtualEx.
    int contaChamadas(const std::string& inicio) {
        int n = 0;
        for (const auto& c : chamadas())
            if (c.rfind(inicio + " ", 0) == 0) ++n;
        return n;
    }
    // The loops hand this same object to every pass without clearing it here.
    RetornoTransacao r;
};

// The scenario's espera is the answer the library must get in that state: aVista 1 must reach FC09
// as 1, and 0 as 0. A different answer would show up in violacoes.
TEST_F(Iniciadores, DebitoComTituloPadraoRespondeAVistaECartaoD) {
    for (int aVista : {1, 0}) {
        SCOPED_TRACE(aVista);
        prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\nvalor = 1234\npasso = ocupado 2\n"
                "passo = estado FC09 espera=" + std::to_string(aVista) + "\npasso = estado FC46\npasso = aprova\n");
        EXPECT_TRUE(PROCESSACARTAODEDEBITOSCOPE("1234", "R$ 12,34", r, aVista, ""));
        EXPECT_EQ(retorno::texto(r, retorno::TipoCartao), "D");
        EXPECT_EQ(contaChamadas("ScopeAbreSessaoTEF"), 1);
        EXPECT_EQ(eventos("# APROVADA").size(), 1u);
        EXPECT_TRUE(violacoes().empty()) << diario();
        EXPECT_TRUE(caixas->caixas.empty());
        // Closing with 1 confirms the sale and leaves no session open for the next pass, which
        // must count exactly one opening of its own.
        FECHASESSAOTEF(1);
    }
}

// The title names the transaction screen; MAXIFROTA runs in the taller one.
TEST_F(Iniciadores, TituloDoDebitoNoDialogo) {
    struct Caso {
        const char* titulo;
        const char* legenda;
        bool duasLinhas;
    } casos[] = {{"", "Zurivudovud EDO -- CARTAO DEBITO", false},
                 {"MAXIFROTA", "Zurivudovud EDO -- MAXIFROTA", true},
                 {"VALECARD", "Zurivudovud EDO -- VALECARD", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.legenda);
        prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\npasso = estado FC99 linha1=\"PLACA\"\n"
                "passo = estado FC46\npasso = aprova\n");
        // The operator types the plate when asked; the journal check below proves that the text
        // reached the library as the answer to FC99.
        operador->digitaQuando("", "ABC1234");
        EXPECT_TRUE(PROCESSACARTAODEDEBITOSCOPE("1000", "R$ 10,00", r, 1, c.titulo));
        operador->confere();
        EXPECT_EQ(operador->ultimaAbertura().cLegenda, c.legenda);
        EXPECT_EQ(operador->ultimaAbertura().lLinhaDupla, c.duasLinhas);
        EXPECT_EQ(conta("ScopeResumeParam(0xFC99, \"ABC1234\""), 1);
        FECHASESSAOTEF(1);
    }
}

TEST_F(Iniciadores, CreditoParceladoRespondeTipoEParcelas) {
    struct Caso {
        int tipo;
        // The answer due in state FC0A depends on the type: 11 must send 2 and 12 must send 1. The
        // installments, 4 in both cases, go to FC0E.
        const char* fc0a;
    } casos[] = {{11, "2"}, {12, "1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        prepara(std::string("[operacao]\ninicio = ScopeCompraCartaoCredito\nvalor = 5000\n") +
                "passo = estado FC09 espera=0\npasso = estado FC0A espera=" + c.fc0a +
                "\npasso = estado FC0E espera=4\npasso = estado FC46\npasso = aprova\n");
        // The starter gets a variable of its own rather than the table's constant, and the check
        // after the call shows that a type already chosen comes back unchanged.
        int tipo = c.tipo;
        EXPECT_TRUE(PROCESSACARTAODECREDITOSCOPE("5000", "R$ 50,00", r, 0, tipo, 4, true));
        EXPECT_EQ(tipo, c.tipo);
        EXPECT_EQ(retorno::texto(r, retorno::TipoCartao), "C");
        EXPECT_EQ(retorno::texto(r, retorno::Parcelas), "4");
        EXPECT_TRUE(violacoes().empty()) << diario();
        FECHASESSAOTEF(1);
    }
}

TEST_F(Iniciadores, SessaoQueNaoAbreNaoIniciaNada) {
    prepara("[sessao]\nabrir = FF28\n");
    EXPECT_FALSE(PROCESSACARTAODEDEBITOSCOPE("1000", "R$ 10,00", r));
    // A false result alone could also mean a sale that failed; the zero count shows that the start
    // function was not reached.
    EXPECT_EQ(contaChamadas("ScopeCompraCartaoDebito"), 0);
    EXPECT_EQ(caixas->caixas.size(), 1u);  // the session's own alert
}

// A start code other than 0 is shown, and the flow runs all the same; its result and the
// operator's answer decide. "Sim" undoes the session and runs the whole starter again.
TEST_F(Iniciadores, FalhaNoInicioEDepoisTentarNovamente) {
    // The operations are used in order, one per start: the first fails with FF01 and the second,
    // met only after the retry, is approved.
    prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\ncodigoInicio = FF01\n"
            "[operacao]\ninicio = ScopeCompraCartaoDebito\npasso = estado FC46\npasso = aprova\n");
    operador->responde(Passo::MENSAGEMTENTARNOVAMENTE, "", 1);
    EXPECT_TRUE(PROCESSACARTAODEDEBITOSCOPE("1000", "R$ 10,00", r));
    operador->confere();
    // Stops the test before the first box is indexed if there is none.
    ASSERT_GE(caixas->caixas.size(), 1u);
    EXPECT_NE(caixas->caixas[0].titulo.find("Erro do Scope"), std::string::npos);
    // Two openings show that the retry went through the whole starter again, not just the
    // library's start call.
    EXPECT_EQ(contaChamadas("ScopeAbreSessaoTEF"), 2);
    EXPECT_EQ(contaChamadas("ScopeCompraCartaoDebito"), 2);
    EXPECT_EQ(eventos("# APROVADA").size(), 1u);
}

TEST_F(Iniciadores, NaoAoTentarNovamenteEncerraComFalso) {
    // The flow itself fails here, with FFFF after a normal start. Answer 0 is the operator's no,
    // so the single start must stay single.
    prepara("[operacao]\ninicio = ScopeCompraCartaoCredito\npasso = ocupado 1\npasso = fim FFFF\n");
    operador->responde(Passo::MENSAGEMTENTARNOVAMENTE, "", 0);
    int tipo = 0;
    EXPECT_FALSE(PROCESSACARTAODECREDITOSCOPE("1000", "R$ 10,00", r, 1, tipo, 0, false));
    operador->confere();
    EXPECT_EQ(contaChamadas("ScopeCompraCartaoCredito"), 1);
}

TEST_F(Iniciadores, CarteiraComSegundoIniciadorSemAlertaEConselho) {
    ATUALIZASCOPEINI("0001", "001", "127.0.0.1", "2046", "127.0.0.1", "2046", 60, true, false, true, "C:\\", "", 0);
    // FF22 from the first starter leads to the second one without a box or a question, unlike the
    // FF01 of the debit test. FC34 must then be answered with the amount in cents, 2500.
    prepara("[operacao]\ninicio = ScopeCarteiraVirtualEx\ncodigoInicio = FF22\n"
            "[operacao]\ninicio = ScopeCompraCartaoVirtual\npasso = estado FC34 espera=2500\n"
            "passo = estado FC46\npasso = aprova\n");
    // With debit at 0 and Pix at a fixed 1.00, debit is the cheaper way to pay R$ 25,00, so the
    // advice must name it.
    configura("PRN", "TaxasMenorCusto", "S");
    configura("PRN", "TaxaDebito", "0");
    configura("PRN", "TipoPix", "Valor fixo");
    configura("PRN", "TaxaPix", "1.00");
    EXPECT_TRUE(PROCESSACARTEIRASDIGITAIS("2500", "R$ 25,00", r));
    EXPECT_EQ(contaChamadas("ScopeCarteiraVirtualEx"), 1);
    EXPECT_EQ(contaChamadas("ScopeCompraCartaoVirtual"), 1);
    ASSERT_EQ(caixas->caixas.size(), 1u) << "no error alert, only the advice";
    EXPECT_NE(caixas->caixas[0].texto.find("DÉBITO À VISTA"), std::string::npos);
    EXPECT_TRUE(violacoes().empty()) << diario();
}

TEST_F(Iniciadores, BandeirasDaConfiguracaoNaTabela) {
    ganchosIniciaScope().tabelaBandeiras = [] {
        return std::vector<Bandeira>{{0, "SCOPE"}, {1, "Visa"}, {2, "Mastercard"}, {3, "Amex"}};
    };
    // The setting is read in groups of three digits: 001, 002 and 999. Code 999 is not in the
    // table and is dropped, and Amex is left out because 003 is not listed.
    configura("PRN", "Bandeiras", "001002999");
    EXPECT_EQ(OBTEMBANDEIRAS(), (std::vector<Bandeira>{{1, "Visa"}, {2, "Mastercard"}}));
    // An empty setting gives an empty list although the table still holds four brands.
    configura("PRN", "Bandeiras", "");
    EXPECT_TRUE(OBTEMBANDEIRAS().empty());
}

TEST_F(Iniciadores, PagamentoDeContaSemBandeirasComecaComZero) {
    prepara("[operacao]\ninicio = ScopePagamento\npasso = estado FC46\npasso = aprova\n");
    EXPECT_TRUE(PAGAMENTOCONTASCOPE(r));
    bool achou = false;
    for (const auto& l : linhas()) achou = achou || l.rfind("ScopePagamento(0, 0)", 0) == 0;
    EXPECT_TRUE(achou) << diario();
}

TEST_F(Iniciadores, PagamentoDeContaComEscolhaDeBandeira) {
    ganchosIniciaScope().tabelaBandeiras = [] {
        return std::vector<Bandeira>{{1, "Visa"}, {2, "Mastercard"}, {3, "Amex"}};
    };
    // Only Visa and Amex are offered, so row 2 is Amex and the payment must start with its code 3,
    // not with the row number. Row 3 does not exist and falls back to 0, as the bar code button
    // does.
    configura("PRN", "Bandeiras", "001003");
    struct Caso {
        const char* nome;
        BotaoBandeira botao;
        int linha;
        bool paga;
        // The start of the journal line that the payment must leave exactly once; null when
        // leaving the screen starts no payment.
        const char* chamada;
    } casos[] = {
        {"segunda linha", BotaoBandeira::Seleciona, 2, true, "ScopePagamento(0, 3)"},
        {"linha que não existe", BotaoBandeira::Seleciona, 3, true, "ScopePagamento(0, 0)"},
        {"codigo de barras", BotaoBandeira::CodigoBarras, 0, true, "ScopePagamento(0, 0)"},
        {"sair", BotaoBandeira::Sair, 0, false, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara("[operacao]\ninicio = ScopePagamento\npasso = estado FC46\npasso = aprova\n");
        // What the operator saw accumulates over the cases, so the screen is checked by growth:
        // exactly one more brand choice than before.
        const auto antes = operador->vistos("SELECIONOUBANDEIRA|").size();
        operador->escolheBandeira(c.botao, c.linha);
        EXPECT_EQ(PAGAMENTOCONTASCOPE(r), c.paga);
        operador->confere();
        const auto vistos = operador->vistos("SELECIONOUBANDEIRA|");
        ASSERT_EQ(vistos.size(), antes + 1);
        EXPECT_EQ(vistos.back(), "SELECIONOUBANDEIRA|1 Visa;3 Amex");
        int chamadas = 0;
        for (const auto& l : linhas())
            if (c.chamada && l.rfind(c.chamada, 0) == 0) ++chamadas;
        EXPECT_EQ(chamadas, c.paga ? 1 : 0) << diario();
        // A paid bill is confirmed with 1; after leaving the screen the close is the undoing 0.
        FECHASESSAOTEF(c.paga ? 1 : 0);
    }
}

}  // namespace
}  // namespace kel::teste
