// The resend dialog driven by the scripted operator, headless, over the real table and the
// ConnectyPay stand-in; and the tray's entry that opens it in the wired program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConnectyPayFixture.h"
#include "platform/gui/PonteQt.h"
#include "platform/gui/Roteiro.h"
#include "src/app/Ligacoes.h"
#include "src/app/Timers.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/dialogs/ControlesTeste.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Teclas.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/VendaPdv.h"
#include "src/supervisor/Supervisor.h"
#include "src/web/ReprocessaConnectyPay.h"
#include "support/AplicacaoTeste.h"

namespace kel::teste {
namespace {

using namespace kel::dialogos::teste;
using namespace kel::connectypay;

constexpr const char* kTitulo = "Reprocessamento de Vendas Connecty Pay";
constexpr const char* kProcessando = "Procesasndo Vendas...";
constexpr const char* kSemVendas = "Não há vendas para o periodo selecionado!";
constexpr const char* kSemData = "Data não preenchida!";
constexpr const char* kFinalMenor = "Data final menor que data inicial!";

std::string enviadas(int n) { return "Foram envida(s) \"" + std::to_string(n) + "\" nota(s) para o Connecty pay!"; }

// Boxes answered from the queue, each recorded with the busy box that was up behind it.
class AlertasSobreEspera : public AlertasGravados {
public:
    AlertasSobreEspera() : AlertasGravados(false) {}
    int mostra(const Caixa& c) override {
        std::string atras;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "CaixaEspera" && w->isVisible()) atras = Trim(texto(w, 1));
        esperaAtras.push_back(atras);
        return AlertasGravados::mostra(c);
    }
    std::vector<std::string> esperaAtras;  // "" when no busy box was up
};

class Tela : public ConnectyPayFixture {
protected:
    void SetUp() override {
        garanteAplicacao();
        vigia = std::make_unique<Vigia>(15000);
        ConnectyPayFixture::SetUp();
        // the application object installs its own boxes: ours answer instead
        voltas += trocaAlertas(caixas);
        voltas += trocaOperadorQt();
    }
    void TearDown() override {
        EXPECT_FALSE(vigia->disparou()) << "a window stayed open until the watchdog closed it";
        vigia.reset();
        ConnectyPayFixture::TearDown();
    }
    std::vector<std::string> textos() const {
        std::vector<std::string> v;
        for (const auto& c : caixas->caixas) v.push_back(c.texto);
        return v;
    }
    // Empties an entry the way an operator would, key by key.
    static void apaga(QWidget* w, int nId) {
        QWidget* e = controle(w, nId);
        e->setFocus();
        for (int i = 0; i < 12; ++i) tecla(e, VK_BACK);
    }
    static void confereAbertura(QWidget* w) {
        EXPECT_EQ(w->windowTitle(), gui::paraQt(kTitulo));
        EXPECT_EQ(texto(w, 5001), "Data Incial:");
        EXPECT_EQ(texto(w, 4003), "Data Final:");
        EXPECT_EQ(texto(w, kIdDataInicial), "");
        EXPECT_EQ(texto(w, kIdDataFinal), "");
        EXPECT_EQ(w->focusWidget(), controle(w, kIdDataInicial));
    }
    // Once the dialog shows (from its own message loop): what the operator finds, then
    // `acao`, then "&Cancelar". The busy box and the boxes go unseen by any window scan:
    // the boxes are recorded, and the busy box is checked behind them.
    void abre(std::function<void(QWidget*)> acao) {
        auto* t = new QTimer;
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t, acao] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != "REPROCESSAVENDASCONNECTYPAY" || !w->isVisible()) continue;
                t->stop();
                t->deleteLater();
                confereAbertura(w);
                acao(w);
                if (w->isVisible()) clica(w, kIdCancelar);
                return;
            }
        });
        t->start();
    }

    std::shared_ptr<AlertasSobreEspera> caixas = std::make_shared<AlertasSobreEspera>();
    // made once the application object exists: its timer needs it
    std::unique_ptr<Vigia> vigia;
};

