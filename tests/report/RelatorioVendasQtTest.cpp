// The sales report's dialogs in Qt, offscreen, over a fixture `control`: the choice
// dialog's states and ways out, the 40-column text it hands back, and the sales query it
// opens, printing the rows of the date they were loaded for.
#include <QCheckBox>
#include <QComboBox>

#include "dialogs/Ambiente.h"
#include "sales_rows/VendasFixture.h"
#include "src/common/Relogio.h"
#include "src/dialogs/RelatorioVendas40.h"
#include "src/dialogs/RelatorioVendasQt.h"
#include "src/dialogs/Teclas.h"
#include "support/SaidaRelatorioGravada.h"

namespace kel::teste {
namespace {

using gui::dialogo;

const Data kHoje{2024, 3, 6};

// The Qt dialogs, but the wait box only noted: it closes as soon as its action ends, too
// fast to be seen reliably, and the action's own windows are what the test drives.
struct AvisosNotados : Dialogos {
    explicit AvisosNotados(Dialogos& qt) : qt(qt) {}
    double pegaValor(const std::string& t) override { return qt.pegaValor(t); }
    int seleciona(const std::string& t, const std::string& c, const std::vector<std::string>& o) override {
        return qt.seleciona(t, c, o);
    }
    void mostraSaldo(const std::string& s) override { qt.mostraSaldo(s); }
    void copiaParaClipboard(const std::string& t) override { qt.copiaParaClipboard(t); }
    bool acessoValido(const std::string& t, const std::string& s) override { return qt.acessoValido(t, s); }
    void executaComAviso(const std::vector<std::string>& m, const std::function<void()>& acao) override {
        for (const auto& x : m) avisos.push_back(x);
        acao();
    }
    Dialogos& qt;
    std::vector<std::string> avisos;
};

class RelatorioVendasQt : public VendasFixture {
protected:
    void SetUp() override {
        VendasFixture::SetUp();
        SETACAOTEMPOTERMINARTRANSACAO();
        voltas += relogio::trocaAgora([] { return DataHora{kHoje, 19, 0, 0, 0}; });
        grava({kHoje, "090000", "000101", 50.00, "VISA", 1001, "C", "CIELO", " ", "777001"});
        grava({kHoje, "123015", "000102", 1234.56, "MASTERCARD", 1002, "D", "REDECARD", "C", "777002"});
        grava({Data{2024, 3, 5}, "170000", "000099", 7.00, "ELO", 999, "C", "CIELO", " ", "776999"});
        avisos = std::make_shared<AvisosNotados>(dialogosInstalados());
        voltas += trocaDialogos(avisos);
    }
    void TearDown() override {
        SETACAOTEMPOTERMINARTRANSACAO();
        EXPECT_FALSE(vigia.disparou()) << "a dialog stayed open until the watchdog closed it";
        VendasFixture::TearDown();
    }
    // Runs the dialog through the steps; the text and the result it gave.
    static bool roda(std::vector<gui::Passo> passos, std::string& cTexto) {
        gui::Roteiro r;
        for (auto& p : passos) r.espera(std::move(p));
        const bool l = RELATORIOVENDAS(cTexto);
        EXPECT_TRUE(r.aguarda(3000));
        for (const auto& f : r.falhas()) ADD_FAILURE() << f;
        return l;
    }
    static QCheckBox* marca(QWidget* w) { return controle<QCheckBox>(w, 4001); }
    static QComboBox* tipo(QWidget* w) { return controle<QComboBox>(w, 4002); }
    // Types the hhmm over a time field, from its first position.
    static void hora(QWidget* w, int nId, const std::string& cHhmm) {
        controle<QLineEdit>(w, nId)->setCursorPosition(0);
        digita(w, nId, cHhmm);
    }
    static gui::Passo noDialogo(std::function<void(QWidget*)> acao, std::string botao = "OK") {
        gui::Passo p = dialogo("Relatório de Vendas", std::move(acao));
        p.botao = std::move(botao);
        return p;
    }
    std::shared_ptr<AvisosNotados> avisos;
    dialogos::teste::Vigia vigia{15000};
};

TEST_F(RelatorioVendasQt, EstadosDoDialogoECancelar) {
    std::string t = "antes";
    const bool l = roda({noDialogo(
                            [](QWidget* w) {
                                EXPECT_FALSE(marca(w)->isChecked());
                                EXPECT_FALSE(tipo(w)->isEnabled());
                                EXPECT_EQ(tipo(w)->currentIndex(), -1);
                                EXPECT_EQ(texto(w, 5001), "Informe a data:");
                                EXPECT_EQ(texto(w, 4003), "06/03/2024");
                                EXPECT_TRUE(controle(w, 4003)->hasFocus());
                                for (int id : {5002, 4004, 4005, 4006}) EXPECT_FALSE(controle(w, id)->isVisible()) << id;
                                // on: "Detalhado", off: no choice
                                marca(w)->click();
                                EXPECT_TRUE(tipo(w)->isEnabled());
                                EXPECT_EQ(gui::deQt(tipo(w)->currentText()), "Detalhado");
                                EXPECT_TRUE(tipo(w)->hasFocus());
                                // the closing shows the period
                                tipo(w)->setCurrentIndex(2);
                                EXPECT_EQ(texto(w, 5001), "Período Inicial:");
                                for (int id : {5002, 4004, 4005, 4006}) EXPECT_TRUE(controle(w, id)->isVisible()) << id;
                                EXPECT_EQ(texto(w, 4004), "00:00");
                                EXPECT_EQ(texto(w, 4006), "23:59");
                                tecla(controle(w, 4005), VK_UP);
                                EXPECT_EQ(texto(w, 4005), "07/03/2024");
                                hora(w, 4004, "1230");
                                EXPECT_EQ(texto(w, 4004), "12:30");
                                // back to a day report: the whole day of the start date
                                tipo(w)->setCurrentIndex(0);
                                EXPECT_EQ(texto(w, 5001), "Informe a data:");
                                EXPECT_EQ(texto(w, 4005), "06/03/2024");
                                EXPECT_EQ(texto(w, 4004), "00:00");
                                EXPECT_EQ(texto(w, 4006), "23:59");
                                for (int id : {5002, 4004, 4005, 4006}) EXPECT_FALSE(controle(w, id)->isVisible()) << id;
                                marca(w)->click();
                                EXPECT_EQ(tipo(w)->currentIndex(), -1);
                                EXPECT_FALSE(tipo(w)->isEnabled());
                                clica(w, 6002);
                            },
                            "")},
                        t);
    EXPECT_FALSE(l);
    EXPECT_TRUE(t.empty());
}

TEST_F(RelatorioVendasQt, TextoDe40ColunasOuFechamento) {
    std::string t;
    ASSERT_TRUE(roda({noDialogo([](QWidget* w) {
                          marca(w)->click();
                          tipo(w)->setCurrentIndex(1);
                      })},
                     t));
    EXPECT_EQ(avisos->avisos, std::vector<std::string>{"Gerando relatório..."});
    std::string esperado;
    GERARELATORIO40COLUNAS(kHoje, kRelatorioResumido, esperado);
    EXPECT_EQ(t, esperado);

    // the closing of yesterday evening to today 09:00
    ASSERT_TRUE(roda({noDialogo([](QWidget* w) {
                          marca(w)->click();
                          tipo(w)->setCurrentIndex(2);
                          tecla(controle(w, 4003), VK_DOWN);
                          hora(w, 4004, "1700");
                          hora(w, 4006, "0900");
                      })},
                     t));
    GERARELATORIOFECHAMENTOPDV({Data{2024, 3, 5}, "1700", kHoje, "0900"}, esperado);
    EXPECT_EQ(t, esperado);
    EXPECT_NE(t.find("Periodo: 05/03/24 17:00 a 06/03/24 09:00"), std::string::npos) << t;
    EXPECT_NE(t.find("Autorizadas     2    Total R$      57,00"), std::string::npos) << t;
}

TEST_F(RelatorioVendasQt, ErroMantemODialogoAberto) {
    std::string t;
    gui::Roteiro r;
    r.espera(noDialogo(
        [](QWidget* w) {
            // a day without sales: the alert, and the dialog stays with the focus on the date
            tecla(controle(w, 4003), VK_UP);
            clica(w, 6001);
            EXPECT_TRUE(w->isVisible());
            // an end before the start
            marca(w)->click();
            tipo(w)->setCurrentIndex(2);
            tecla(controle(w, 4005), VK_DOWN);
            tecla(controle(w, 4005), VK_DOWN);
            clica(w, 6001);
            EXPECT_TRUE(w->isVisible());
            controle<QLineEdit>(w, 4003)->clear();
            clica(w, 6001);
            EXPECT_TRUE(w->isVisible());
            clica(w, 6002);
        },
        ""));
    r.espera(gui::caixa("Atenção", "Não existem dados para a data selecionada!"));
    r.espera(gui::caixa("Atenção", "Período final deve ser maior ou igual ao inicial!"));
    r.espera(gui::caixa("Atenção", "Data inválida!"));
    EXPECT_FALSE(RELATORIOVENDAS(t));
    EXPECT_TRUE(r.aguarda(3000));
    for (const auto& f : r.falhas()) ADD_FAILURE() << f;
    EXPECT_TRUE(avisos->avisos.empty());
}

TEST_F(RelatorioVendasQt, ConsultaImprimeAsLinhasCarregadas) {
    ComSaidaRelatorio saida;
    std::string t = "antes";
    auto naConsulta = dialogo("Consulta de Vendas", [](QWidget* w) {
        EXPECT_FALSE(controle(w, 501)->isVisible());
        EXPECT_EQ(texto(w, 502), "F3\r\nImprimir");
        EXPECT_EQ(texto(w, 503), "F11\r\nEncerrar");
        EXPECT_EQ(texto(w, 4013), "Data das Vendas:");
        auto* g = controle<dialogos::Grade>(w, 101);
        EXPECT_EQ(g->nLinhas(), 2);
        // the field moved without reloading: the sheet keeps the rows' date
        tecla(controle(w, 4001), VK_DOWN);
        tecla(g, VK_F3);
        tecla(g, VK_F11);
    });
    ASSERT_TRUE(roda({noDialogo([](QWidget*) {}), naConsulta}, t));
    EXPECT_EQ(avisos->avisos, std::vector<std::string>{"Gerando Relatório..."});
    EXPECT_TRUE(t.empty()) << "the POS gets no text after the query";
    ASSERT_EQ(saida->saidas.size(), 1u);
    const auto& doc = saida->saidas[0].documento;
    bool data = false, linha = false;
    for (const auto& c : doc.paginas.at(0).caixas) {
        data = data || c.texto == "Consulta de Vendas - Data: 06/03/2024";
        linha = linha || c.texto == "000102";
    }
    EXPECT_TRUE(data && linha);
}

TEST_F(RelatorioVendasQt, TempoEsgotadoFecha) {
    std::string t;
    EXPECT_FALSE(roda({noDialogo([](QWidget*) { disparaTempo(); }, "")}, t));
}

}  // namespace
}  // namespace kel::teste
