// The Scope back-end's dialogs in Qt, through their plain interface: the try-again
// question, the bill payment's brand list and the digital-wallet menu.
#include <QTest>
#include <functional>

#include "Ambiente.h"
#include "src/dialogs/DialogosScope.h"

namespace kel::teste {
namespace {

using gui::dialogo;

class DialogosScopeTeste : public TesteDialogos {};

TEST_F(DialogosScopeTeste, TentarNovamente) {
    const struct {
        const char* nome;
        std::function<void(QWidget*)> faz;
        bool esperado;
    } casos[] = {
        {"Sim", [](QWidget* w) { clica(w, 150); }, true},
        {"Não", [](QWidget* w) { clica(w, 160); }, false},
        {"janela fechada", [](QWidget* w) { w->close(); }, false},
        {"tempo esgotado", [](QWidget*) { disparaTempo(); }, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string mensagem, pergunta, grupo;
        gui::Roteiro r;
        r.espera(dialogo("Transação não aprovada!", [&](QWidget* w) {
            mensagem = texto(w, 5001);
            pergunta = texto(w, 5002);
            grupo = texto(w, 5000);
            EXPECT_EQ(texto(w, 150), "&Sim");
            EXPECT_EQ(texto(w, 160), "&Não");
            c.faz(w);
        }));
        EXPECT_EQ(dialogosScope().tentarNovamente("TRANSACAO NEGADA\r\nCARTAO VENCIDO"), c.esperado);
        confere(r);
        EXPECT_EQ(mensagem, "TRANSACAO NEGADA\r\nCARTAO VENCIDO");
        EXPECT_EQ(pergunta, "DESEJA TENTAR NOVAMENTE ?");
        EXPECT_EQ(grupo, "Mensagem:");
    }
}

TEST_F(DialogosScopeTeste, ListaDeBandeiras) {
    const std::vector<std::pair<int, std::string>> bandeiras = {{1, "Visa"}, {3, "Amex"}, {7, "Elo"}};
    const struct {
        const char* nome;
        std::function<void(QWidget*)> faz;
        BotaoBandeira botao;
        int linha;
    } casos[] = {
        {"Seleciona na segunda linha",
         [](QWidget* w) {
             controle<dialogos::Grade>(w, 101)->setLinhaAtual(2);
             clica(w, 6001);
         },
         BotaoBandeira::Seleciona, 2},
        {"Enter", [](QWidget* w) { teclaNaJanela(w, VK_RETURN); }, BotaoBandeira::Seleciona, 1},
        {"duplo clique na terceira",
         [](QWidget* w) {
             auto* g = controle<dialogos::Grade>(w, 101);
             g->setLinhaAtual(3);
             QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 1)).center());
         },
         BotaoBandeira::Seleciona, 3},
        {"Código de Barras", [](QWidget* w) { clica(w, 6002); }, BotaoBandeira::CodigoBarras, 0},
        {"F12", [](QWidget* w) { teclaNaJanela(w, VK_F12); }, BotaoBandeira::CodigoBarras, 0},
        {"Sair", [](QWidget* w) { clica(w, 6003); }, BotaoBandeira::Sair, 0},
        {"F11", [](QWidget* w) { teclaNaJanela(w, VK_F11); }, BotaoBandeira::Sair, 0},
        {"janela fechada", [](QWidget* w) { w->close(); }, BotaoBandeira::Sair, 0},
        {"tempo esgotado", [](QWidget*) { disparaTempo(); }, BotaoBandeira::Sair, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> codigos, nomes;
        gui::Roteiro r;
        r.espera(dialogo("Selecione", [&](QWidget* w) {
            EXPECT_EQ(w->objectName().toStdString(), "SELECIONABANDEIRA");
            auto* g = controle<dialogos::Grade>(w, 101);
            ASSERT_TRUE(g);
            EXPECT_TRUE(g->hasFocus());
            EXPECT_EQ(g->coluna(1).cabecalho, "Cód.");
            EXPECT_EQ(g->coluna(1).alinhamentoDado, dialogos::Alinhamento::Direita);
            EXPECT_EQ(g->coluna(2).cabecalho, "Nome da Bandeira");
            for (int i = 1; i <= g->nLinhas(); ++i) {
                codigos.push_back(g->textoCelula(i, 1));
                nomes.push_back(g->textoCelula(i, 2));
            }
            EXPECT_FALSE(controle(w, 4002)->isEnabled()) << "the search field is not used";
            c.faz(w);
        }));
        const EscolhaBandeira e = dialogosScope().escolheBandeira(bandeiras);
        confere(r);
        EXPECT_EQ(e.botao, c.botao);
        EXPECT_EQ(e.nLinha, c.linha);
        EXPECT_EQ(codigos, (std::vector<std::string>{"1", "3", "7"}));
        EXPECT_EQ(nomes, (std::vector<std::string>{"Visa", "Amex", "Elo"}));
    }
}

TEST_F(DialogosScopeTeste, MenuDeCarteiras) {
    std::vector<std::string> itens;
    for (int i = 1; i <= 12; ++i) itens.push_back("CARTEIRA " + std::to_string(i));
    const struct {
        const char* nome;
        std::function<void(QWidget*)> faz;
        int escolha;
    } casos[] = {
        {"B", [](QWidget* w) { teclaNaJanela(w, 'B'); }, 11},
        {"numérico 3", [](QWidget* w) { teclaNaJanela(w, VK_NUMPAD0 + 3); }, 3},
        {"D não existe, depois 9", [](QWidget* w) {
             teclaNaJanela(w, 'D');
             teclaNaJanela(w, '9');
         }, 9},
        {"F11", [](QWidget* w) { teclaNaJanela(w, VK_F11); }, 0},
        {"botão", [](QWidget* w) { clica(w, 102); }, 2},
        {"ENCERRAR", [](QWidget* w) { clica(w, 200); }, 0},
        {"tempo esgotado", [](QWidget*) { disparaTempo(); }, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> botoes;
        int altura = 0, fimEncerrar = 0;
        gui::Roteiro r;
        r.espera(dialogo("Selecione", [&](QWidget* w) {
            for (int i = 101; i <= 112; ++i) botoes.push_back(texto(w, i));
            EXPECT_EQ(controle(w, 113), nullptr);
            altura = w->height();
            fimEncerrar = controle(w, 200)->geometry().bottom();
            EXPECT_EQ(texto(w, 200), "ENCERRAR -- [F11]");
            c.faz(w);
        }));
        EXPECT_EQ(dialogosScope().menuCarteiras(itens), c.escolha);
        confere(r);
        ASSERT_EQ(botoes.size(), 12u);
        EXPECT_EQ(botoes[0], "CARTEIRA 1 -- [1]");
        EXPECT_EQ(botoes[8], "CARTEIRA 9 -- [9]");
        EXPECT_EQ(botoes[9], "CARTEIRA 10 -- [A]");
        EXPECT_EQ(botoes[10], "CARTEIRA 11 -- [B]");
        EXPECT_EQ(botoes[11], "CARTEIRA 12 -- [C]");
        EXPECT_EQ(altura, fimEncerrar + 40) << "as tall as its buttons";
    }
}

}  // namespace
}  // namespace kel::teste