TEST_F(Tela, ProcessaOPeriodoContaAsEnviadasEEsvaziaAsDatas) {
    poe({.data = {2024, 3, 5}, .controle = "A"});
    poe({.data = {2024, 3, 6}, .controle = "B"});
    poe({.data = {2024, 3, 6}, .controle = "C", .connecty = "S"});
    poe({.data = {2024, 3, 7}, .controle = "D"});
    abre([this](QWidget* w) {
        digita(w, kIdDataInicial, "05/03/2024");
        teclaNaJanela(w, VK_TAB);
        EXPECT_EQ(w->focusWidget(), controle(w, kIdDataFinal));
        digita(w, kIdDataFinal, "06032024");  // the separators are optional
        caixas->respostas.push_back(0);
        clica(w, kIdProcessar);
        EXPECT_EQ(texto(w, kIdDataInicial), "");
        EXPECT_EQ(texto(w, kIdDataFinal), "");
        EXPECT_EQ(w->focusWidget(), controle(w, kIdDataInicial));
        ASSERT_TRUE(w->isVisible());
    });
    CONNECTYPAY_REPROCESSAVENDASPENDENTES();
    EXPECT_EQ(textos(), std::vector<std::string>{enviadas(2)});
    EXPECT_EQ(marcas(), "SSS ");
    semRecusas();
}

TEST_F(Tela, PeriodoSemVendasPendentes) {
    poe({.data = {2024, 3, 6}, .connecty = "S"});
    abre([this](QWidget* w) {
        digita(w, kIdDataInicial, "01/03/2024");
        teclaNaJanela(w, VK_TAB);
        digita(w, kIdDataFinal, "06/03/2024");
        caixas->respostas.push_back(0);
        clica(w, kIdProcessar);
    });
    CONNECTYPAY_REPROCESSAVENDASPENDENTES();
    EXPECT_EQ(textos(), std::vector<std::string>{kSemVendas});
    EXPECT_EQ(cp.tentativas(), 0u);
}

TEST_F(Tela, RegrasDasDatas) {
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> acao;
        std::vector<std::string> alertas;
        int focoFinal;  // the entry that has the focus before the dialog is left
        std::size_t enviadas;
    } casos[] = {
        {"processar sem inicio", [](QWidget* w) { clica(w, kIdProcessar); }, {kSemData}, kIdDataInicial, 0},
        {"tab sem inicio nao sai", [](QWidget* w) { teclaNaJanela(w, VK_TAB); }, {kSemData}, kIdDataInicial,
         0},
        {"dia impossivel e vazio",
         [](QWidget* w) {
             digita(w, kIdDataInicial, "31/02/2024");
             teclaNaJanela(w, VK_RETURN);
         },
         {kSemData}, kIdDataInicial, 0},
        {"final antes do inicio",
         [](QWidget* w) {
             digita(w, kIdDataInicial, "06/03/2024");
             teclaNaJanela(w, VK_TAB);
             digita(w, kIdDataFinal, "05/03/2024");
             teclaNaJanela(w, VK_TAB);
         },
         {kFinalMenor}, kIdDataFinal, 0},
        {"processar com final antes do inicio",
         [](QWidget* w) {
             digita(w, kIdDataInicial, "06/03/2024");
             teclaNaJanela(w, VK_TAB);
             digita(w, kIdDataFinal, "05/03/24");
             clica(w, kIdProcessar);
         },
         {kFinalMenor}, kIdDataFinal, 0},
        // an end date never given is today, also when the button is pressed from the start
        {"final vazio e hoje",
         [](QWidget* w) {
             digita(w, kIdDataInicial, "05/03/2024");
             clica(w, kIdProcessar);
         },
         {enviadas(1)}, kIdDataInicial, 1},
        {"final vazio ao sair vira hoje",
         [](QWidget* w) {
             digita(w, kIdDataInicial, "05/03/2024");
             teclaNaJanela(w, VK_TAB);
             teclaNaJanela(w, VK_TAB);
             EXPECT_EQ(texto(w, kIdDataFinal), "06/03/2024");
             controle(w, kIdDataInicial)->setFocus();
         },
         {}, kIdDataInicial, 0},
    };
    poe({.data = {2024, 3, 6}});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        loja();
        const std::size_t antes = cp.recebidos().size();
        caixas->caixas.clear();
        for (std::size_t i = 0; i < c.alertas.size(); ++i) caixas->respostas.push_back(0);
        abre([&c](QWidget* w) {
            c.acao(w);
            EXPECT_EQ(w->focusWidget(), controle(w, c.focoFinal));
        });
        CONNECTYPAY_REPROCESSAVENDASPENDENTES();
        EXPECT_EQ(textos(), c.alertas);
        EXPECT_EQ(caixas->esperaAtras, std::vector<std::string>(c.alertas.size(), ""));
        EXPECT_EQ(cp.recebidos().size() - antes, c.enviadas);
        caixas->esperaAtras.clear();
    }
}

