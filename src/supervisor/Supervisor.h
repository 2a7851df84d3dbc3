// The start-up supervisor: brings the system from an open main window to serving requests
// (dropped configuration, default folders, configuration digest, the shop's CNPJ and its
// VPN configuration, up to five starts of the card back-end with a status window, the
// Shipay login and the request-folder watcher).
#pragma once
#include <functional>
#include <string>

namespace kel {

// The run. `lForcar` starts a new run even when the system is up (after a configuration
// save). True when it finished (connected, or stopped at an invalid CNPJ with the status
// window left open); false when the program is ending. A call made while a run is going
// on starts no second run: it returns true at once, and a forced one makes the running
// run start over once it gets the chance.
bool VALIDACONEXAODOCLIENTE(bool lForcar = false);
// The back-end was started (or the card TEF is off): requests may be served.
bool CLIENTEVALIDADO();
// The supervisor reached its end.
bool SISTEMACONECTADO();
// A run has used its five attempts and waits for a retry.
bool TENTATIVASCONEXAOESGOTADAS();
// Asks the waiting run for five more attempts.
void RECONECTARSISTEMA();

// Starts the card back-end once (nothing when [PRN] HabilitarTEF is "N"); the green tray
// icon on success.
bool INICIACONEXAOTEF();
// "SITEF" when SiTef is configured, else "Scope".
std::string NOMEEMPRESATEF();
// The active back-end's text for an error code.
std::string PEGAMENSAGEMERROSERVIDORTEF(int nErro);

// The shop-identity check; on failure `cMensagem` says why. An empty CNPJ is taken from
// tef_conf.ini when it holds one (and handed back in `cCNPJ`).
bool CNPJVALIDO(std::string& cCNPJ, std::string& cMensagem);
// The shop's VPN configuration file exists: <CNPJ digits>pdv<PDV>.<ext> in the folder of
// installation setting OpenVPNConfigDir (default /etc/openvpn/client; missing: the VPN
// client counts as not installed), ext from OpenVPNConfigExt (default "conf"). A PDV that
// holds a path separator or ".." names no file.
bool CONFIGURACOESEXISTEMNOOPENVPN(const std::string& cCNPJ, std::string& cMensagem);
// Imports a gp_conf.ini dropped in the current folder, then deletes it.
void VERIFICACONFIGURACAOAUTOMATICA();
// The folder "atualizacao" in the current folder, "Redecard" and "visanet" beside the
// request folder, each of these two with its Kelvoran.ini.
void VERIFICAPASTASPADROES();
// Creates the folder when it is missing (one level; failures are ignored).
void CRIAPASTAPADRAO(const std::string& cPasta);
// Writes the card networks' Kelvoran.ini.
void GRAVAKELVORANINI(const std::string& cArquivo);
// Logs an edit of configuraTEF.ini made outside the program (digest in tef_conf.ini).
void VERIFICASECONFIGURATEFINIFOIALTERADO();
// The expected digest of the shop logo: none is ever stored, so "".
std::string PEGAMD5IMAGEM();

// What the supervisor takes from subsystems that plug in later (src/app/Ligacoes.cpp
// fills them). Each empty hook has the default given.
struct GanchosSupervisor {
    // The import of gp_conf.ini. Empty: a dropped file is left where it is.
    std::function<void()> importaIniConfiguracaoAutomatica;
    // The configuration dialog (button "Configurações"). Empty: the tray menu's hook.
    std::function<void()> configuraTef;
    // Scope start-up and the code of its last failed open. Empty: false, 0.
    std::function<bool()> inicializaComunicacaoScope;
    std::function<int()> pegaUltimoErroTef;
    // SiTef start-up and its last error code. Empty: false, 0.
    std::function<bool()> gpIniciaConexaoSitef;
    std::function<int()> pegaUltimoErroSitef;
    // Each back-end's text for an error code. Empty: "".
    std::function<std::string(int)> pegaMensagemErroScope;
    std::function<std::string(int)> pegaMensagemErroSitef;
    // The Shipay login. Empty: nothing.
    std::function<bool()> efetuaAutenticacaoShipay;
    // Disconnects the central-database client. Empty: nothing.
    std::function<void()> desconectaBanco;
};
GanchosSupervisor& ganchosSupervisor();

namespace supervisor {
// Tests: forgets the state of earlier runs and closes the status window.
void reinicia();
}  // namespace supervisor

}  // namespace kel
