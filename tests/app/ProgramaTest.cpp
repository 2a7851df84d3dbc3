// The program in the test process: start-up files, the init step's hooks, the tray, its
// menu and the program's end, the window's message, and a request dropped while a dialog
// is open.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "platform/gui/Tray.h"
#include "platform/win/Trava.h"
#include "src/common/Alertas.h"
#include "src/tabelas/TabelasVendas.h"

using namespace kel;
using kel::teste::Programa;

namespace {

class Inicio : public Programa {};

TEST_F(Inicio, ArquivosDeInicioTrayEAtvAtendido) {
    relogio::setAgora([] {
        DataHora d;
        d.data = Data{2024, 3, 7};
        d.hora = 9;
        return d;
    });
    inicia();
    relogio::setAgora(nullptr);
    EXPECT_EQ(sts(), "000-000 = ATV\r\n001-000 = 0120240307\r\n999-999 = 0");
    EXPECT_EQ(teste::le(resp() + "/Ativo.001").substr(0, 25), "000-000 = TEF\r\n016-000 = ");
    EXPECT_EQ(ICONETRAYATUAL(), "TudoOff");
    EXPECT_TRUE(monitor::ativo());

    pede("000-000 = ATV\r\n001-000 = 42\r\n999-999 = 0\r\n");
    EXPECT_TRUE(stsCom("42"));
    EXPECT_TRUE(teste::servindoAte([&] { return !teste::existe(req() + "/intpos.001"); }));
    EXPECT_TRUE(saidas.empty());
}

TEST_F(Inicio, FalhaDoDriverSqlParaAntesDoSupervisor) {
    int supervisor = 0;
    ganchosApp().inicializaDriverQvdbc = [] { return false; };
    ganchosApp().validaConexaoCliente = [&](bool) { return ++supervisor > 0; };
    inicia();
    EXPECT_EQ(supervisor, 0);
    EXPECT_TRUE(teste::existe(resp() + "/intpos.sts"));
    EXPECT_FALSE(monitor::ativo());
    EXPECT_TRUE(saidas.empty());
    pede("000-000 = ATV\r\n001-000 = 43\r\n");
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_TRUE(teste::existe(req() + "/intpos.001"));  // not served while not up
}

struct CasoFalha {
    const char* nome;
    bool supervisor, tabelas, validado, limpeza;
    std::vector<int> saidas;
    int limpezas;
};
void PrintTo(const CasoFalha& c, std::ostream* os) { *os << c.nome; }


class FalhasDoInicio : public Programa, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhasDoInicio, SaidaImediata) {
    const auto& c = GetParam();
    int limpezas = 0, connecty = 0;
    ganchosApp().validaConexaoCliente = [&](bool) { return c.supervisor; };
    ganchosApp().clienteValidado = [&] { return c.validado; };
    ganchosApp().abreTabelas = [&](bool) { return c.tabelas; };
    ganchosApp().apagaRegistrosAntigos = [&] { return ++limpezas, c.limpeza; };
    ganchosApp().atualizaCampoConnectyPay = [&] { ++connecty; };
    app::setSaidaImediata([this](int codigo) {
        saidas.push_back(codigo);
        throw std::runtime_error("saiu");  // the real quit never returns
    });
    app::criaJanela();
    try {
        ATIVATRAY();
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(saidas, c.saidas);
    EXPECT_EQ(limpezas, c.limpezas);
    EXPECT_EQ(connecty, c.saidas.empty() ? 1 : 0);
}

// A damaged sales table: its box stays up with the tray red, the back-end is not started and
// a request is not served while it is up, even by a supervisor that said the system is up;
// once the boxes are closed the program ends.
TEST_F(Inicio, TabelaDanificadaDeixaACaixaENadaEAtendido) {
    entraNaPasta();
    teste::escreve(dir / "control.dbf", "");
    int supervisor = 0;
    ganchosApp().abreTabelas = VARARIZIZAVIVIVOR_ABRETABELAS;
    ganchosApp().validaConexaoCliente = [&](bool) { return ++supervisor > 0; };
    ganchosApp().clienteValidado = [] { return true; };
    std::string icone, stsNaCaixa;
    int supervisorNaCaixa = -1;
    bool pedidoFicou = false;
    // the first box's own loop serves messages: a request dropped now must wait
    gui::Passo danificada = gui::caixa("Atenção!", "Arquivo CONTROL.DBF danificado", "OK");
    danificada.acao = [&](QWidget*) {
        icone = ICONETRAYATUAL();
        supervisorNaCaixa = supervisor;
        pede("000-000 = ATV\r\n001-000 = 44\r\n999-999 = 0\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
        stsNaCaixa = sts();
        pedidoFicou = teste::existe(req() + "/intpos.001");
    };
    op->espera(danificada);
    op->espera(gui::caixa("Atenção!", "Ocorreu um erro ao abrir a tabela CONTROL. Verifique!", "OK"));
    inicia();
    EXPECT_EQ(icone, "TudoOff");
    EXPECT_EQ(supervisorNaCaixa, 0);
    EXPECT_EQ(stsNaCaixa.find("001-000 = 44"), std::string::npos) << stsNaCaixa;
    EXPECT_TRUE(pedidoFicou);
    EXPECT_EQ(saidas, std::vector<int>{1});
    EXPECT_EQ(supervisor, 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "control.dbf"), 0u);
}

TEST_F(Inicio, SaidaPedidaDuranteOSupervisorTerminaComZero) {
    ganchosApp().validaConexaoCliente = [](bool) {
        ENCERRAAPLICACAO();  // the status window's exit button
        return false;
    };
    app::criaJanela();
    ATIVATRAY();
    EXPECT_EQ(saidas, std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Casos, FalhasDoInicio,
                         ::testing::Values(CasoFalha{"Supervisor", false, true, true, true, {1}, 0},
                                           CasoFalha{"Tabelas", true, false, true, true, {1}, 0},
                                           CasoFalha{"Limpeza", true, true, true, false, {1}, 1},
                                           CasoFalha{"SemSistemaNoArNaoLimpa", true, true, false, false, {}, 0},
                                           CasoFalha{"TudoCerto", true, true, true, true, {}, 1}),
                         [](const auto& i) { return std::string(i.param.nome); });

class Bandeja : public Programa {};

TEST_F(Bandeja, IconeDeChaveDesconhecidaNaoMuda) {
    inicia();
    SETAICONETRAY("ScopeOk");
    EXPECT_EQ(ICONETRAYATUAL(), "ScopeOk");
    SETAICONETRAY("Inexistente");
    EXPECT_EQ(ICONETRAYATUAL(), "ScopeOk");
    SETAICONETRAY("BancoOk");
    EXPECT_EQ(ICONETRAYATUAL(), "BancoOk");
}

struct CasoMenu {
    const char* nome;
    bool conectado, esgotadas;
    const char* statusTef;
    std::vector<std::string> itens;
};
void PrintTo(const CasoMenu& c, std::ostream* os) { *os << c.nome; }


class MenuDaBandeja : public Programa, public ::testing::WithParamInterface<CasoMenu> {};

TEST_P(MenuDaBandeja, EntradasConformeOEstado) {
    const auto& c = GetParam();
    ganchosApp().sistemaConectado = [&] { return c.conectado; };
    ganchosApp().tentativasConexaoEsgotadas = [&] { return c.esgotadas; };
    configura("CNXSRV", "StatusTef", c.statusTef);
    inicia();
    std::vector<std::string> vistos;
    op->espera(gui::menu("", &vistos));
    MENUTRAY(100, 200);
    EXPECT_EQ(vistos, c.itens);
    EXPECT_NE(oWindow(), nullptr);
}

const std::vector<std::string> kBase = {"Relatório &WEB", "Venda &Avulsa", "", "&Configurar", "", "&Fechar"};

INSTANTIATE_TEST_SUITE_P(
    Casos, MenuDaBandeja,
    ::testing::Values(
        CasoMenu{"NoAr", true, false, "0", kBase},
        CasoMenu{"NoArComConnectyPay", true, true, "3",
                 {"Relatório &WEB", "Venda &Avulsa", "", "Reprocessar &Vendas Pendentes Conect Pay", "",
                  "&Configurar", "", "&Fechar"}},
        CasoMenu{"TentativasEsgotadas", false, true, "1",
                 {"&Reconectar", "Relatório &WEB", "Venda &Avulsa", "", "&Configurar", "", "&Fechar"}},
        CasoMenu{"AindaTentando", false, false, "4",
                 {"Relatório &WEB", "Venda &Avulsa", "", "Reprocessar &Vendas Pendentes Conect Pay", "",
                  "&Configurar", "", "&Fechar"}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Bandeja, EntradasChamamSeusGanchos) {
    std::vector<std::string> chamados;
    ganchosApp().sistemaConectado = [] { return false; };
    ganchosApp().tentativasConexaoEsgotadas = [] { return true; };
    ganchosApp().reconectarSistema = [&] { chamados.push_back("reconectar"); };
    ganchosApp().relatorioWeb = [&] { chamados.push_back("web"); };
    ganchosApp().configuraTef = [&] { chamados.push_back("configurar"); };
    ganchosApp().vendaAvulsa = [&] { chamados.push_back("avulsa"); };
    inicia();
    for (const char* e : {"&Reconectar", "Relatório &WEB", "Venda &Avulsa", "&Configurar"}) {
        op->espera(gui::menu(e));
        MENUTRAY(10, 10);
    }
    op->espera(gui::menu(""));  // left without a choice
    MENUTRAY(10, 10);
    EXPECT_EQ(chamados, (std::vector<std::string>{"reconectar", "web", "avulsa", "configurar"}));
}

TEST_F(Bandeja, FecharEncerraJanelaTimersEAbertoTef) {
    configura("PRN", "TimeWaitTimeOutCanc", "30");
    ASSERT_FALSE(SISTEMAJAESTAEMEXECUCAO());
    inicia();
    ASSERT_NE(TIMERGERENCIADOR("TempoCancelarTransacao"), nullptr);
    EXPECT_FALSE(win::Trava(dir / "aberto.tef").tomada());
    op->espera(gui::menu("&Fechar"));
    MENUTRAY(10, 10);
    EXPECT_EQ(oWindow(), nullptr);
    EXPECT_EQ(ICONETRAYATUAL(), "");
    EXPECT_EQ(TIMERGERENCIADOR("TempoCancelarTransacao"), nullptr);
    EXPECT_TRUE(win::Trava(dir / "aberto.tef").tomada());
    // nothing is served any more
    pede("000-000 = ATV\r\n001-000 = 44\r\n");
    gui::esperaServindo(300);
    EXPECT_TRUE(teste::existe(req() + "/intpos.001"));
}

TEST_F(Bandeja, AtuNowEncerraComAtuOk) {
    ASSERT_FALSE(SISTEMAJAESTAEMEXECUCAO());
    inicia();
    teste::escreve(req() + "/atu.now", "");
    EXPECT_TRUE(teste::servindoAte([] { return oWindow() == nullptr; }));
    EXPECT_TRUE(teste::existe(resp() + "/atu.ok"));
    EXPECT_FALSE(teste::existe(req() + "/atu.now"));
    EXPECT_TRUE(win::Trava(dir / "aberto.tef").tomada());
}

class Janela : public Programa {};

TEST_F(Janela, FalhaDoMonitorMostraACaixaEAtendeMesmoAssim) {
    inicia();
    pede("000-000 = ATV\r\n001-000 = 45\r\n");
    op->espera(gui::caixa("Informação", "Problema ao monitorar pasta! Reinicie o Gerenciador!"));
    win::PostMessage(oWindow()->hWnd(), WM_MONITORAPASTA, MONITORAPASTA_FALHOU, 0);
    EXPECT_TRUE(stsCom("45"));
    EXPECT_TRUE(op->aguarda());
}

TEST_F(Janela, PostarParaJanelaEncerradaNaoEntrega) {
    inicia();
    win::HWND h = oWindow()->hWnd();
    ENCERRAAPLICACAO();
    EXPECT_FALSE(win::PostMessage(h, WM_MONITORAPASTA, 0, 0));
}

// A request dropped while a sale's dialog is open: an ATV is answered at once, another sale
// waits for the first one to end.
TEST_F(Janela, RequisicaoDuranteDialogoAberto) {
    std::vector<std::string> vendas;
    std::vector<bool> respostas;
    ganchosPdv().venda = [&](Requisicao& r) {
        vendas.push_back(r.get("001-000"));
        respostas.push_back(MSGYESNO("Confirma a venda " + r.get("001-000") + "?", "Venda"));
    };
    inicia();
    bool atvDurante = false, segundaEsperou = false;
    gui::Passo primeiro = gui::caixa("Venda", "Confirma a venda V1?", "Sim");
    primeiro.acao = [&](QWidget*) {
        pede("000-000 = ATV\r\n001-000 = A1\r\n");
        atvDurante = stsCom("A1");
        pede("000-000 = CRT\r\n001-000 = V2\r\n");
        gui::esperaServindo(400);
        segundaEsperou = teste::existe(req() + "/intpos.001") && vendas.size() == 1;
    };
    op->espera(primeiro);
    op->espera(gui::caixa("Venda", "Confirma a venda V2?", "Não"));
    pede("000-000 = CRT\r\n001-000 = V1\r\n");
    EXPECT_TRUE(teste::servindoAte([&] { return vendas.size() == 2 && respostas.size() == 2; }, 8000));
    EXPECT_TRUE(atvDurante);
    EXPECT_TRUE(segundaEsperou);
    EXPECT_EQ(vendas, (std::vector<std::string>{"V1", "V2"}));
}

}  // namespace
