// The three timers with timers fired by hand: which exist, their state around requests,
// the time-out action that runs once and never reaches a closed dialog.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include "AppFixture.h"
#include "platform/gui/PonteQt.h"

using namespace kel;
using kel::teste::Programa;

namespace {

struct TimerFalso : gui::Temporizador {
    TimerFalso(int m, std::function<void()> a) : ms(m), acao(std::move(a)) {}
    void Activate() override {
        if (fim) return;
        ativo = true;
        ++ativacoes;
    }
    void DeActivate() override { ativo = false; }
    bool lActive() const override { return ativo; }
    int nInterval() const override { return ms; }
    void End() override {
        fim = true;
        ativo = false;
    }
    void dispara() {
        if (ativo) acao();
    }
    int ms;
    std::function<void()> acao;
    bool ativo = false, fim = false;
    int ativacoes = 0;
};

class Timers : public Programa {
protected:
    void SetUp() override {
        Programa::SetUp();
        gui::setFabricaTemporizador([](int ms, std::function<void()> acao) {
            return std::unique_ptr<gui::Temporizador>(new TimerFalso(ms, std::move(acao)));
        });
    }
    void TearDown() override {
        ENCERRATIMERS();
        LIBERATIMERS();
        gui::setFabricaTemporizador(nullptr);
        Programa::TearDown();
    }
    static TimerFalso* t(const char* chave) { return static_cast<TimerFalso*>(TIMERGERENCIADOR(chave)); }
};

struct CasoCriacao {
    const char* nome;
    std::vector<std::tuple<const char*, const char*, const char*>> config;
    int pinPadMs, tempoMs, shipayMs;  // -1: no timer
};
void PrintTo(const CasoCriacao& c, std::ostream* os) { *os << c.nome; }


class CriacaoDosTimers : public Timers, public ::testing::WithParamInterface<CasoCriacao> {};

TEST_P(CriacaoDosTimers, ConformeAConfiguracao) {
    for (auto [s, k, v] : GetParam().config) configura(s, k, v);
    ATIVATIMERS();
    auto confere = [](const char* chave, int ms, bool ativo) {
        SCOPED_TRACE(chave);
        if (ms < 0) {
            EXPECT_EQ(t(chave), nullptr);
            return;
        }
        ASSERT_NE(t(chave), nullptr);
        EXPECT_EQ(t(chave)->ms, ms);
        EXPECT_EQ(t(chave)->ativo, ativo);
    };
    confere("EnvioMensagemPinPad", GetParam().pinPadMs, true);
    confere("TempoCancelarTransacao", GetParam().tempoMs, false);
    confere("TransacoesShipayOffLine", GetParam().shipayMs, true);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CriacaoDosTimers,
    ::testing::Values(
        CasoCriacao{"Nenhum", {}, -1, -1, -1},
        CasoCriacao{"Todos",
                    {{"PRN", "EnviarMensagemPP", "S"},
                     {"PRN", "IntervaloEnvioMsgPP", "         5"},
                     {"PRN", "TimeWaitTimeOutCanc", "        60"},
                     {"SHIPAY", "Habilitado", "S"}},
                    300000, 60000, 10000},
        CasoCriacao{"IntervaloZeroNaoCriaTimer",
                    {{"PRN", "EnviarMensagemPP", "S"}, {"PRN", "IntervaloEnvioMsgPP", "0"}}, -1, -1, -1},
        CasoCriacao{"IntervaloSemChaveLigada", {{"PRN", "IntervaloEnvioMsgPP", "5"}}, -1, -1, -1}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Timers, AoRedorDeCadaRequisicaoEReinicioCompleto) {
    configura("PRN", "EnviarMensagemPP", "S");
    configura("PRN", "IntervaloEnvioMsgPP", "5");
    configura("PRN", "TimeWaitTimeOutCanc", "60");
    std::vector<std::pair<bool, bool>> durante;  // idle, time-out
    ganchosPdv().venda = [&](Requisicao&) {
        durante.emplace_back(t("EnvioMensagemPinPad")->ativo, t("TempoCancelarTransacao")->ativo);
    };
    ganchosPdv().clienteValidado = [] { return true; };
    ATIVATIMERS();
    for (int i = 0; i < 2; ++i) {
        pede("000-000 = CRT\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
    }
    EXPECT_EQ(durante, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}}));
    EXPECT_EQ(t("TempoCancelarTransacao")->ativacoes, 2);  // each request starts a full interval
    EXPECT_FALSE(t("TempoCancelarTransacao")->ativo);
    EXPECT_TRUE(t("EnvioMensagemPinPad")->ativo);
}

