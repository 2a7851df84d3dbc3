// The Scope server connection and the TEF session against the simulated library.
#include <sys/stat.h>

#include <filesystem>

#include "AmbienteScope.h"
#include "src/common/Log.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/scope/ScopeRetornos.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"

namespace kel::teste {
namespace {

using Passo = PassoOperador::Tipo;

class Sessao : public AmbienteScope {
protected:
    std::string controle(const std::string& nome) const { return dir / ("c/" + nome); }
};

TEST_F(Sessao, InicioNormalSegueAOrdemDoBackEnd) {
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    EXPECT_TRUE(SERVIDORSCOPECONECTADO());
    const std::vector<std::string> esperado = {
        "ScopeValidaInterfacePP -> 0", "ScopeOpen -> 0",       "ScopeSetAplColeta -> 0",
        "ScopeConfigura -> 0",         "ScopeConfigura -> 0",  "ScopeConfigura -> 0",
        "ScopeConfigura -> 0",         "ScopePPOpenSecure -> 0", "ScopePPClose -> 0",
        "ScopeMTEFOnOff -> 0",         "ScopeFechaSessaoTEF -> 0",
        "ScopePPClose -> 211",  // already closed: no alert
        "ScopePPOpenSecure -> 0",      "ScopePPClose -> 0"};
    EXPECT_EQ(chamadas(), esperado) << diario();
    EXPECT_EQ(conta("ScopeValidaInterfacePP(2)"), 1);
    EXPECT_EQ(conta("ScopeOpen(\"2\", \"0001"), 1);
    EXPECT_EQ(conta("ScopePPOpenSecure(1, \"3\")"), 2) << "the library gets the port's digits";
    for (const char* c : {"(1, 1)", "(2, 0)", "(16, 0)", "(8, 1)"}) EXPECT_EQ(conta(std::string("ScopeConfigura") + c), 1);
    EXPECT_EQ(conta("ScopePPClose(\" SEJA BEM VINDO \")"), 3);
    EXPECT_TRUE(caixas->caixas.empty());
    EXPECT_TRUE(servicos->comandos.empty());
    EXPECT_EQ(iconeTray, "TudoOff") << "the supervisor sets the green icon";

    // a second start closes the connection before opening it again
    limpaDiario();
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    EXPECT_EQ(chamadas().front(), "ScopeClose -> 0");
}

TEST_F(Sessao, ConexaoComFalhasEReinicioDaVpn) {
    const struct {
        const char* abrir;
        bool conecta;
        int reiniciosVpn;
        int ultimoErro;
        int aberturas;
    } casos[] = {
        {"0", true, 0, 0, 1},
        {"FF00 0", true, 1, 0xFF00, 2},
        {"FF00 FF00 FF00", false, 1, 0xFF00, 3},  // only the first attempt restarts the VPN
        {"FF3E FF00 0", true, 0, 0xFF00, 3},
        {"FF3E FF3E FF3E", false, 0, 0xFF3E, 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.abrir);
        cenario(std::string("[servidor]\nabrir = ") + c.abrir + "\n");
        scope::reiniciaConexao();
        servicos->comandos.clear();
        esperas.clear();
        iconeTray = "TudoOff";
        EXPECT_EQ(INICIALIZACOMUNICACAOSCOPE(), c.conecta);
        EXPECT_EQ(SERVIDORSCOPECONECTADO(), c.conecta);
        EXPECT_EQ(PEGAULTIMOERROTEF(), c.ultimoErro);
        EXPECT_EQ(iconeTray, c.conecta ? "TudoOff" : "BancoOk");
        ASSERT_EQ(servicos->comandos.size(), 2u * c.reiniciosVpn);
        EXPECT_EQ(esperasDe(2000), c.reiniciosVpn);
        if (c.reiniciosVpn) {
            EXPECT_EQ(servicos->comandos[0], (std::vector<std::string>{"/usr/bin/systemctl", "stop", "OpenVPNService"}));
            EXPECT_EQ(servicos->comandos[1], (std::vector<std::string>{"/usr/bin/systemctl", "start", "OpenVPNService"}));
        }
        EXPECT_EQ(conta("ScopeOpen("), c.aberturas);
    }
    EXPECT_TRUE(caixas->caixas.empty());

    // the commands come from the installation
    cenario("[servidor]\nabrir = FF00 0\n");
    scope::reiniciaConexao();
    servicos->comandos.clear();
    instalacao::define(win::kAjustePararOpenVpn, "/sbin/service \"open vpn\" stop");
    instalacao::define(win::kAjusteIniciarOpenVpn, "");
    ASSERT_TRUE(ABRECONEXAOSCOPE());
    EXPECT_EQ(servicos->comandos, (std::vector<std::vector<std::string>>{{"/sbin/service", "open vpn", "stop"}}));
}

TEST_F(Sessao, SemEmpresaOuSemBiblioteca) {
    config::grava("CNXSRV", "Empresa", config::formaTexto("", 8));
    EXPECT_FALSE(INICIALIZACOMUNICACAOSCOPE());
    EXPECT_EQ(textosCaixas(), std::vector<std::string>{"Configure a empresa!"});
    EXPECT_TRUE(linhas().empty()) << diario();
    EXPECT_EQ(iconeTray, "BancoOk");

    caixas->caixas.clear();
    config::grava("CNXSRV", "Empresa", config::formaTexto("0001", 8));
    instalacao::define("BibliotecaScope", dir / "nao-existe.so");
    EXPECT_FALSE(ABRECONEXAOSCOPE());
    EXPECT_EQ(textosCaixas(), std::vector<std::string>{"Erro ao carregar scopeapi.dll"});
    EXPECT_TRUE(linhas().empty()) << diario();
}

TEST_F(Sessao, ConfiguracoesQueFalhamTemUmAlertaCada) {
    cenario("[servidor]\naplColeta = FF28\nconfigura = 0 0 FF22 0\n");
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    ASSERT_EQ(caixas->caixas.size(), 2u);
    EXPECT_EQ(caixas->caixas[0].titulo, "Erro do Scope - código: 65320");
    EXPECT_EQ(caixas->caixas[1].titulo, "Erro do Scope - código: 65314");
    EXPECT_EQ(conta("ScopeConfigura("), 4) << "the start-up goes on after a failed setting";
}

TEST_F(Sessao, SessaoConfirmadaOuDesfeita) {
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    for (int acao : {1, 0}) {
        SCOPED_TRACE(acao);
        limpaDiario();
        ASSERT_TRUE(ABRESESSAOTEF());
        EXPECT_EQ(chamadas(), (std::vector<std::string>{"ScopeAbreSessaoTEF -> 0", "ScopePPOpenSecure -> 0"}));
        ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
        ASSERT_EQ(conduzOperacao(), 0);
        FECHASESSAOTEF(acao);
        EXPECT_EQ(eventos(acao == 1 ? "# CONFIRMADA" : "# DESFEITA").size(), 1u) << diario();
        EXPECT_EQ(eventos(acao == 1 ? "# DESFEITA" : "# CONFIRMADA").size(), 0u);
        EXPECT_EQ(conta("ScopeFechaSessaoTEF(" + std::to_string(acao)), 1);
        // the PIN pad is closed and the idle text shown again
        const auto c = chamadas();
        ASSERT_GE(c.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(c.end() - 3, c.end()),
                  (std::vector<std::string>{"ScopePPClose -> 0", "ScopePPOpenSecure -> 0", "ScopePPClose -> 0"}));
        EXPECT_TRUE(SERVIDORSCOPECONECTADO());
    }
    EXPECT_TRUE(caixas->caixas.empty());
}

TEST_F(Sessao, TransacaoAnteriorDesfeitaAvisadaUmaVez) {
    cenario("[sessao]\ndesfezAnterior = sim\n");
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    ASSERT_TRUE(ABRESESSAOTEF());
    FECHASESSAOTEF(0);
    EXPECT_EQ(textosCaixas(),
              std::vector<std::string>{"A transação TEF anterior foi desfeita (cancelada). Favor reter o cupom TEF!"});
    EXPECT_EQ(caixas->caixas[0].icone, Icone::Informacao);
}

// The start-up's close reports whether the session an earlier run left open was undone;
// before the operator is told, that run's pending rows follow the report, and the log has
// both the undo and what was settled.
TEST_F(Sessao, InicioAcertaAsVendasPendentesAntesDoAviso) {
    struct AlertasVendoATabela : AlertasGravados {
        std::vector<std::string> statusNaCaixa;
        int mostra(const Caixa& c) override {
            std::string st;
            dbf::Tabela& t = *dbf::areas().area("CONTROL");
            t.setOrdem(0);
            for (t.vaiTopo(); !t.eof(); t.pula(1)) st += t.texto("STATUS");
            statusNaCaixa.push_back(st);
            return AlertasGravados::mostra(c);
        }
    };
    configura("PRN", "GerarLog", "S");
    const struct {
        const char* nome;
        bool controleAnterior;  // the earlier run died with a transaction in the library
        const char* depois;
    } casos[] = {{"desfeita", true, "D DD"}, {"nada a desfazer", false, "  D "}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dbf::areas().fechaTodas();
        std::filesystem::remove("control.dbf");
        std::filesystem::remove("icontrol.cdx");
        std::filesystem::remove(NOMEARQUIVOLOG("Kelvoran"));
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
        venda::esquecePendentes();
        dbf::Tabela& t = *dbf::areas().area("CONTROL");
        for (const auto& [controle, st] : std::vector<std::pair<const char*, const char*>>{
                 {"ctl1", "P"}, {"ctl0", " "}, {"ctlD", "D"}, {"ctl2", "P"}}) {
            ASSERT_TRUE(t.adiciona());
            t.poeTexto("CONTROLE", controle);
            t.poeTexto("STATUS", st);
            t.confirma();
            t.destrava();
        }
        if (c.controleAnterior) escreve(controle("scope001.sc_"), "T;1001;300001;1000;ScopeCompraCartaoDebito\n");
        cenario("");  // a new process: the library remembers only its control files
        scope::reiniciaConexao();
        auto vendo = std::make_shared<AlertasVendoATabela>();
        Restaura volta = trocaAlertas(vendo);

        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
        std::string st;
        for (t.setOrdem(0), t.vaiTopo(); !t.eof(); t.pula(1)) st += t.texto("STATUS");
        EXPECT_EQ(st, c.depois);
        const std::string log = le(NOMEARQUIVOLOG("Kelvoran"));
        const std::size_t acerto = log.find("VENDAS PENDENTES DA EXECUÇÃO ANTERIOR ACERTADAS\r\n");
        EXPECT_NE(acerto, std::string::npos) << cp1252ParaUtf8(log);
        const std::size_t desfeita = log.find(
            "TRANSAÇÃO TEF ANTERIOR DESFEITA\r\n"
            "A transação TEF anterior foi desfeita (cancelada). Favor reter o cupom TEF!\r\n");
        if (c.controleAnterior) {
            EXPECT_EQ(eventos("# DESFEITA anterior").size(), 1u) << diario();
            ASSERT_EQ(vendo->caixas.size(), 1u);
            EXPECT_EQ(vendo->caixas[0].texto, "A transação TEF anterior foi desfeita (cancelada). Favor reter o cupom TEF!");
            EXPECT_EQ(vendo->statusNaCaixa, std::vector<std::string>{c.depois}) << "settled before the box";
            EXPECT_NE(desfeita, std::string::npos) << cp1252ParaUtf8(log);
        } else {
            EXPECT_TRUE(vendo->caixas.empty());
            EXPECT_EQ(desfeita, std::string::npos);
        }
    }
    dbf::areas().fechaTodas();
    venda::esquecePendentes();
}

TEST_F(Sessao, BibliotecaOcupadaAoFechar) {
    cenario("[sessao]\nfecharOcupado = 3\n");
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    EXPECT_EQ(conta("ScopeFechaSessaoTEF(0") , 4);
    EXPECT_EQ(pausas, std::vector<int>(3, scope::PAUSA_OCUPADO_MS)) << "a pause between busy answers";
    EXPECT_TRUE(caixas->caixas.empty());

    // a library that never stops being busy: a bounded number of tries, then its alert
    cenario("[sessao]\nfecharOcupado = 100000\n");
    scope::reiniciaConexao();
    pausas.clear();
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    EXPECT_EQ(pausas.size(), static_cast<std::size_t>(scope::TENTATIVAS_OCUPADO));
    EXPECT_EQ(conta("ScopeFechaSessaoTEF("), scope::TENTATIVAS_OCUPADO + 1);
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].titulo, "Erro do Scope - código: 65024");
}

