// The start-up supervisor in the init step: the attempts loop with its waits, texts,
// buttons and the VPN restart; the identity checks; the digest record; the default folders;
// the dropped configuration; runs asked while a run is going on.
#include <gtest/gtest.h>

#include "SupervisorFixture.h"
#include "src/common/Hash.h"
#include "src/common/Log.h"

using namespace kel;
using kel::teste::Supervisor;

namespace {

const std::string kSuporte = "Favor entrar em contato com suporte técnico";

// Serves messages in real time until `pronto`, for at most `limiteMs`.
bool servindoAte(const std::function<bool()>& pronto, int limiteMs = 5000) {
    const auto fim = relogio::msMonotonico() + limiteMs;
    while (!pronto()) {
        if (relogio::msMonotonico() > fim) return false;
        gui::esperaServindo(10);
    }
    return true;
}

void pede(const std::string& pasta, const std::string& id) {
    teste::escreve(pasta + "/intpos.tmp", "000-000 = ATV\r\n001-000 = " + id + "\r\n999-999 = 0\r\n");
    std::filesystem::rename(pasta + "/intpos.tmp", pasta + "/intpos.001");
}

std::string tentativa(const std::string& tef, int n) {
    return "Aguardando conexão " + tef + "... [" + std::to_string(n) + "/5] [ AGUARDE ]";
}

class Conexao : public Supervisor {
protected:
    bool atendeAtv(const std::string& pasta, const std::string& id) {
        pede(pasta, id);
        return servindoAte([&] {
            return teste::le(resp() + "/intpos.sts").find("001-000 = " + id + "\r\n") != std::string::npos;
        });
    }
};

TEST_F(Conexao, PrimeiraTentativaConectaAutenticaEIniciaOMonitor) {
    lojaConfigurada();
    resultados = {true};
    int shipay = 0;
    ganchosSupervisor().efetuaAutenticacaoShipay = [&] {
        ++shipay;
        EXPECT_FALSE(monitor::ativo());  // the watcher is the last step
        return true;
    };
    inicia();
    EXPECT_EQ(esperas, std::vector<int>{200});
    EXPECT_EQ(textosNasTentativas, std::vector<std::string>{tentativa("Scope", 1)});
    EXPECT_EQ(botoesNasTentativas, std::vector<bool>{false});
    EXPECT_TRUE(CLIENTEVALIDADO());
    EXPECT_TRUE(SISTEMACONECTADO());
    EXPECT_FALSE(TENTATIVASCONEXAOESGOTADAS());
    EXPECT_EQ(ICONETRAYATUAL(), "ScopeOk");
    EXPECT_TRUE(monitor::ativo());
    EXPECT_TRUE(teste::janelasStatus().empty());
    EXPECT_EQ(shipay, 1);
    EXPECT_EQ(desconexoes, 1);
    EXPECT_TRUE(saidas.empty());
    EXPECT_TRUE(servicos->comandos.empty());

    // once up, a double click on the tray does nothing
    duploCliqueNoTray();
    EXPECT_EQ(esperas.size(), 1u);
    EXPECT_EQ(inicios, 1);
    EXPECT_TRUE(teste::janelasStatus().empty());
    EXPECT_TRUE(atendeAtv(req(), "71"));
}

TEST_F(Conexao, HabilitarTefNConectaSemIniciarOBackEnd) {
    lojaConfigurada();
    config::grava("PRN", "HabilitarTEF", "N");
    inicia();
    EXPECT_EQ(inicios, 0);
    EXPECT_EQ(esperas, std::vector<int>{200});
    EXPECT_TRUE(CLIENTEVALIDADO());
    EXPECT_EQ(ICONETRAYATUAL(), "ScopeOk");
    EXPECT_TRUE(monitor::ativo());
    EXPECT_TRUE(atendeAtv(req(), "72"));
}

struct CasoFalhas {
    const char* nome;
    bool sitef;
    int erroScope, erroSitef;
    std::string textoErro;  // the back-end's text for every code
    std::vector<int> primeirasEsperas;
    std::vector<std::vector<std::string>> comandos;
    std::string detalhe;  // the second line of the final text
};
void PrintTo(const CasoFalhas& c, std::ostream* os) { *os << c.nome; }

const std::vector<std::string> kPara = {"/usr/bin/systemctl", "stop", "OpenVPNService"};
const std::vector<std::string> kInicia = {"/usr/bin/systemctl", "start", "OpenVPNService"};

class CincoFalhas : public Supervisor, public ::testing::WithParamInterface<CasoFalhas> {};

TEST_P(CincoFalhas, TextosEsperasVpnESair) {
    const auto& c = GetParam();
    lojaConfigurada();
    if (c.sitef) {
        config::grava("CNXSRV", "StatusTef", "1");
        config::grava("PRN", "PinPadHabilitado", "S");
        ganchosSupervisor().gpIniciaConexaoSitef = ganchosSupervisor().inicializaComunicacaoScope;
        ganchosSupervisor().inicializaComunicacaoScope = [] {
            ADD_FAILURE() << "Scope started with SiTef configured";
            return false;
        };
        ganchosSupervisor().pegaUltimoErroSitef = [&] { return c.erroSitef; };
        ganchosSupervisor().pegaMensagemErroSitef = [&](int n) { return std::to_string(n) + " " + c.textoErro; };
        ganchosSupervisor().pegaMensagemErroScope = [](int) {
            ADD_FAILURE() << "Scope's text with SiTef configured";
            return std::string();
        };
    } else {
        ganchosSupervisor().pegaMensagemErroScope = [&](int n) { return std::to_string(n) + " " + c.textoErro; };
    }
    erroScope = c.erroScope;
    const std::string tef = c.sitef ? "SITEF" : "Scope";
    bool visto = false;
    naEspera = [&](std::size_t) {
        if (visto || !TENTATIVASCONEXAOESGOTADAS()) return;
        visto = true;
        EXPECT_EQ(teste::textoStatus(), "Sem Conexão Servidor Tef.\r\n" + c.detalhe + "\r\nEntrar em contato com suporte técnico");
        EXPECT_EQ(teste::textoBotao(ID_STATUS_RECONECTAR), "Reconectar ao servidor TEF");
        EXPECT_TRUE(teste::botaoVisivel(ID_STATUS_RECONECTAR));
        EXPECT_TRUE(teste::botaoVisivel(ID_STATUS_SAIR));
        EXPECT_FALSE(SISTEMACONECTADO());
        EXPECT_FALSE(CLIENTEVALIDADO());
        EXPECT_FALSE(monitor::ativo());
        teste::clica(ID_STATUS_SAIR);
    };
    inicia();
    ASSERT_TRUE(visto);
    EXPECT_EQ(inicios, 5);
    std::vector<std::string> textos;
    for (int i = 1; i <= 5; ++i) textos.push_back(tentativa(tef, i));
    EXPECT_EQ(textosNasTentativas, textos);
    EXPECT_EQ(botoesNasTentativas, std::vector<bool>(5, false));
    ASSERT_GE(esperas.size(), c.primeirasEsperas.size());
    EXPECT_EQ(std::vector<int>(esperas.begin(), esperas.begin() + c.primeirasEsperas.size()), c.primeirasEsperas);
    EXPECT_EQ(servicos->comandos, c.comandos);
    EXPECT_EQ(GETUTILIZAPINPAD(), c.sitef);
    // "Sair" ended the program: the loop disconnected and the init step quit at once
    EXPECT_EQ(oWindow(), nullptr);
    EXPECT_EQ(saidas.size(), 1u);  // the init step quit at once
    EXPECT_EQ(desconexoes, 1);
    EXPECT_FALSE(SISTEMACONECTADO());
    EXPECT_TRUE(teste::janelasStatus().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CincoFalhas,
    ::testing::Values(
        CasoFalhas{"ScopeSemErroDeVpn", false, 65281, 0, "fora", {200, 200, 200, 200, 200, 200}, {},
                   "65281 - 65281 fora"},
        CasoFalhas{"ScopeForaDoArReiniciaVpnNaPrimeiraENaQuinta",
                   false,
                   65280,
                   0,
                   "servidor fora do ar",
                   {200, 3000, 200, 200, 200, 200, 3000, 200},
                   {kPara, kInicia, kPara, kInicia},
                   "65280 - 65280 servidor fora do ar"},
        CasoFalhas{"TextoCortadoEmSessentaCaracteres", false, 7, 0, std::string(70, 'x'), {200, 200}, {},
                   ("7 - 7 " + std::string(70, 'x')).substr(0, 60)},
        CasoFalhas{"SitefMostraOProprioErroSemReiniciarVpn",
                   true,
                   65280,
                   -12,
                   "sitef recusou",
                   {200, 200, 200, 200, 200, 200},
                   {},
                   "-12 - -12 sitef recusou"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Conexao, ComandosDaVpnVemDaInstalacao) {
    lojaConfigurada();
    instalacao::define(win::kAjustePararOpenVpn, "/opt/vpn/ctl \"parar agora\" tun0");
    instalacao::define(win::kAjusteIniciarOpenVpn, "");
    erroScope = 65280;
    resultados = {false, true};
    inicia();
    EXPECT_TRUE(CLIENTEVALIDADO());
    EXPECT_EQ(servicos->comandos, (std::vector<std::vector<std::string>>{{"/opt/vpn/ctl", "parar agora", "tun0"}}));
    EXPECT_EQ(esperas, (std::vector<int>{200, 3000, 200}));
}

TEST_F(Conexao, TentarNovamenteDaMaisCincoTentativas) {
    lojaConfigurada();
    resultados = {false, false, false, false, false, false, true};
    QWidget* antiga = nullptr;
    naEspera = [&](std::size_t) {
        if (antiga || !TENTATIVASCONEXAOESGOTADAS()) return;
        antiga = teste::janelaStatus();
        teste::clica(ID_STATUS_RECONECTAR);
    };
    inicia();
    ASSERT_NE(antiga, nullptr);
    EXPECT_EQ(inicios, 7);
    ASSERT_EQ(textosNasTentativas.size(), 7u);
    EXPECT_EQ(textosNasTentativas[5], tentativa("Scope", 1));
    EXPECT_EQ(textosNasTentativas[6], tentativa("Scope", 2));
    EXPECT_EQ(botoesNasTentativas[5], false);  // the new window starts without buttons
    EXPECT_TRUE(CLIENTEVALIDADO());
    EXPECT_TRUE(SISTEMACONECTADO());
    EXPECT_FALSE(TENTATIVASCONEXAOESGOTADAS());
    EXPECT_TRUE(monitor::ativo());
    EXPECT_TRUE(teste::janelasStatus().empty());
    EXPECT_TRUE(saidas.empty());
}

TEST_F(Conexao, JanelaPrincipalFechadaDuranteOLaco) {
    lojaConfigurada();
    naEspera = [&](std::size_t n) {
        if (n == 2) {
            ENCERRAAPLICACAO();
        }
    };
    inicia();
    EXPECT_EQ(inicios, 1);
    EXPECT_EQ(esperas.size(), 2u);
    EXPECT_EQ(desconexoes, 1);
    EXPECT_EQ(saidas.size(), 1u);  // the init step quit at once
    EXPECT_FALSE(SISTEMACONECTADO());
    EXPECT_FALSE(CLIENTEVALIDADO());
    EXPECT_FALSE(monitor::ativo());
}

TEST_F(Conexao, JanelaFechadaDuranteOInicioDoBackEndMostraAParada) {
    lojaConfigurada();
    teste::ComAlertas caixas(false);
    caixas->respostas = {0};
    ganchosSupervisor().inicializaComunicacaoScope = [] {
        ENCERRAAPLICACAO();
        return true;
    };
    inicia();
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Problema na execução do Dodaruvozoz Edavaz! Reinicie a aplicação.");
    EXPECT_EQ(caixas->caixas[0].titulo, "ATENÇÃO");
    EXPECT_EQ(caixas->caixas[0].icone, Icone::Parada);
    EXPECT_EQ(saidas.size(), 1u);  // the init step quit at once
    EXPECT_EQ(desconexoes, 1);
    EXPECT_FALSE(monitor::ativo());
}

TEST_F(Conexao, DuploCliqueEFechamentoDuranteOLacoNaoInterrompem) {
    lojaConfigurada();
    resultados = {false, false, true};
    naEspera = [&](std::size_t n) {
        if (n != 2) return;
        const std::size_t antes = esperas.size();
        duploCliqueNoTray();
        EXPECT_EQ(esperas.size(), antes) << "a second run started inside the first";
        ASSERT_NE(teste::janelaStatus(), nullptr);
        teste::janelaStatus()->close();  // the window manager's close box
        gui::processaEventos();
        EXPECT_EQ(teste::janelasStatus().size(), 1u);
        EXPECT_FALSE(SISTEMACONECTADO());
    };
    inicia();
    EXPECT_EQ(inicios, 3);
    EXPECT_EQ(textosNasTentativas.back(), tentativa("Scope", 3));
    EXPECT_TRUE(CLIENTEVALIDADO());
    EXPECT_TRUE(monitor::ativo());
    EXPECT_TRUE(teste::janelasStatus().empty());
}

TEST_F(Conexao, RodadaForcadaDuranteOLacoRecomecaComAsNovasConfiguracoes) {
    lojaConfigurada();
    resultados = {false, true};
    naEspera = [&](std::size_t n) {
        if (n == 2) {
            EXPECT_TRUE(VALIDACONEXAODOCLIENTE(true));
        }
    };
    inicia();
    EXPECT_EQ(textosNasTentativas, (std::vector<std::string>{tentativa("Scope", 1), tentativa("Scope", 1)}));
    EXPECT_EQ(esperas.size(), 3u);
    EXPECT_TRUE(CLIENTEVALIDADO());
    EXPECT_TRUE(monitor::ativo());
    EXPECT_EQ(teste::janelasStatus().size(), 0u);
}

TEST_F(Conexao, RodadaForcadaDepoisDeConectadoVigiaANovaPastaDeRequisicao) {
    lojaConfigurada();
    resultados = {true, true};
    inicia();
    ASSERT_TRUE(CLIENTEVALIDADO());
    const std::string nova = dir / "REQ2";
    std::filesystem::create_directories(nova);
    config::grava("PRN", "PathREQ", "\"" + nova + "\"");
    RESETCAMINHOSDASPASTAS();
    EXPECT_TRUE(VALIDACONEXAODOCLIENTE(false));  // up: nothing to do
    EXPECT_EQ(inicios, 1);
    EXPECT_TRUE(VALIDACONEXAODOCLIENTE(true));
    EXPECT_EQ(inicios, 2);
    EXPECT_TRUE(atendeAtv(nova, "73"));
}

// The identity checks that stop the run with the status window left open.
struct CasoIdentidade {
    const char* nome;
    std::function<void(const teste::TempDir&)> prepara;
    std::string mensagem;
};
void PrintTo(const CasoIdentidade& c, std::ostream* os) { *os << c.nome; }

void cnpjEVpn(const teste::TempDir& d, const std::string& pdv) {
    config::grava("CNXSRV", "CNPJ", "\"12.345.678/0001-99\"");
    config::grava("CNXSRV", "PDV", "\"" + pdv + "\"");
    instalacao::define("OpenVPNConfigDir", d / "vpn");
}

class Identidade : public Supervisor, public ::testing::WithParamInterface<CasoIdentidade> {};

TEST_P(Identidade, JanelaComConfiguracoesESair) {
    const auto& c = GetParam();
    c.prepara(dir);
    int configuracoes = 0;
    ganchosSupervisor().configuraTef = [&] { ++configuracoes; };
    inicia();
    EXPECT_TRUE(esperas.empty());
    EXPECT_EQ(inicios, 0);
    EXPECT_TRUE(saidas.empty());
    EXPECT_EQ(teste::textoStatus(), c.mensagem);
    EXPECT_EQ(teste::textoBotao(ID_STATUS_RECONECTAR), "Configurações");
    EXPECT_TRUE(teste::botaoVisivel(ID_STATUS_RECONECTAR));
    EXPECT_TRUE(teste::botaoVisivel(ID_STATUS_SAIR));
    EXPECT_FALSE(CLIENTEVALIDADO());
    EXPECT_FALSE(SISTEMACONECTADO());
    EXPECT_FALSE(TENTATIVASCONEXAOESGOTADAS());
    EXPECT_FALSE(monitor::ativo());
    teste::clica(ID_STATUS_RECONECTAR);
    EXPECT_EQ(configuracoes, 1);
    teste::clica(ID_STATUS_SAIR);
    EXPECT_EQ(oWindow(), nullptr);
}

const std::string kDesconfigurado = "CNPJ desconfigurado!\r\n" + kSuporte;
const std::string kVpnInvalido = "Dados do CNPJ/PDV inválidos no programa OpenVPN!\r\n" + kSuporte;

INSTANTIATE_TEST_SUITE_P(
    Casos, Identidade,
    ::testing::Values(
        CasoIdentidade{"SemCnpjNemTefConf", [](const teste::TempDir&) {}, kDesconfigurado},
        CasoIdentidade{"CnpjEmBranco",
                       [](const teste::TempDir&) { config::grava("CNXSRV", "CNPJ", "\"" + std::string(18, ' ') + "\""); },
                       kDesconfigurado},
        CasoIdentidade{"TefConfSemCnpj",
                       [](const teste::TempDir& d) { teste::escreve(d / "tef_conf.ini", "[Empresa]\r\nPDV=001\r\n"); },
                       kDesconfigurado},
        CasoIdentidade{"TefConfPerdido", [](const teste::TempDir&) { config::grava("CNXSRV", "TefConf", "S"); },
                       "Arquivo TEF_CONF.INI não encontrado!\r\n" + kSuporte},
        CasoIdentidade{"OpenVpnNaoInstalado", [](const teste::TempDir& d) { cnpjEVpn(d, "001"); },
                       "Programa OpenVPN não instalado nesta máquina!\r\n" + kSuporte},
        CasoIdentidade{"ArquivoDaLojaAusente",
                       [](const teste::TempDir& d) {
                           cnpjEVpn(d, "001");
                           std::filesystem::create_directories(d / "vpn");
                           teste::escreve(d / "vpn/12345678000199pdv002.conf", "");
                       },
                       kVpnInvalido},
        CasoIdentidade{"PdvQueSaiDaPastaDaVpn",
                       [](const teste::TempDir& d) {
                           // the file the PDV points at exists outside the VPN folder
                           cnpjEVpn(d, "x/../../alvo");
                           std::filesystem::create_directories(d / "vpn/12345678000199pdvx");
                           teste::escreve(d / "alvo.conf", "");
                       },
                       kVpnInvalido}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Conexao, ArquivoDaVpnDaLojaPassaComOsAjustesDaInstalacao) {
    config::grava("CNXSRV", "CNPJ", "\"12.345.678/0001-99\"");
    config::grava("CNXSRV", "PDV", "\" 007 \"");
    instalacao::define("OpenVPNConfigDir", dir / "vpn");
    instalacao::define("OpenVPNConfigExt", "ovpn");
    std::filesystem::create_directories(dir / "vpn");
    teste::escreve(dir / "vpn/12345678000199pdv007.ovpn", "");
    resultados = {true};
    inicia();
    EXPECT_TRUE(CLIENTEVALIDADO());
}

TEST_F(Conexao, CnpjVazioCopiadoDoTefConfSemVerificarAVpn) {
    teste::escreve(dir / "tef_conf.ini", "[Empresa]\r\nCNPJ=12.345.678/0001-99\r\nPDV=003\r\nPinPad=COM3\r\n");
    instalacao::define("OpenVPNConfigDir", dir / "sem-vpn");  // would fail the VPN check
    resultados = {true};
    inicia();
    EXPECT_TRUE(CLIENTEVALIDADO());
    const win::TIni& store = GETINIOBJECT();
    EXPECT_EQ(store.Get("CNXSRV", "CNPJ"), CRIPTOGRAFA("\"12.345.678/0001-99\""));
    EXPECT_EQ(store.Get("CNXSRV", "PDV"), CRIPTOGRAFA("\"003\""));
    EXPECT_EQ(store.Get("CNXSRV", "PinPad"), CRIPTOGRAFA("\"COM3\""));
    EXPECT_EQ(TEFCONFINI().Get("configuraTEF.ini", "MD5"), md5ArquivoHex(store.arquivo()));
    EXPECT_FALSE(teste::existe(NOMEARQUIVOLOG("tef_conf")));
}

struct CasoDigest {
    const char* nome;
    int tefConf;  // 0 none, 1 matching digest, 2 another digest
    bool registra;
};
void PrintTo(const CasoDigest& c, std::ostream* os) { *os << c.nome; }

class Digest : public Supervisor, public ::testing::WithParamInterface<CasoDigest> {};

TEST_P(Digest, RegistroDeAlteracaoForaDoSistema) {
    const auto& c = GetParam();
    voltas += relogio::trocaAgora([] {
        DataHora d;
        d.data = Data{2024, 3, 7};
        d.hora = 9;
        d.minuto = 5;
        d.segundo = 1;
        return d;
    });
    lojaConfigurada();
    if (c.tefConf >= 1) ATUALIZAMD5DOCONFIGURATEF_INI();
    if (c.tefConf == 2) TEFCONFINI().Set("configuraTEF.ini", "MD5", "0123456789abcdef0123456789abcdef");
    resultados = {true};
    inicia();
    EXPECT_TRUE(CLIENTEVALIDADO());  // nothing else happens
    const std::string log = dir / "tef_conf07-03-2024.log";
    if (c.registra) {
        EXPECT_EQ(teste::le(log), "07/03/2024 09:05:01: ARQUIVO configuraTEF.ini ALTERADO FORA DO SISTEMA!\r\n" +
                                      std::string(80, '=') + "\t\r\n");
    } else {
        EXPECT_FALSE(teste::existe(log));
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, Digest,
                         ::testing::Values(CasoDigest{"SemTefConf", 0, false}, CasoDigest{"DigestIgual", 1, false},
                                           CasoDigest{"DigestDiferente", 2, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

class Pastas : public Supervisor {};

const std::string kKelvoranIni = "[REDE]\r\nRedeCard=ATIVO\r\nAmex=ATIVO\r\nVisanet=ATIVO\r\n";

TEST_F(Pastas, PastasPadraoEKelvoranIniAoLadoDaPastaDeRequisicao) {
    std::filesystem::create_directories(dir / "visanet");
    teste::escreve(dir / "visanet/Kelvoran.ini", "meu");
    std::filesystem::remove(req());  // the folder beside it is found by name, not through it
    inicia();                        // stops at the CNPJ: the folders come first
    EXPECT_TRUE(std::filesystem::is_directory(dir / "atualizacao"));
    EXPECT_EQ(teste::le(dir / "Redecard/Kelvoran.ini"), kKelvoranIni);
    EXPECT_EQ(teste::le(dir / "visanet/Kelvoran.ini"), "meu");
    EXPECT_FALSE(teste::existe(req()));  // one level only, and never the request folder
}

TEST_F(Pastas, PastaDeRequisicaoConfiguradaEmFormaWindows) {
    instalacao::define("RaizDriveD", dir / "D");
    std::filesystem::create_directories(dir / "D/Loja/Entrada");
    config::grava("PRN", "PathREQ", "\"D:\\Loja\\Entrada\\\"");
    RESETCAMINHOSDASPASTAS();
    inicia();
    EXPECT_EQ(teste::le(dir / "D/Loja/Redecard/Kelvoran.ini"), kKelvoranIni);
    EXPECT_EQ(teste::le(dir / "D/Loja/visanet/Kelvoran.ini"), kKelvoranIni);
}

TEST_F(Pastas, GpConfImportadoEApagado) {
    teste::escreve(dir / "gp_conf.ini", "[CNXSRV]\r\n");
    int importacoes = 0;
    ganchosSupervisor().importaIniConfiguracaoAutomatica = [&] {
        ++importacoes;
        EXPECT_TRUE(teste::existe(dir / "gp_conf.ini"));
    };
    inicia();
    EXPECT_EQ(importacoes, 1);
    EXPECT_FALSE(teste::existe(dir / "gp_conf.ini"));
}

TEST_F(Pastas, GpConfFicaSemImportador) {
    teste::escreve(dir / "gp_conf.ini", "[CNXSRV]\r\n");
    inicia();
    EXPECT_TRUE(teste::existe(dir / "gp_conf.ini"));
}

}  // namespace