TEST_F(Timers, TempoEsgotadoRodaAAcaoUmaVez) {
    configura("PRN", "TimeWaitTimeOutCanc", "60");
    ATIVATIMERS();
    int fechou = 0;
    SETACAOTEMPOTERMINARTRANSACAO([&] { ++fechou; });
    ATIVATIMERCONTROLETEMPOCANCELARTRANSACAO();
    t("TempoCancelarTransacao")->dispara();
    EXPECT_EQ(fechou, 1);
    EXPECT_FALSE(t("TempoCancelarTransacao")->ativo);
    ATIVATIMERCONTROLETEMPOCANCELARTRANSACAO();
    t("TempoCancelarTransacao")->dispara();  // reset to nothing after it ran
    EXPECT_EQ(fechou, 1);
    SETACAOTEMPOTERMINARTRANSACAO();
    ATIVATIMERCONTROLETEMPOCANCELARTRANSACAO();
    t("TempoCancelarTransacao")->dispara();
    EXPECT_EQ(fechou, 1);
}

TEST_F(Timers, AcaoQueAbreOutroDialogoMantemORegistroNovo) {
    configura("PRN", "TimeWaitTimeOutCanc", "60");
    ATIVATIMERS();
    int segundo = 0;
    SETACAOTEMPOTERMINARTRANSACAO([&] { SETACAOTEMPOTERMINARTRANSACAO([&] { ++segundo; }); });
    EXECUTAQUANDOTERMINATEMPOTERMINARTRANSACAO();
    EXECUTAQUANDOTERMINATEMPOTERMINARTRANSACAO();
    EXPECT_EQ(segundo, 1);
}

TEST_F(Timers, TempoEsgotadoFechaODialogoAbertoComoCancelado) {
    configura("PRN", "TimeWaitTimeOutCanc", "60");
    ATIVATIMERS();
    ATIVATIMERCONTROLETEMPOCANCELARTRANSACAO();
    QDialog d;
    d.setWindowTitle("Forma de pagamento");
    SETACAOTEMPOTERMINARTRANSACAO(gui::acaoFecharDialogo(&d));
    op->espera(gui::dialogo("Forma de pagamento", [](QWidget*) { t("TempoCancelarTransacao")->dispara(); }));
    EXPECT_EQ(d.exec(), QDialog::Rejected);
}

TEST_F(Timers, DialogoJaFechadoNuncaEChamado) {
    configura("PRN", "TimeWaitTimeOutCanc", "60");
    ATIVATIMERS();
    {
        auto* d = new QDialog;
        SETACAOTEMPOTERMINARTRANSACAO(gui::acaoFecharDialogo(d));
        delete d;
    }
    ATIVATIMERCONTROLETEMPOCANCELARTRANSACAO();
    t("TempoCancelarTransacao")->dispara();  // ASan would see a call into the dead dialog
    EXPECT_FALSE(t("TempoCancelarTransacao")->ativo);
}

TEST_F(Timers, MensagemDoPinPadPorScopeOuSitef) {
    configura("PRN", "EnviarMensagemPP", "S");
    configura("PRN", "IntervaloEnvioMsgPP", "1");
    std::vector<std::string> enviadas;
    bool ativoDurante = true;
    ganchosTimers().exibeMensagemNoPinPadScope = [&](const std::string& m) {
        enviadas.push_back("scope:" + m);
        ativoDurante = t("EnvioMensagemPinPad")->ativo;
    };
    ganchosTimers().escreveMensagemPinPadSitef = [&](const std::string& m) { enviadas.push_back("sitef:" + m); };
    ATIVATIMERS();
    t("EnvioMensagemPinPad")->dispara();
    EXPECT_FALSE(ativoDurante);  // the next interval starts after the PIN pad answered
    EXPECT_TRUE(t("EnvioMensagemPinPad")->ativo);
    configura("CNXSRV", "StatusTef", "1");
    t("EnvioMensagemPinPad")->dispara();  // SiTef without the PIN pad in use: nothing
    SETUTILIZAPINPAD(true);
    t("EnvioMensagemPinPad")->dispara();
    SETUTILIZAPINPAD(false);
    EXPECT_EQ(enviadas, (std::vector<std::string>{"scope:ZURIVUDOVUD EDO", "sitef:ZURIVUDOVUD EDO"}));
}

TEST_F(Timers, VarreduraShipayChamaOGancho) {
    configura("SHIPAY", "Habilitado", "S");
    int varreduras = 0;
    ganchosTimers().verificaTransacoesShipayACancelar = [&] { ++varreduras; };
    ATIVATIMERS();
    t("TransacoesShipayOffLine")->dispara();
    t("TransacoesShipayOffLine")->dispara();
    EXPECT_EQ(varreduras, 2);
}

// The real Qt timer fires inside a modal dialog's own loop.
TEST(TimerQt, DisparaDentroDoLacoDeUmDialogo) {
    teste::garanteAplicacao();
    QDialog d;
    auto timer = gui::TTimer(20, [&] { d.reject(); });
    timer->Activate();
    EXPECT_TRUE(timer->lActive());
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    timer->End();
    timer->Activate();
    EXPECT_FALSE(timer->lActive());
}

}  // namespace