// A posting that fails alerts the operator while the busy box is up; the count then says
// nothing went.
TEST_F(Tela, FalhaAvisaSobreACaixaDeEsperaEDeixaAVenda) {
    poe({.data = {2024, 3, 6}});
    cp.respondeStatus(500);
    caixas->respostas = {0, 0};
    abre([](QWidget* w) {
        digita(w, kIdDataInicial, "06/03/2024");
        clica(w, kIdProcessar);
    });
    CONNECTYPAY_REPROCESSAVENDASPENDENTES();
    EXPECT_EQ(textos(), (std::vector<std::string>{"Não foi possível enviar venda para o Connecty Pay!", kSemVendas}));
    EXPECT_EQ(caixas->esperaAtras, (std::vector<std::string>{kProcessando, ""}));
    EXPECT_EQ(marcas(), " ");
    EXPECT_EQ(erros(), linhaErro("Erro desconhecido (0) - HTTP 500"));
}

TEST_F(Tela, SetasEBotoesDoSpinner) {
    abre([](QWidget* w) {
        QWidget* inicio = controle(w, kIdDataInicial);
        tecla(inicio, VK_UP);  // empty: today
        EXPECT_EQ(texto(w, kIdDataInicial), "06/03/2024");
        tecla(inicio, VK_UP);
        EXPECT_EQ(texto(w, kIdDataInicial), "07/03/2024");
        tecla(inicio, VK_DOWN);
        tecla(inicio, VK_DOWN);
        EXPECT_EQ(texto(w, kIdDataInicial), "05/03/2024");

        auto* desce = w->findChild<QToolButton*>(QString::number(kIdDataFinal) + ".baixo");
        auto* sobe = w->findChild<QToolButton*>(QString::number(kIdDataFinal) + ".cima");
        ASSERT_TRUE(desce && sobe);
        desce->click();  // empty: today
        EXPECT_EQ(texto(w, kIdDataFinal), "06/03/2024");
        struct Passo {
            const char* digitado;
            QToolButton* botao;
            const char* esperado;
        } passos[] = {
            {"01/03/2024", desce, "29/02/2024"},  // leap year
            {"28/02/2023", sobe, "01/03/2023"},
            {"31/12/2024", sobe, "01/01/2025"},
        };
        for (const auto& p : passos) {
            apaga(w, kIdDataFinal);
            EXPECT_EQ(texto(w, kIdDataFinal), "");
            digita(w, kIdDataFinal, p.digitado);
            p.botao->click();
            EXPECT_EQ(texto(w, kIdDataFinal), p.esperado) << p.digitado;
        }
    });
    CONNECTYPAY_REPROCESSAVENDASPENDENTES();
    EXPECT_TRUE(caixas->caixas.empty());
}

// The whole program's wiring: the tray's entry opens this dialog.
class Bandeja : public Tela {
protected:
    void SetUp() override {
        Tela::SetUp();
        op = std::make_unique<gui::Roteiro>(3000);
    }
    void TearDown() override {
        EXPECT_TRUE(op->aguarda(3000));
        for (const auto& f : op->falhas()) ADD_FAILURE() << f;
        op.reset();
        Tela::TearDown();
        restauraGanchosApp();
        venda::reinicia();
        ganchosPdv() = GanchosPdv{};
        ganchosTimers() = GanchosTimers{};
        ganchosDialogos() = GanchosDialogos{};
        ganchosSupervisor() = GanchosSupervisor{};
    }
    std::unique_ptr<gui::Roteiro> op;
};

TEST_F(Bandeja, EntradaDaBandejaAbreOReenvio) {
    configura("CNXSRV", "StatusTef", "3");
    LIGASUBSISTEMAS();
    op->espera(gui::menu("Reprocessar &Vendas Pendentes Conect Pay"));
    op->espera(gui::dialogo(kTitulo, [](QWidget* w) {
        confereAbertura(w);
        clica(w, kIdCancelar);
    }));
    MENUTRAY(10, 10);
}

}  // namespace
}  // namespace kel::teste