TEST_F(Sessao, ModoConexaoPorTransacao) {
    configura("PRN", "ConectarCadaTransacao", "S");
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    EXPECT_FALSE(SERVIDORSCOPECONECTADO()) << "the start-up ends disconnected";
    EXPECT_EQ(esperasDe(15000), 1);
    EXPECT_EQ(chamadas().back(), "ScopeClose -> 0");

    for (int acao : {1, 0}) {
        SCOPED_TRACE(acao);
        limpaDiario();
        ASSERT_TRUE(ABRESESSAOTEF());
        EXPECT_TRUE(SERVIDORSCOPECONECTADO());
        EXPECT_EQ(conta("ScopeOpen("), 1) << "each session connects";
        EXPECT_EQ(chamadas().back(), "ScopePPOpenSecure -> 0");
        EXPECT_EQ(conta("ScopeAbreSessaoTEF"), 1);
        ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
        ASSERT_EQ(conduzOperacao(), 0);
        limpaDiario();
        FECHASESSAOTEF(acao);
        EXPECT_FALSE(SERVIDORSCOPECONECTADO());
        EXPECT_EQ(chamadas(), (std::vector<std::string>{"ScopeFechaSessaoTEF -> 0", "ScopePPClose -> 0",
                                                        "ScopeStatus -> 0", "ScopePPClose -> 211", "ScopeClose -> 0"}));
    }
    // kept connection: the close leaves it open
    ASSERT_TRUE(ABRESESSAOTEF());
    FECHASESSAOTEF(1, true);
    EXPECT_TRUE(SERVIDORSCOPECONECTADO());
    EXPECT_TRUE(caixas->caixas.empty());
}

