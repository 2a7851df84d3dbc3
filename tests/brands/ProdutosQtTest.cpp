// The ValeCard product selection in Qt, driven through its controls: marking on the first
// page, the selected list on the second, typing quantities and values into the cells, the
// alerts that keep the dialog open, the product-list text of a confirmed selection, and the
// ways of leaving it.
#include <QApplication>
#include <QTest>
#include <functional>

#include "dialogs/Ambiente.h"
#include "src/common/Util.h"
#include "src/dialogs/Bandeiras.h"
#include "src/dialogs/DialogosPagamento.h"
#include "src/dialogs/Pasta.h"
#include "src/dialogs/Produtos.h"
#include "support/PastaPrograma.h"

namespace kel::teste {
namespace {

using gui::caixa;
using gui::dialogo;

class ProdutosQt : public TesteDialogos {
protected:
    void SetUp() override {
        TesteDialogos::SetUp();
        instalacao::limpa();
        paths::setPrograma(pasta.path());
        config::reinicia();
        config::grava("PRODLIST", "ValeCard", "0562");
        RECARREGARPARAMETROS();
    }
    void TearDown() override {
        config::reinicia();
        TesteDialogos::TearDown();
    }

public:
    static dialogos::Pasta* folder(QWidget* w) { return controle<dialogos::Pasta>(w, 600); }
    static dialogos::Grade* grade(QWidget* w, int nPagina) { return folder(w)->pagina(nPagina)->grade(101); }
    static void botao(QWidget* w, int nPagina, int nId) {
        QTest::mouseClick(folder(w)->pagina(nPagina)->botao(nId), Qt::LeftButton);
    }
    // Types into the current cell of the second page as the operator would: the first key
    // opens the cell's editor, Enter closes it.
    static void digitaNaCelula(QWidget* w, const std::string& cTexto) {
        for (char c : cTexto) teclaNaJanela(w, c == ',' ? VK_OEM_COMMA : c == '.' ? VK_OEM_PERIOD : c);
        teclaNaJanela(w, VK_RETURN);
        QApplication::processEvents();  // the editor hands its number over once Enter is served
    }
    static void celula(QWidget* w, int nLinha, int nColuna, const std::string& cTexto) {
        grade(w, 2)->setCelulaAtual(nLinha, nColuna);
        grade(w, 2)->setFocus();
        digitaNaCelula(w, cTexto);
    }
    // Both products marked, on to the second page.
    static void marcaOsDoisEAvanca(QWidget* w) {
        tecla(grade(w, 1), VK_SPACE);
        tecla(grade(w, 1), VK_SPACE);
        tecla(grade(w, 1), VK_F12);
    }
    static std::vector<std::string> linhas(dialogos::Grade* g) {
        std::vector<std::string> v;
        for (int l = 1; l <= g->nLinhas(); ++l) {
            std::string s;
            for (int c = 1; c <= g->nColunas(); ++c) {
                if (c > 1) s += '|';
                s += Trim(g->textoCelula(l, c));
            }
            v.push_back(s);
        }
        return v;
    }

protected:
    TempDir pasta;
};

TEST_F(ProdutosQt, PrimeiraPaginaMarcaEAvanca) {
    std::vector<std::string> primeira, segunda;
    gui::Roteiro r;
    r.espera(dialogo("VALECARD", [&](QWidget* w) {
        EXPECT_EQ(w->objectName().toStdString(), "FOLDERPRODUTOS");
        dialogos::Pasta* f = folder(w);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->count(), 2);
        EXPECT_EQ(gui::deQt(f->tabText(0)), "Lista de Produtos");
        EXPECT_EQ(gui::deQt(f->tabText(1)), "Produtos selecionados");
        EXPECT_FALSE(f->paginaHabilitada(2));
        dialogos::Grade* g = grade(w, 1);
        EXPECT_EQ(w->focusWidget(), g);
        EXPECT_EQ(g->coluna(1).cabecalho, "Marca");
        EXPECT_EQ(g->coluna(2).cabecalho, "Cód.");
        EXPECT_EQ(g->coluna(3).cabecalho, "Descrição do Produto");
        EXPECT_EQ(g->coluna(1).bitmap(1), "DESMARCADO");
        primeira = linhas(g);

        tecla(g, VK_F12);  // nothing marked
        EXPECT_EQ(f->paginaAtual(), 1);
        EXPECT_FALSE(f->paginaHabilitada(2));
        EXPECT_EQ(w->focusWidget(), g);

        tecla(g, VK_SPACE);
        EXPECT_EQ(g->coluna(1).bitmap(1), "MARCADO");
        EXPECT_EQ(g->linhaAtual(), 2) << "marking moves down";
        botao(w, 1, 4001);
        EXPECT_EQ(g->coluna(1).bitmap(2), "MARCADO");
        tecla(g, VK_F12);
        EXPECT_TRUE(f->paginaHabilitada(2));
        EXPECT_EQ(f->paginaAtual(), 2);
        dialogos::Grade* g2 = grade(w, 2);
        EXPECT_EQ(w->focusWidget(), g2);
        segunda = linhas(g2);
        EXPECT_EQ(g2->linhaAtual(), 1);
        EXPECT_EQ(g2->colunaAtual(), 4) << "the cursor in the value column";
        EXPECT_EQ(g2->coluna(3).rodape, "Total:");
        EXPECT_EQ(g2->coluna(4).rodape, "0,00");
        tecla(g2, VK_F11);
    }));
    r.espera(caixa("Seleção de Produtos", "Nenhum Produto marcado!"));
    EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "R$ 150,00"), "");
    confere(r);
    EXPECT_EQ(primeira, (std::vector<std::string>{"|5|GASOLINA ADITIVA", "|62|ARLA-32"}));
    EXPECT_EQ(segunda, (std::vector<std::string>{"5|GASOLINA ADITIVA|1,00|0,00", "62|ARLA-32|1,00|0,00"}));
}

