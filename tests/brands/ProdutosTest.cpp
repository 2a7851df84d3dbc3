// The ValeCard product selection without Qt: the product-list text, the marked products
// joined to the selected ones, the checks before confirming, the stop box of a card
// without products, the recorded operator's selection, and the list reaching the simulated
// Scope library through the flow's hook.
#include <gtest/gtest.h>

#include "scope_flow/AmbienteFluxo.h"
#include "src/dialogs/Bandeiras.h"
#include "src/dialogs/Produtos.h"

namespace kel::teste {
namespace {

const ProdutoSelecionado kGasolina{5, "GASOLINA ADITIVA", 100, 10000}, kArla{62, "ARLA-32         ", 200, 5000};

TEST(ListaDeProdutos, Formato) {
    const struct {
        const char* nome;
        ProdutosSelecionados produtos;
        std::string texto;
    } casos[] = {
        {"dois, em ordem de código", {kArla, kGasolina},
         "LP01002" "05" "000000000100" "000000010000" "62" "000000000200" "000000005000"},
        {"um", {{1, "ETANOL ADITIVADO", 150, 1}}, "LP01001" "01" "000000000150" "000000000001"},
        {"os maiores valores", {{92, "GAS GLP", 99999999, 99999999999}},
         "LP01001" "92" "000099999999" "099999999999"},
        {"nenhum", {}, "LP01000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(produtos::lista(c.produtos), c.texto);
    }
    EXPECT_EQ(produtos::lista({kGasolina, kArla}).size(), 7u + 2 * 26u);
}

// Marks on the first page -> the selected list on the second, typed values kept.
TEST(ListaDeProdutos, MarcadosJuntamSeAosSelecionados) {
    auto tabela = [](const std::vector<std::pair<int, bool>>& linhas) {
        Lista t;
        for (const auto& [codigo, marcado] : linhas) {
            for (const Valor& p : LISTAPRODUTOSVALECARD())
                if (p.lista()[1].numero() == codigo) {
                    Lista l = p.lista();
                    l[0] = Valor(marcado ? "*" : " ");
                    t.emplace_back(l);
                }
        }
        return t;
    };
    ProdutosSelecionados sel;
    // 62 marked before 5: the list comes in code order, quantity 1 and no value
    produtos::juntaMarcados(tabela({{5, true}, {62, true}, {81, false}}), sel);
    EXPECT_EQ(sel, (ProdutosSelecionados{{5, "GASOLINA ADITIVA", 100, 0}, {62, "ARLA-32         ", 100, 0}}));
    sel[0].nValor = 12345;
    sel[1].nQuantidade = 300;
    // 5 unmarked: it goes; 62 still marked keeps what was typed; 81 joins
    produtos::juntaMarcados(tabela({{5, false}, {62, true}, {81, true}}), sel);
    EXPECT_EQ(sel, (ProdutosSelecionados{{62, "ARLA-32         ", 300, 0}, {81, "PECAS           ", 100, 0}}));
    produtos::juntaMarcados(tabela({{62, false}, {81, false}}), sel);
    EXPECT_TRUE(sel.empty());
}

TEST(ListaDeProdutos, ConferenciaAntesDeConfirmar) {
    const ProdutoSelecionado semValor{5, "GASOLINA ADITIVA", 100, 0}, semQuantidade{62, "ARLA-32         ", 0, 5000};
    const struct {
        const char* nome;
        ProdutosSelecionados produtos;
        std::string valorTela;
        produtos::Conferencia esperada;
    } casos[] = {
        {"confere", {kGasolina, kArla}, "R$ 150,00", {}},
        {"sem rótulo de moeda", {kGasolina, kArla}, "Valor: 150,00", {}},
        {"ponto decimal", {kGasolina, kArla}, "US$ 150.00", {}},
        {"milhar", {{5, "GASOLINA ADITIVA", 100, 150000}}, "R$ 1.500,00", {}},
        {"total diferente", {kGasolina, kArla}, "R$ 140,00",
         {false, "Total dos Produtos (150,00) diferente do Valor da Venda (140,00)!", "Venda inválida", 0, 0}},
        {"total diferente, ponto", {kGasolina}, "US$ 150.00",
         {false, "Total dos Produtos (100.00) diferente do Valor da Venda (150.00)!", "Venda inválida", 0, 0}},
        {"sem valor", {semValor, kArla}, "R$ 150,00",
         {false, "Valor do Produto inválido!", "5-GASOLINA ADITIVA", 1, 4}},
        // quantities are looked at before any value
        {"sem quantidade", {semValor, semQuantidade}, "R$ 150,00",
         {false, "Quantidade do Produto inválida!", "62-ARLA-32", 2, 3}},
        {"valor negativo", {kGasolina, {62, "ARLA-32", 100, -5000}}, "R$ 50,00",
         {false, "Valor do Produto inválido!", "62-ARLA-32", 2, 4}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const produtos::Conferencia r = produtos::confere(c.produtos, c.valorTela);
        EXPECT_EQ(r.ok, c.esperada.ok);
        EXPECT_EQ(r.cTexto, c.esperada.cTexto);
        EXPECT_EQ(r.cTitulo, c.esperada.cTitulo);
        EXPECT_EQ(r.nLinha, c.esperada.nLinha);
        EXPECT_EQ(r.nColuna, c.esperada.nColuna);
    }
    EXPECT_EQ(produtos::pictureValor("US$ 150.00"), "999,999,999.99");
    EXPECT_EQ(produtos::pictureValor("R$ 150,00"), "@E 999,999,999.99");
}

// The selection in the Scope flow: the card's products to the recorded operator, and the
// confirmed list to the library as data field 27 and as the answer of its question.
class SelecaoDeProdutos : public AmbienteFluxo {
protected:
    void SetUp() override {
        AmbienteFluxo::SetUp();
        ganchosFluxoScope().selecionaProdutos = SELECIONAPRODUTOS;
    }
};

TEST_F(SelecaoDeProdutos, CartaoSemProdutosParaComCaixa) {
    const struct {
        const char* cartao;
        const char* guardado;
    } casos[] = {{"MAXIFROTA", "0562"}, {"VALECARD", ""}, {"VALECARD", "99"}, {"valecard", "05"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cartao) + " " + c.guardado);
        configura("PRODLIST", "ValeCard", c.guardado);
        caixas->caixas.clear();
        EXPECT_EQ(SELECIONAPRODUTOS(c.cartao, "R$ 150,00"), "");
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].icone, Icone::Parada);
        EXPECT_EQ(caixas->caixas[0].texto,
                  "Não há Produtos definidos para este tipo de Cartão!\r\nTransação cancelada. Contate o suporte técnico.");
        EXPECT_EQ(caixas->caixas[0].titulo, c.cartao);
    }
    EXPECT_TRUE(operador->vistos().empty()) << "no selection dialog";
}

TEST_F(SelecaoDeProdutos, OperadorConfirmaOuDeixa) {
    configura("PRODLIST", "ValeCard", "0562");
    operador->confirmaProdutos({kArla, kGasolina});
    EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "R$ 150,00"),
              "LP010020500000000010000000001000062000000000200000000005000");
    operador->confere();
    EXPECT_EQ(operador->vistos().back(), "SELECIONAPRODUTOS|VALECARD|R$ 150,00|05 GASOLINA ADITIVA;62 ARLA-32");
    operador->confirmaProdutos({});
    EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "R$ 150,00"), "") << "left";
    operador->tempoNoDialogo(Passo::SELECIONAPRODUTOS);
    EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "R$ 150,00"), "") << "timed out";
    EXPECT_TRUE(caixas->caixas.empty());
}