TEST_F(Sessao, ArquivosDeControleAntigos) {
    cenario("[sessao]\nfalhaConfirmacao = sim\n");
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());

    // left by an earlier run: deleted, and the session opens
    escreve(controle("scope001.sc_"), "T;1;2;3\n");
    escreve(controle("OUTRO.SC_"), "x");
    escreve(controle("manter.txt"), "x");
    limpaDiario();
    ASSERT_TRUE(ABRESESSAOTEF());
    EXPECT_EQ(conta("ScopeAbreSessaoTEF() -> 0xFF36"), 1);
    EXPECT_FALSE(existe(controle("OUTRO.SC_")));
    EXPECT_TRUE(existe(controle("manter.txt")));
    EXPECT_TRUE(caixas->caixas.empty());
    FECHASESSAOTEF(0);

    // a control file that cannot be deleted
    std::filesystem::create_directories(controle("preso.sc_"));
    escreve(controle("scope001.sc_"), "x");
    iconeTray = "TudoOff";
    EXPECT_FALSE(ABRESESSAOTEF());
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto,
              "Não foi possível remover arquivos de controle do TEF do C:\\\r\nCódigo do erro: " + std::to_string(EISDIR));
    EXPECT_EQ(iconeTray, "BancoOk");
    std::filesystem::remove(controle("preso.sc_"));

    // the library says so but there are none
    cenario("[sessao]\nabrir = FF36\n");
    scope::reiniciaConexao();
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    caixas->caixas.clear();
    EXPECT_FALSE(ABRESESSAOTEF());
    EXPECT_EQ(textosCaixas(), std::vector<std::string>{"Arquivos de controle do TEF não encontrados no C:\\"});
}