// Values 100,00 and 50,00, quantity 2 on the second product, for a sale of R$ 150,00.
TEST_F(ProdutosQt, ValoresDigitadosEConfirmados) {
    std::vector<std::string> final;
    std::string rodape;
    gui::Roteiro r;
    r.espera(dialogo("VALECARD", [&](QWidget* w) {
        marcaOsDoisEAvanca(w);
        dialogos::Grade* g = grade(w, 2);
        tecla(g, VK_F3);  // no values yet
        EXPECT_EQ(g->linhaAtual(), 1);
        EXPECT_EQ(g->colunaAtual(), 4);
        digitaNaCelula(w, "100,00");
        EXPECT_EQ(g->linhaAtual(), 2) << "a value moves the cursor down";
        EXPECT_EQ(g->colunaAtual(), 4);
        EXPECT_EQ(g->coluna(4).rodape, "100,00");
        digitaNaCelula(w, "50,00");
        celula(w, 2, 3, "2");
        EXPECT_EQ(g->colunaAtual(), 4) << "a quantity moves the cursor right";
        final = linhas(g);
        rodape = g->coluna(4).rodape;
        tecla(g, VK_F3);
    }));
    r.espera(caixa("5-GASOLINA ADITIVA", "Valor do Produto inválido!"));
    EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "R$ 150,00"), "LP010020500000000010000000001000062000000000200000000005000");
    confere(r);
    EXPECT_EQ(final, (std::vector<std::string>{"5|GASOLINA ADITIVA|1,00|100,00", "62|ARLA-32|2,00|50,00"}));
    EXPECT_EQ(rodape, "150,00");
}

TEST_F(ProdutosQt, TotalDiferenteDoValorDaVenda) {
    bool aberto = false;
    gui::Roteiro r;
    r.espera(dialogo("VALECARD", [&](QWidget* w) {
        marcaOsDoisEAvanca(w);
        digitaNaCelula(w, "100,00");
        digitaNaCelula(w, "50,00");
        tecla(grade(w, 2), VK_F3);
        aberto = w->isVisible();
        botao(w, 2, 4003);
    }));
    r.espera(caixa("Venda inválida", "Total dos Produtos (150,00) diferente do Valor da Venda (140,00)!"));
    EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "R$ 140,00"), "");
    confere(r);
    EXPECT_TRUE(aberto) << "the dialog stays open after the alert";
}