TEST_F(SelecaoDeProdutos, ListaChegaABibliotecaPeloFluxo) {
    configura("PRODLIST", "ValeCard", "0562");
    const std::string lista = produtos::lista({kGasolina, kArla});
    prepara("[operacao]\npasso = estado FCCB espera=\"" + lista + "\"\npasso = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("15000"), 0);
    operador->confirmaProdutos({kGasolina, kArla});
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::ValeCard, r, 1, nullptr, nullptr, "R$ 150,00"), 0) << diario();
    EXPECT_EQ(conta("ScopeForneceCampo(27, \"" + lista + "\")"), 1) << diario();
    ASSERT_FALSE(respostas().empty());
    EXPECT_EQ(respostas().front(), "0xFCCB=" + lista);
    EXPECT_TRUE(violacoes().empty()) << diario();
}

// Leaving the selection cancels the library's question, and with it the sale.
TEST_F(SelecaoDeProdutos, SelecaoDeixadaCancelaOPasso) {
    configura("PRODLIST", "ValeCard", "05");
    prepara("[operacao]\npasso = estado FCCB\npasso = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("15000"), 0);
    operador->confirmaProdutos({});
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::ValeCard, r, 1, nullptr, nullptr, "R$ 150,00"), -1);
    EXPECT_EQ(conta("ScopeForneceCampo(27"), 0);
    ASSERT_FALSE(respostas().empty());
    EXPECT_EQ(respostas().back(), "0xFCCB cancel");
}

}  // namespace
}  // namespace kel::teste