// The library writes its control files in the folder scope.ini names: the recovery from stale
// ones looks there (the root of C: only when no folder is named), with the same texts.
TEST_F(Sessao, ArquivosDeControleNaPastaDoScopeIni) {
    const struct {
        const char* nome;
        std::string configurada;
        std::string pasta;
    } casos[] = {
        {"pasta do Windows", "C:\\Kelvoran\\", dir / "c/Kelvoran"},
        {"pasta do Linux", "  " + (dir / "controle/") + "  ", dir / "controle"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::create_directories(c.pasta);
        ATUALIZASCOPEINI("0001", "001", "127.0.0.1", "2046", "", "", 60, true, false, false, c.configurada, "", 0);
        cenario("[sessao]\nfalhaConfirmacao = sim\n");
        scope::reiniciaConexao();
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
        escreve(c.pasta + "/velho.sc_", "T;1;2;3\n");
        escreve(controle("raiz.sc_"), "x");
        limpaDiario();
        caixas->caixas.clear();
        EXPECT_TRUE(ABRESESSAOTEF());
        const auto cs = chamadas();
        EXPECT_EQ(std::count(cs.begin(), cs.end(), "ScopeAbreSessaoTEF -> 0xFF36"), 1);
        EXPECT_EQ(std::count(cs.begin(), cs.end(), "ScopeAbreSessaoTEF -> 0"), 1);
        EXPECT_FALSE(existe(c.pasta + "/velho.sc_"));
        EXPECT_TRUE(existe(controle("raiz.sc_"))) << "not the library's folder";
        EXPECT_TRUE(caixas->caixas.empty()) << textosCaixas()[0];
        FECHASESSAOTEF(0);
        std::string cErro;
        EXCLUIARQUIVOSSC_(cErro);
        EXPECT_EQ(cErro, "Arquivos de controle do TEF não encontrados no C:\\");
        std::filesystem::remove(controle("raiz.sc_"));
    }
    // no folder named: the root
    ATUALIZASCOPEINI("0001", "001", "127.0.0.1", "2046", "", "", 60, true, false, false, "", "", 0);
    escreve(controle("raiz.sc_"), "x");
    std::string cErro;
    EXCLUIARQUIVOSSC_(cErro);
    EXPECT_EQ(cErro, "");
    EXPECT_FALSE(existe(controle("raiz.sc_")));
}

TEST_F(Sessao, ArquivosDeControleRecriadosSemFim) {
    cenario("[sessao]\nfalhaConfirmacao = sim\n");
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    escreve(controle("scope001.sc_"), "x");
    // the library makes a new control file each time: the opening gives up after its rounds
    aoPausar = [this] { escreve(controle("scope001.sc_"), "x"); };
    EXPECT_FALSE(ABRESESSAOTEF());
    EXPECT_EQ(conta("ScopeAbreSessaoTEF() -> 0xFF36"), scope::RODADAS_ARQUIVOS_CONTROLE + 1);
    EXPECT_EQ(pausas, std::vector<int>(scope::RODADAS_ARQUIVOS_CONTROLE, scope::PAUSA_ARQUIVOS_CONTROLE_MS));
    EXPECT_EQ(textosCaixas(), std::vector<std::string>{"65334 - " + PEGAMENSAGEMERROSCOPE(0xFF36)});
}

TEST_F(Sessao, PinPadAoAbrirASessao) {
    // the start-up opens the PIN pad twice (idle text before and after the undo)
    const struct {
        const char* abrir;
        bool abre;
        int aberturas;  // after a failure, one more for the idle text after the undo
        int alerta;
    } casos[] = {
        {"0 0 34 0", true, 2, 0},
        {"0 0 34 34 34 0", true, 4, 0},
        {"0 0 34 34 34 34", false, 5, 34},
        {"0 0 31", false, 2, 31},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.abrir);
        cenario(std::string("[pinpad]\nabrir = ") + c.abrir + "\n");
        scope::reiniciaConexao();
        caixas->caixas.clear();
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
        limpaDiario();
        EXPECT_EQ(ABRESESSAOTEF(), c.abre);
        EXPECT_EQ(conta("ScopePPOpenSecure("), c.aberturas);
        if (c.abre) {
            EXPECT_TRUE(caixas->caixas.empty());
            FECHASESSAOTEF(0);
        } else {
            ASSERT_EQ(caixas->caixas.size(), 1u);
            EXPECT_EQ(caixas->caixas[0].titulo, "Erro do Scope - código: " + std::to_string(c.alerta));
            EXPECT_EQ(conta("ScopeFechaSessaoTEF(0"), 1) << "the session is undone";
            EXPECT_EQ(iconeTray, "BancoOk");
        }
    }
}

