// The "Consulta de Vendas" browse in Qt, offscreen, over a fixture `control`: its columns,
// the purchase-id line, its ways out, and the date it hands back (the rows' date, not the
// one the spinner shows). A picture of it is saved under the build folder.
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QDir>
#include <QImage>
#include <cstdlib>

#include "../dialogs/Ambiente.h"
#include "VendasFixture.h"
#include "src/common/Relogio.h"
#include "src/dialogs/Teclas.h"

namespace kel::teste {
namespace {

using gui::dialogo;

const Data kHoje{2024, 3, 6};
const Data kOntem{2024, 3, 5};

class ConsultaQt : public VendasFixture {
protected:
    void SetUp() override {
        VendasFixture::SetUp();
        SETACAOTEMPOTERMINARTRANSACAO();
        voltas += relogio::trocaAgora([] { return DataHora{kHoje, 19, 0, 0, 0}; });
        grava({kHoje, "090000", "000101", 50.00, "VISA", 1001, "C", "CIELO", " ", "777001"});
        grava({kHoje, "123015", "000102", 1234.56, "MASTERCARD", 1002, "D", "REDECARD", "C", "777002"});
        grava({kHoje, "184500", "000103", 10.00, "PIX", 0, " ", "SHIPAY", " ", "", "pedido-42"});
        grava({kOntem, "170000", "000099", 7.00, "ELO", 999, "C", "CIELO", "P", "776999"});
    }
    void TearDown() override {
        SETACAOTEMPOTERMINARTRANSACAO();
        EXPECT_FALSE(vigia.disparou()) << "a dialog stayed open until the watchdog closed it";
        VendasFixture::TearDown();
    }
    static void confere(gui::Roteiro& r) {
        EXPECT_TRUE(r.aguarda(2000));
        for (const auto& f : r.falhas()) ADD_FAILURE() << f;
    }
    static ConsultaVendas roda(bool lTodas, std::function<void(QWidget*)> acao) {
        gui::Roteiro r;
        r.espera(dialogo("Consulta de Vendas", std::move(acao)));
        ConsultaVendas c = browseVendas().consulta(lTodas);
        confere(r);
        return c;
    }
    static dialogos::Grade* grade(QWidget* w) { return controle<dialogos::Grade>(w, 101); }
    dialogos::teste::Vigia vigia{10000};
};

QString pastaCapturas() {
    const char* b = std::getenv("KEL_BINARY_DIR");
    QDir d(QString::fromLocal8Bit(b ? b : "."));
    d.mkpath(QStringLiteral("capturas"));
    return d.filePath(QStringLiteral("capturas"));
}

TEST_F(ConsultaQt, ColunasDaGradeECapturaDaTela) {
    const ConsultaVendas c = roda(true, [](QWidget* w) {
        dialogos::Grade* g = grade(w);
        ASSERT_NE(g, nullptr);
        const char* cabecalhos[] = {"Hora", "Número Controle", "Valor", "Bandeira/Carteira",
                                    "NSU", "Tipo de Cartão", "Rede", "Status"};
        const int larguras[] = {60, 100, 90, 120, 90, 80, 75, 80};
        ASSERT_EQ(g->nColunas(), 8);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(gui::deQt(g->model()->headerData(i, Qt::Horizontal).toString()), cabecalhos[i]);
            EXPECT_EQ(g->coluna(i + 1).largura, larguras[i]) << i;
        }
        EXPECT_EQ(g->coluna(3).alinhamentoDado, dialogos::Alinhamento::Direita);
        EXPECT_EQ(g->coluna(6).alinhamentoDado, dialogos::Alinhamento::Centro);
        ASSERT_EQ(g->nLinhas(), 3);
        EXPECT_EQ(Trim(g->textoCelula(1, 1)), "18:45:00");
        EXPECT_EQ(Trim(g->textoCelula(2, 3)), "1.234,56");
        EXPECT_EQ(Trim(g->textoCelula(2, 5)), "1002");
        EXPECT_EQ(Trim(g->textoCelula(2, 6)), "Débito");
        EXPECT_EQ(Trim(g->textoCelula(2, 8)), "CANCELADO");
        EXPECT_EQ(Trim(g->textoCelula(3, 8)), "AUTORIZADO");
        // the first row is a wallet sale: its id line shows
        EXPECT_TRUE(controle(w, 4003)->isVisible());
        EXPECT_EQ(texto(w, 4002), "ID da Compra SHIPAY:");
        EXPECT_EQ(texto(w, 4003), "pedido-42");
        EXPECT_TRUE(g->horizontalHeader()->isVisible());
        // the header sits above the rows, not hidden behind them
        EXPECT_GT(g->horizontalHeader()->height(), 0);
        EXPECT_GE(g->horizontalHeader()->y(), 0);
        EXPECT_GE(g->viewport()->y(), g->horizontalHeader()->y() + g->horizontalHeader()->height());
        EXPECT_TRUE(w->grab().save(pastaCapturas() + "/consulta_vendas.png", "PNG"));
        // a card sale hides it
        g->setLinhaAtual(2);
        EXPECT_FALSE(controle(w, 4003)->isVisible());
        EXPECT_FALSE(controle(w, 4004)->isVisible());
        tecla(g, VK_F3);
    });
    EXPECT_EQ(c.nResultado, 1);
    EXPECT_EQ(c.dCarregada, kHoje);
    ASSERT_EQ(c.linha.size(), 10u);
    EXPECT_EQ(Trim(textoLinha(c.linha, venda_linha::Controle)), "000102");
}

// Moving the date without reloading leaves the rows, and the date handed back, as they
// were; "Atualizar Dados" moves both.
TEST_F(ConsultaQt, DataDevolvidaEADasLinhasCarregadas) {
    const ConsultaVendas semRecarregar = roda(true, [](QWidget* w) {
        tecla(controle(w, 4001), VK_DOWN);
        EXPECT_EQ(texto(w, 4001), "05/03/2024");
        clica(w, 502);
    });
    EXPECT_EQ(semRecarregar.dCarregada, kHoje);
    EXPECT_EQ(Trim(textoLinha(semRecarregar.linha, venda_linha::Controle)), "000103");

    const ConsultaVendas recarregada = roda(true, [](QWidget* w) {
        tecla(controle(w, 4001), VK_DOWN);
        tecla(controle(w, 4001), VK_DOWN);
        tecla(controle(w, 4001), VK_UP);
        clica(w, 500);
        EXPECT_EQ(grade(w)->nLinhas(), 1);
        EXPECT_TRUE(grade(w)->hasFocus());
        clica(w, 502);
    });
    EXPECT_EQ(recarregada.dCarregada, kOntem);
    EXPECT_EQ(Trim(textoLinha(recarregada.linha, venda_linha::Controle)), "000099");

    // an empty date is today
    const ConsultaVendas vazia = roda(true, [](QWidget* w) {
        controle<QLineEdit>(w, 4001)->clear();
        clica(w, 500);
        EXPECT_EQ(texto(w, 4001), "06/03/2024");
        clica(w, 503);
    });
    EXPECT_EQ(vazia.nResultado, 2);
    EXPECT_EQ(vazia.dCarregada, kHoje);
}

TEST_F(ConsultaQt, SaidasDaConsulta) {
    struct Caso {
        const char* nome;
        bool lTodas;
        std::function<void(QWidget*)> acao;
        int esperado;
    } casos[] = {
        {"F2 manual", true, [](QWidget* w) { tecla(grade(w), VK_F2); }, 7},
        {"F11", true, [](QWidget* w) { tecla(grade(w), VK_F11); }, 2},
        {"sair", true, [](QWidget* w) { clica(w, 503); }, 2},
        {"tempo esgotado", true, [](QWidget*) { disparaTempo(); }, 2},
        // only wallet sales: the manual button is off, F2 does nothing
        {"manual desligado", false,
         [](QWidget* w) {
             EXPECT_FALSE(controle(w, 501)->isEnabled());
             EXPECT_EQ(grade(w)->nLinhas(), 1);
             tecla(grade(w), VK_F2);
             clica(w, 501);
             EXPECT_TRUE(w->isVisible());
             tecla(grade(w), VK_F3);
         },
         1},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(roda(c.lTodas, c.acao).nResultado, c.esperado);
    }
}

// The refund's browse: its own captions, Enter or F3 pick the row (amount, control number,
// network and wallet id), the manual refund hands back nothing, leaving is false.
TEST_F(ConsultaQt, EstornoEscolheALinha) {
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> acao;
        bool escolheu;
        std::string controle, rede, id;
        double valor;
    } casos[] = {
        {"Enter num cartao",
         [](QWidget* w) {
             EXPECT_EQ(texto(w, 501), "F2\r\nEstorno Manual");
             EXPECT_EQ(texto(w, 502), "F3\r\nSelecionar");
             EXPECT_TRUE(controle(w, 501)->isEnabled());
             grade(w)->setLinhaAtual(2);
             tecla(grade(w), VK_RETURN);
         },
         true, "000102", "REDECARD", "", 1234.56},
        {"F3 na venda da carteira", [](QWidget* w) { tecla(grade(w), VK_F3); }, true, "000103", "SHIPAY", "pedido-42",
         10.0},
        {"manual", [](QWidget* w) { tecla(grade(w), VK_F2); }, true, "", "", "", 0.0},
        {"sair", [](QWidget* w) { tecla(grade(w), VK_F11); }, false, "x", "x", "x", 9.0},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        double valor = 9.0;
        std::string controle = "x", rede = "x", id = "x";
        gui::Roteiro r;
        r.espera(dialogo("Consulta de Vendas", c.acao));
        EXPECT_EQ(BROWSEESTORNOTRANSACOES(valor, controle, rede, id), c.escolheu);
        confere(r);
        EXPECT_EQ(controle, c.controle);
        EXPECT_EQ(rede, c.rede);
        EXPECT_EQ(id, c.id);
        EXPECT_DOUBLE_EQ(valor, c.valor);
    }
    // the reprint's browse keeps its own
    roda(true, [](QWidget* w) {
        EXPECT_EQ(texto(w, 502), "F3\r\nReimprimir Comprovante");
        tecla(grade(w), VK_F11);
    });
}

}  // namespace
}  // namespace kel::teste