// A sale shown with a decimal point: the values are typed and totalled with a point.
TEST_F(ProdutosQt, ValorComPontoDecimal) {
    std::string rodape;
    gui::Roteiro r;
    r.espera(dialogo("VALECARD", [&](QWidget* w) {
        tecla(grade(w, 1), VK_SPACE);
        tecla(grade(w, 1), VK_F12);
        digitaNaCelula(w, "150.00");
        rodape = grade(w, 2)->coluna(4).rodape;
        tecla(grade(w, 2), VK_F3);
    }));
    EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "US$ 150.00"), "LP01001" "05" "000000000100" "000000015000");
    confere(r);
    EXPECT_EQ(rodape, "150.00");
}

TEST_F(ProdutosQt, QuantidadeEValorRecusados) {
    std::vector<std::string> depois;
    gui::Roteiro r;
    r.espera(dialogo("VALECARD", [&](QWidget* w) {
        marcaOsDoisEAvanca(w);
        celula(w, 1, 3, "0");
        EXPECT_EQ(grade(w, 2)->colunaAtual(), 3) << "a refused cell keeps the cursor";
        celula(w, 2, 4, "0,00");
        depois = linhas(grade(w, 2));
        teclaNaJanela(w, VK_F11);
    }));
    r.espera(caixa("5-GASOLINA ADITIVA", "Quantidade inválida!"));
    r.espera(caixa("62-ARLA-32", "Valor inválido!"));
    EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "R$ 150,00"), "");
    confere(r);
    EXPECT_EQ(depois, (std::vector<std::string>{"5|GASOLINA ADITIVA|1,00|0,00", "62|ARLA-32|1,00|0,00"}));
}

// Back on the first page: an unmarked product leaves the list, a marked one keeps its values.
TEST_F(ProdutosQt, DesmarcarDepoisDosValores) {
    std::vector<std::string> depois;
    gui::Roteiro r;
    r.espera(dialogo("VALECARD", [&](QWidget* w) {
        marcaOsDoisEAvanca(w);
        digitaNaCelula(w, "100,00");
        digitaNaCelula(w, "50,00");
        tecla(grade(w, 2), VK_F12);
        EXPECT_EQ(folder(w)->paginaAtual(), 1);
        EXPECT_EQ(w->focusWidget(), grade(w, 1));
        grade(w, 1)->setLinhaAtual(1);
        tecla(grade(w, 1), VK_SPACE);
        tecla(grade(w, 1), VK_F12);
        depois = linhas(grade(w, 2));
        tecla(grade(w, 2), VK_F3);
    }));
    EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "R$ 50,00"), "LP01001" "62" "000000000100" "000000005000");
    confere(r);
    EXPECT_EQ(depois, (std::vector<std::string>{"62|ARLA-32|1,00|50,00"}));
}

TEST_F(ProdutosQt, FormasDeDeixar) {
    const struct {
        const char* nome;
        std::function<void(QWidget*)> faz;
    } casos[] = {
        {"F11 na primeira", [](QWidget* w) { tecla(ProdutosQt::grade(w, 1), VK_F11); }},
        {"Cancelar Venda na primeira", [](QWidget* w) { ProdutosQt::botao(w, 1, 4003); }},
        {"Cancelar Venda na segunda",
         [](QWidget* w) {
             ProdutosQt::marcaOsDoisEAvanca(w);
             ProdutosQt::botao(w, 2, 4003);
         }},
        {"tempo esgotado com valores certos",
         [](QWidget* w) {
             ProdutosQt::marcaOsDoisEAvanca(w);
             ProdutosQt::digitaNaCelula(w, "100,00");
             ProdutosQt::digitaNaCelula(w, "50,00");
             disparaTempo();
         }},
        {"janela fechada", [](QWidget* w) { w->close(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gui::Roteiro r;
        r.espera(dialogo("VALECARD", c.faz));
        EXPECT_EQ(SELECIONAPRODUTOS("VALECARD", "R$ 150,00"), "");
        confere(r);
    }
}

}  // namespace
}  // namespace kel::teste