// A further payment of a multi-payment sale uses the session of the first. The shared PIN
// pad that a wallet's QR code closed meanwhile is opened again for the card; when that fails
// the session, with the earlier payments in it, is not undone.
TEST_F(Sessao, VendaComVariosPagamentosUsaASessaoAberta) {
    bool multi = false;
    ganchosPdv().sessaoMultiTefEmAndamento = [&multi] { return multi; };
    const struct {
        const char* nome;
        const char* abrir;  // start-up twice, the first payment's session, then the reopening
        bool fechadoPelaCarteira;
        bool abre;
        std::vector<std::string> chamadas;
        int alerta;
    } casos[] = {
        {"PIN pad as the first payment left it", "0 0 0", false, true, {}, 0},
        {"PIN pad closed by the QR code", "0 0 0 0", true, true, {"ScopePPOpenSecure -> 0"}, 0},
        {"reopening that fails", "0 0 0 31", true, false, {"ScopePPOpenSecure -> 31"}, 31},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cenario(std::string("[pinpad]\nabrir = ") + c.abrir + "\n");
        scope::reiniciaConexao();
        multi = false;
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
        ASSERT_TRUE(ABRESESSAOTEF());
        multi = true;
        if (c.fechadoPelaCarteira) {
            ASSERT_EQ(FECHAPINPADSCOPE(), 0);
        }
        caixas->caixas.clear();
        iconeTray = "TudoOff";
        limpaDiario();
        EXPECT_EQ(ABRESESSAOTEF(), c.abre);
        EXPECT_EQ(chamadas(), c.chamadas) << diario();
        if (c.abre) {
            EXPECT_TRUE(caixas->caixas.empty());
        } else {
            ASSERT_EQ(caixas->caixas.size(), 1u);
            EXPECT_EQ(caixas->caixas[0].titulo, "Erro do Scope - código: " + std::to_string(c.alerta));
            EXPECT_EQ(iconeTray, "BancoOk");
        }
        multi = false;
        FECHASESSAOTEF(0);
    }
}

