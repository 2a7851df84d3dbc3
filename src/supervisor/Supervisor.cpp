#include "src/supervisor/Supervisor.h"

#include <filesystem>
#include <optional>

#include "platform/gui/Aplicacao.h"
#include "platform/win/EscritaAtomica.h"
#include "platform/win/Ini.h"
#include "platform/win/Servicos.h"
#include "src/app/MyWindow.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Hash.h"
#include "src/common/Instalacao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/pdv/MonitoraDiretorio.h"
#include "src/supervisor/StatusConexao.h"

namespace kel {

namespace {

namespace fs = std::filesystem;

constexpr int kTentativas = 5;
constexpr int kPausaMs = 200;
constexpr int kEsperaVpnMs = 3000;
// Scope's "server off line": the VPN may be down.
constexpr int kErroServidorForaDoAr = 65280;

const char* kSuporte = "Favor entrar em contato com suporte técnico";

struct Estado {
    std::optional<bool> conectado;
    std::optional<bool> terminou;
    std::optional<int> tentativas;
    bool reconectar = false;
    JanelaStatus janela;
    bool emExecucao = false;  // a run is going on (its loop serves messages)
    bool recomecar = false;   // a forced run was asked meanwhile
};

Estado& est() {
    static Estado e;
    return e;
}

enum class Fim { Falso, Verdadeiro, Recomeca };

std::string comMensagemPadrao(const std::string& m) {
    return m.empty() ? std::string("CNPJ desconfigurado!\r\n") + kSuporte : m;
}

bool existe(const std::string& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

void fechaJanela() {
    est().janela.fecha();
    est().janela = JanelaStatus();
}

void configuraTef() {
    if (auto& f = ganchosSupervisor().configuraTef) return f();
    if (auto& f = ganchosApp().configuraTef) f();
}

void desconectaBanco() {
    if (auto& f = ganchosSupervisor().desconectaBanco) f();
}

int ultimoErroTef() {
    auto& g = ganchosSupervisor();
    auto& f = ISPARAMETRIZADOTEF_SITEF() ? g.pegaUltimoErroSitef : g.pegaUltimoErroTef;
    return f ? f() : 0;
}

void reiniciaOpenVpn() {
    win::reiniciaServico(instalacao::valor(win::kAjustePararOpenVpn, win::kPadraoPararOpenVpn),
                         instalacao::valor(win::kAjusteIniciarOpenVpn, win::kPadraoIniciarOpenVpn));
}

struct EmExecucao {
    EmExecucao() { est().emExecucao = true; }
    ~EmExecucao() { est().emExecucao = false; }
};

Fim rodada(bool lForcar) {
    auto& e = est();
    if (!e.conectado || lForcar) e.conectado = false;
    if (*e.conectado) return Fim::Verdadeiro;

    VERIFICACONFIGURACAOAUTOMATICA();
    VERIFICAPASTASPADROES();
    VERIFICASECONFIGURATEFINIFOIALTERADO();

    e.terminou = false;
    e.tentativas = kTentativas;
    int estado = 1;
    std::string cnpj = config::ler("CNXSRV", "CNPJ");
    fechaJanela();

    std::string mensagem;
    if (!CNPJVALIDO(cnpj, mensagem)) {
        e.janela = JANELASTATUSATUAL();
        e.janela.setTexto(mensagem);
        e.janela.setTextoBotao(ID_STATUS_RECONECTAR, "Configurações");
        e.janela.setAcaoBotao(ID_STATUS_RECONECTAR, configuraTef);
        e.janela.mostraBotoes(true);
        return Fim::Verdadeiro;
    }

    RECARREGARPARAMETROS();
    e.reconectar = false;
    e.janela = JANELASTATUSATUAL();
    e.janela.setTexto("Iniciando Zurivudovud EDO");

    for (;;) {
        relogio::espera(kPausaMs);
        gui::processaEventos();
        if (!oWindow()) {
            desconectaBanco();
            fechaJanela();
            return Fim::Falso;
        }
        if (e.recomecar) return Fim::Recomeca;
        if (*e.tentativas == 0) {
            if (!e.reconectar) continue;
            e.reconectar = false;
            e.tentativas = kTentativas;
            fechaJanela();
            e.janela = JANELASTATUSATUAL();
        }
        if (*e.conectado) break;
        // The window is left only through its buttons; should it be gone anyway, the
        // attempts go on in a new one instead of ending the run without a connection.
        if (!e.janela.aberta()) e.janela = JANELASTATUSATUAL();
        if (estado == 1) {
            e.janela.mostraBotoes(false);
            estado = 2;
        }
        const int tentativa = kTentativas + 1 - *e.tentativas;
        e.janela.setTexto("Aguardando conexão " + NOMEEMPRESATEF() + "... [" + std::to_string(tentativa) +
                          "/5] [ AGUARDE ]");
        e.janela.setTextoBotao(ID_STATUS_RECONECTAR, "Reconectar ao servidor TEF");
        if (INICIACONEXAOTEF()) {
            e.conectado = true;
            fechaJanela();
            break;
        }
        e.janela.setTexto("Falha ao iniciar o " + NOMEEMPRESATEF() + ".");
        const int erro = ultimoErroTef();
        // The code is Scope's; a SiTef code means nothing to the VPN.
        if ((*e.tentativas == kTentativas || *e.tentativas == 1) && erro == kErroServidorForaDoAr &&
            !ISPARAMETRIZADOTEF_SITEF()) {
            reiniciaOpenVpn();
            relogio::espera(kEsperaVpnMs);
        }
        e.tentativas = *e.tentativas - 1;
        if (*e.tentativas == 0) {
            const std::string detalhe = std::to_string(erro) + " - " + PEGAMENSAGEMERROSERVIDORTEF(erro);
            e.janela.setTexto("Sem Conexão Servidor Tef.\r\n" + detalhe.substr(0, 60) +
                              "\r\nEntrar em contato com suporte técnico");
            e.janela.mostraBotoes(true);
        }
    }

    e.terminou = true;
    desconectaBanco();
    if (!oWindow()) {
        MSGSTOP("Problema na execução do Dodaruvozoz Edavaz! Reinicie a aplicação.", "ATENÇÃO");
        return Fim::Falso;
    }
    if (auto& f = ganchosSupervisor().efetuaAutenticacaoShipay) f();
    if (e.recomecar) return Fim::Recomeca;
    MyWindow* w = oWindow();
    if (!w) return Fim::Falso;  // ended during the login
    MONITORARDIRETORIO(w->hWnd(), pastaRequisicao());
    return Fim::Verdadeiro;
}

}  // namespace

GanchosSupervisor& ganchosSupervisor() {
    static GanchosSupervisor g;
    return g;
}

bool VALIDACONEXAODOCLIENTE(bool lForcar) {
    auto& e = est();
    if (e.emExecucao) {
        // A tray double click inside the loop starts no run of its own; a save of the
        // configuration makes the running one start over with the new settings.
        if (lForcar) e.recomecar = true;
        return true;
    }
    for (;;) {
        Fim r;
        {
            EmExecucao guarda;
            e.recomecar = false;
            r = rodada(lForcar);
        }
        if (r != Fim::Recomeca) return r == Fim::Verdadeiro;
        lForcar = true;
    }
}

bool CLIENTEVALIDADO() { return est().conectado.value_or(false); }
bool SISTEMACONECTADO() { return est().terminou.value_or(false); }
bool TENTATIVASCONEXAOESGOTADAS() { return est().tentativas && *est().tentativas <= 0; }
void RECONECTARSISTEMA() { est().reconectar = true; }

bool INICIACONEXAOTEF() {
    auto& g = ganchosSupervisor();
    bool ok;
    if (config::ler("PRN", "HabilitarTEF", "S") == "N") {
        ok = true;
    } else if (ISPARAMETRIZADOTEF_SITEF()) {
        SETUTILIZAPINPAD(config::flagS("PRN", "PinPadHabilitado"));
        ok = g.gpIniciaConexaoSitef && g.gpIniciaConexaoSitef();
    } else {
        ok = g.inicializaComunicacaoScope && g.inicializaComunicacaoScope();
    }
    if (ok) SETAICONETRAY("ScopeOk");
    return ok;
}

std::string NOMEEMPRESATEF() { return ISPARAMETRIZADOTEF_SITEF() ? "SITEF" : "Scope"; }

std::string PEGAMENSAGEMERROSERVIDORTEF(int nErro) {
    auto& g = ganchosSupervisor();
    auto& f = ISPARAMETRIZADOTEF_SITEF() ? g.pegaMensagemErroSitef : g.pegaMensagemErroScope;
    return f ? f(nErro) : std::string();
}

bool CNPJVALIDO(std::string& cCNPJ, std::string& cMensagem) {
    if (!Trim(cCNPJ).empty()) {
        if (config::ler("CNXSRV", "ValidaOpenVPN", "S") == "N") return true;
        return CONFIGURACOESEXISTEMNOOPENVPN(cCNPJ, cMensagem);
    }
    const std::string arquivo = paths::achaSemCaixa(paths::atual(), "tef_conf.ini");
    if (existe(arquivo)) {
        const win::TIni tef(arquivo, true);
        const std::string cnpj = Trim(tef.Get("Empresa", "CNPJ"));
        if (!cnpj.empty()) {
            config::grava("CNXSRV", "CNPJ", config::formaTexto(cnpj));
            config::grava("CNXSRV", "PDV", config::formaTexto(Trim(tef.Get("Empresa", "PDV"))));
            config::grava("CNXSRV", "PinPad", config::formaTexto(Trim(tef.Get("Empresa", "PinPad"))));
            ATUALIZAMD5DOCONFIGURATEF_INI();
            cCNPJ = cnpj;
            return true;
        }
    } else if (config::ler("CNXSRV", "TefConf") == "S") {
        cMensagem = std::string("Arquivo TEF_CONF.INI não encontrado!\r\n") + kSuporte;
    }
    cMensagem = comMensagemPadrao(cMensagem);
    return false;
}

bool CONFIGURACOESEXISTEMNOOPENVPN(const std::string& cCNPJ, std::string& cMensagem) {
    // The client's "registry": its configuration folder and file extension.
    const std::string pasta = instalacao::valor("OpenVPNConfigDir", "/etc/openvpn/client");
    const std::string extensao = instalacao::valor("OpenVPNConfigExt", "conf");
    std::error_code ec;
    if (pasta.empty() || !fs::is_directory(pasta, ec)) {
        cMensagem = std::string("Programa OpenVPN não instalado nesta máquina!\r\n") + kSuporte;
        return false;
    }
    // The PDV names a file inside that folder and nothing else.
    const std::string pdv = Trim(config::ler("CNXSRV", "PDV"));
    const bool pdvValido = pdv.find('/') == std::string::npos && pdv.find('\\') == std::string::npos &&
                           pdv.find("..") == std::string::npos;
    const std::string nome = APENASNUMEROS(cCNPJ) + "pdv" + pdv + "." + extensao;
    if (!pdvValido || !existe(paths::achaSemCaixa(pasta, nome))) {
        cMensagem = std::string("Dados do CNPJ/PDV inválidos no programa OpenVPN!\r\n") + kSuporte;
        return false;
    }
    return true;
}

void VERIFICACONFIGURACAOAUTOMATICA() {
    const std::string arquivo = paths::achaSemCaixa(paths::atual(), "gp_conf.ini");
    auto& importa = ganchosSupervisor().importaIniConfiguracaoAutomatica;
    if (!importa || !existe(arquivo)) return;
    struct Apaga {
        const std::string& a;
        ~Apaga() {
            std::error_code ec;
            fs::remove(a, ec);
        }
    } apaga{arquivo};
    importa();
}

void VERIFICAPASTASPADROES() {
    CRIAPASTAPADRAO(paths::junta(paths::atual(), "atualizacao"));
    // Beside the request folder, as "<request folder>\..\Redecard" names it on Windows.
    for (const char* nome : {"Redecard", "visanet"}) {
        const std::string pasta = (fs::path(pastaRequisicao()) / ".." / nome).lexically_normal().string();
        CRIAPASTAPADRAO(pasta);
        const std::string dir = pasta.empty() ? "." : pasta;
        if (!existe(paths::achaSemCaixa(dir, "Kelvoran.ini"))) GRAVAKELVORANINI(paths::junta(dir, "Kelvoran.ini"));
    }
}

void CRIAPASTAPADRAO(const std::string& cPasta) {
    std::error_code ec;
    if (!fs::exists(cPasta, ec)) fs::create_directory(cPasta, ec);
}

void GRAVAKELVORANINI(const std::string& cArquivo) {
    win::OpcoesEscrita op;
    op.modo = 0644;
    op.mantemModo = true;
    win::gravaAtomico(cArquivo, "[REDE]\r\nRedeCard=ATIVO\r\nAmex=ATIVO\r\nVisanet=ATIVO\r\n", op);
}

void VERIFICASECONFIGURATEFINIFOIALTERADO() {
    const std::string store = GETINIOBJECT().arquivo();
    const std::string tef = paths::achaSemCaixa(paths::atual(), "tef_conf.ini");
    if (!existe(store) || !existe(tef)) return;
    if (md5ArquivoHex(store) != TEFCONFINI().Get("configuraTEF.ini", "MD5"))
        LOGCONFIGURACAO("ARQUIVO configuraTEF.ini ALTERADO FORA DO SISTEMA!\r\n" + std::string(80, '='));
}

std::string PEGAMD5IMAGEM() { return ""; }

namespace supervisor {
void reinicia() {
    fechaJanela();
    auto& e = est();
    e.conectado.reset();
    e.terminou.reset();
    e.tentativas.reset();
    e.reconectar = false;
    e.emExecucao = false;
    e.recomecar = false;
}
}  // namespace supervisor

}  // namespace kel