TEST_F(Sessao, ReiniciarSemPergunta) {
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    limpaDiario();
    for (std::optional<int32_t> c : {std::optional<int32_t>{}, std::optional<int32_t>{0}, std::optional<int32_t>{-1}})
        EXPECT_FALSE(REINICIARTRANSACAO(c));
    EXPECT_TRUE(caixas->caixas.empty());
    EXPECT_TRUE(linhas().empty());
}

TEST_F(Sessao, ReiniciarComPerguntaSimNao) {
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    const struct {
        int32_t codigo;
        int resposta;  // button index: 0 Sim, 1 Não
        bool repete;
        const char* texto;
    } casos[] = {
        {0xFC7D, 0, false, "DESEJA REALMENTE CANCELAR A TRANSAÇÃO ?"},
        {0xFC7D, 1, true, "DESEJA REALMENTE CANCELAR A TRANSAÇÃO ?"},
        {0xFF36, 0, true, "Arquivos de controle do TEF não encontrados na unidade C:\r\n\r\nDESEJA TENTAR NOVAMENTE ?"},
        {0xFF36, 1, false, "Arquivos de controle do TEF não encontrados na unidade C:\r\n\r\nDESEJA TENTAR NOVAMENTE ?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.codigo) + " " + std::to_string(c.resposta));
        ASSERT_TRUE(ABRESESSAOTEF());
        limpaDiario();
        caixas->caixas.clear();
        caixas->respostas = {c.resposta};
        EXPECT_EQ(REINICIARTRANSACAO(c.codigo), c.repete);
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, c.texto);
        EXPECT_EQ(caixas->caixas[0].titulo, "Atenção!");
        EXPECT_EQ(conta("ScopeFechaSessaoTEF(0"), c.repete ? 1 : 0) << "a run again undoes the session first";
        if (!c.repete) FECHASESSAOTEF(0);
    }
}

TEST_F(Sessao, ReiniciarPerguntaTentarNovamente) {
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    const struct {
        int32_t codigo;
        const char* ultimaMensagem;
        const char* botao;  // empty: the transaction time-out closes the dialog
        bool repete;
        int reiniciosVpn;
    } casos[] = {
        {0xFFFF, "TRANSACAO NEGADA", "Sim", true, 0},
        {0xFFFF, "", "Não", false, 0},
        {0xFF00, "", "Sim", true, 1},
        {0xFF02, "CARTAO REMOVIDO", "", false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.codigo) + " " + c.botao);
        ASSERT_TRUE(ABRESESSAOTEF());
        limpaDiario();
        servicos->comandos.clear();
        scope::setUltimaMensagemOperador(c.ultimaMensagem);
        const std::string esperado = *c.ultimaMensagem ? c.ultimaMensagem : PEGAMENSAGEMERROSCOPE(c.codigo);
        if (!*c.botao)
            operador->tempoNoDialogo(Passo::MENSAGEMTENTARNOVAMENTE);
        else
            operador->responde(Passo::MENSAGEMTENTARNOVAMENTE, "", std::string(c.botao) == "Sim");
        const auto antes = operador->vistos("MENSAGEMTENTARNOVAMENTE|").size();
        EXPECT_EQ(REINICIARTRANSACAO(c.codigo), c.repete);
        operador->confere();
        const auto perguntas = operador->vistos("MENSAGEMTENTARNOVAMENTE|");
        ASSERT_EQ(perguntas.size(), antes + 1);
        EXPECT_EQ(perguntas.back(), "MENSAGEMTENTARNOVAMENTE|" + esperado);
        EXPECT_EQ(servicos->comandos.size(), 2u * c.reiniciosVpn);
        EXPECT_EQ(conta("ScopeFechaSessaoTEF(0"), c.repete ? 1 : 0);
        if (!c.repete) FECHASESSAOTEF(0);
    }
    EXPECT_TRUE(caixas->caixas.empty());
}

// A retry inside an open multi-payment sale must not undo the sale's approved payments.
TEST_F(Sessao, ReiniciarComVariosPagamentosNaoDesfazOsAprovados) {
    cenario("[operacao]\npasso = aprova\n"
            "[operacao]\npasso = estado FCFF linha2=\"TRANSACAO NEGADA\"\npasso = fim FFFF\n"
            "[operacao]\npasso = estado FC7D\n"
            "[operacao]\npasso = aprova\n");
    ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
    bool multi = false;
    ganchosPdv().sessaoMultiTefEmAndamento = [&] { return multi; };
    ASSERT_TRUE(ABRESESSAOTEF());
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    ASSERT_EQ(conduzOperacao(), 0);
    multi = true;  // the POS asked for more payments

    // second payment declined, the operator runs it again
    ASSERT_TRUE(ABRESESSAOTEF());
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("500"), 0);
    ASSERT_EQ(conduzOperacao(), 0xFFFF);
    operador->responde(Passo::MENSAGEMTENTARNOVAMENTE, "", 1);
    EXPECT_TRUE(REINICIARTRANSACAO(0xFFFF));
    operador->confere();

    // the next run stops at 0xFC7D and the operator does not want to cancel
    ASSERT_TRUE(ABRESESSAOTEF());
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("500"), 0);
    ASSERT_EQ(SCOPESTATUS(), 0xFC7D);
    caixas->respostas = {1};
    EXPECT_TRUE(REINICIARTRANSACAO(0xFC7D));
    EXPECT_EQ(eventos("# CANCELADA").size(), 1u) << "only the pending operation is cancelled";

    ASSERT_TRUE(ABRESESSAOTEF());
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("500"), 0);
    ASSERT_EQ(conduzOperacao(), 0);
    EXPECT_TRUE(eventos("# DESFEITA").empty()) << diario();
    FECHASESSAOTEF(1);
    const auto confirmadas = eventos("# CONFIRMADA");
    ASSERT_EQ(confirmadas.size(), 2u) << diario();
    EXPECT_NE(confirmadas[0].find("valor=1000"), std::string::npos);
    EXPECT_NE(confirmadas[1].find("valor=500"), std::string::npos);
    EXPECT_EQ(conta("ScopeAbreSessaoTEF"), 1) << "one library session for the whole sale";
}

}  // namespace
}  // namespace kel::teste
