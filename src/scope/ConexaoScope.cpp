#include "src/scope/ConexaoScope.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win/Ini.h"
#include "platform/win/Servicos.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/DialogosScope.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/scope/ComprovantesScope.h"
#include "src/scope/EstadoScope.h"
#include "src/scope/PinPadScope.h"
#include "src/scope/ScopeApi.h"
#include "src/scope/ScopeIni.h"
#include "src/scope/ScopeRetornos.h"
#include "src/scope/ShellScope.h"

namespace kel {

namespace scope {

EstadoConexao& estadoConexao() {
    static EstadoConexao e;
    return e;
}

namespace {
std::function<void(int)>& fPausa() {
    static std::function<void(int)> f;
    return f;
}
}  // namespace

void pausa(int ms) {
    if (fPausa()) return fPausa()(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setPausa(std::function<void(int ms)> f) { fPausa() = std::move(f); }
Restaura trocaPausa(std::function<void(int ms)> f) { return troca(fPausa(), std::move(f)); }

void reiniciaConexao() { estadoConexao() = EstadoConexao{}; }

std::string pastaArquivosControle() {
    // where the library writes them; the root of C: only when scope.ini names no folder
    std::string c = Trim(win::ini::ler(ARQUIVOSCOPEINI(), "SCOPEAPI", "ArqControlPath").value_or(""));
    c = paths::mapeia(c.empty() ? "C:\\" : c);
    while (c.size() > 1 && c.back() == '/') c.pop_back();
    return c;
}

}  // namespace scope

namespace {

using scope::estadoConexao;

bool sessaoMultiTefAberta() {
    const auto& f = ganchosPdv().sessaoMultiTefEmAndamento;
    return f && f();
}

// The VPN client's service, stopped and started again (commands from the installation,
// run without a shell), then 2 seconds serving messages.
void reiniciaVpn() {
    win::reiniciaServico(instalacao::valor(win::kAjustePararOpenVpn, win::kPadraoPararOpenVpn),
                         instalacao::valor(win::kAjusteIniciarOpenVpn, win::kPadraoIniciarOpenVpn));
    relogio::espera(2000);
}

std::string codigoETexto(const RetornoScope& nRet) {
    return std::to_string(nRet.value_or(scope::ERRO_GENERICO)) + " - " + PEGAMENSAGEMERROSCOPE(nRet);
}

// The session close; `aoFechar` gets the library's report whether it undid the previous
// transaction, once it closed, before the operator is told.
void fechaSessao(int nAcao, bool lManterConexao, const std::function<void(bool lDesfez)>& aoFechar);

// Undoes a failed run before it runs again. While a multi-payment sale is open the session
// also holds that sale's earlier approved payments, so only the operation that is still
// pending in the library is cancelled and the session stays as it is.
void desfazParaRepetir() {
    if (!sessaoMultiTefAberta()) {
        FECHASESSAOTEF(0);
        return;
    }
    RetornoScope nEstado = SCOPESTATUS();
    if (nEstado && (*nEstado == scope::EM_ANDAMENTO || scope::estadoDeColeta(*nEstado)))
        SCOPERESUMEPARAM(*nEstado, "", 4, 2);
}

}  // namespace

bool SERVIDORSCOPECONECTADO() { return estadoConexao().conectado; }

int PEGAULTIMOERROTEF() { return estadoConexao().ultimoErroAbertura; }

bool CARREGADLL() {
    void* h = scope::carregaBiblioteca("scopeapi.dll");
    if (!h) {
        MSGINFO("Erro ao carregar scopeapi.dll", "");
        return false;
    }
    // the library stays loaded for good; one reference is enough for that
    if (PEGAHANDLESCOPE() == h)
        scope::liberaBiblioteca(h);
    else
        SETHANDLESCOPE(h);
    return true;
}

bool INICIALIZACOMUNICACAOSCOPE() {
    auto& e = estadoConexao();
    if (e.conectado) {
        SCOPECLOSE();
        e.conectado = false;
    }
    if (!ABRECONEXAOSCOPE()) {
        scope::setaIconeTray("BancoOk");
        return false;
    }
    CONFIGURASCOPE();
    EXIBEMENSAGEMNOPINPAD();
    SCOPEMTEFONOFF(1);
    // whatever session the library still holds from before is undone, and the sales rows an
    // earlier run left pending follow what the library reports of it
    fechaSessao(0, true, [](bool lDesfez) { ACERTAVENDASPENDENTESANTERIORES(lDesfez); });
    if (CONECTARACADATRANSACAO()) {
        relogio::espera(15000);
        SCOPECLOSE();
        e.conectado = false;
    }
    return true;
}

bool ABRECONEXAOSCOPE() {
    auto& e = estadoConexao();
    if (e.conectado) return true;
    const std::string cEmpresa = config::ler("CNXSRV", "Empresa");
    const std::string cFilial = config::ler("CNXSRV", "Filial");
    const std::string cPdv = config::ler("CNXSRV", "PDV");
    e.portaPinPad = config::texto("CNXSRV", "PinPad");
    e.pinPadExclusivo = config::flagS("PRN", "ComPPAberta");
    e.ultimaMensagemPinPad = OBTEMMENSAGEMPADRAOPINPAD();
    SETUTILIZAPINPAD(config::flagS("PRN", "PinPadHabilitado"));
    if (Trim(cEmpresa).empty()) {
        MSGINFO("Configure a empresa!", "");
        return false;
    }
    if (!CARREGADLL()) return false;
    FECHAPINPAD();
    SCOPEVALIDAINTERFACEPP(GETUTILIZAPINPAD() ? 2 : 0);
    for (int nTentativa = 1; nTentativa <= 3; ++nTentativa) {
        RetornoScope nRet = SCOPEOPEN("2", cEmpresa, cFilial, cPdv);
        if (ACAOREALIZADACOMSUCESSO(nRet)) {
            e.portaPinPad = OBTEMPORTAPINPAD();
            e.conectado = true;
            return true;
        }
        if (nTentativa == 1 && nRet == scope::SERVIDOR_OFFLINE) reiniciaVpn();
        e.ultimoErroAbertura = nRet.value_or(scope::ERRO_GENERICO);
    }
    return false;
}

void CONFIGURASCOPE() {
    // called in this order; each failure gets its own alert afterwards
    const RetornoScope aResultados[] = {
        SCOPESETAPLCOLETA(),      // InterfaceColeta
        SCOPECONFIGURA(1, 1),     // CancelaOperacaoPinPad
        SCOPECONFIGURA(2, 0),     // ObterServicos
        SCOPECONFIGURA(16, 0),    // ImpressoraCarbonada
        SCOPECONFIGURA(8, 1),     // SenhaCriptografada
    };
    for (const RetornoScope& nRet : aResultados)
        if (!ACAOREALIZADACOMSUCESSO(nRet)) EXIBEMENSAGEMDEERRO(nRet);
}

namespace {

// Opens the shared PIN pad for a card operation unless the library keeps it; a failure turns
// the tray icon yellow and tells the operator. `lJaAbertoServe`: a PIN pad found open (14)
// serves.
bool abrePinPadDaOperacao(bool lJaAbertoServe) {
    auto& e = estadoConexao();
    if (!GETUTILIZAPINPAD() || e.pinPadExclusivo) return true;
    RetornoScope nRet = scope::abrePinPadComRepeticao(e.portaPinPad);
    if (ACAOREALIZADACOMSUCESSO(nRet) || (lJaAbertoServe && nRet == scope::PP_JA_ABERTO)) return true;
    scope::setaIconeTray("BancoOk");
    EXIBEMENSAGEMDEERRO(nRet);
    return false;
}

}  // namespace

bool ABRESESSAOTEF() {
    auto& e = estadoConexao();
    if (sessaoMultiTefAberta()) {
        // The session of the sale's first payment serves the others. A wallet's QR code on
        // the PIN pad ends with the PIN pad closed: the library reads the next card through
        // it, so it is opened again. A failure leaves the session, with the earlier payments
        // pending in it, as it is.
        return e.pinPadAberto || abrePinPadDaOperacao(true);
    }
    if (CONECTARACADATRANSACAO()) {
        if (!ABRECONEXAOSCOPE()) {
            scope::setaIconeTray("BancoOk");
            return false;
        }
        EXIBEMENSAGEMNOPINPAD();
    }
    int nRodadas = 0;
    for (;;) {
        RetornoScope nRet = SCOPEABRESESSAOTEF();
        if (ACAOREALIZADACOMSUCESSO(nRet)) break;
        std::string cErro;
        if (nRet == scope::ERRO_CONTROLE_ANTERIOR && nRodadas < scope::RODADAS_ARQUIVOS_CONTROLE) {
            ++nRodadas;
            EXCLUIARQUIVOSSC_(cErro);
            if (cErro.empty()) {
                // a library that keeps making new control files is given time, a few times
                scope::pausa(scope::PAUSA_ARQUIVOS_CONTROLE_MS);
                continue;
            }
        } else {
            cErro = codigoETexto(nRet);
        }
        scope::setaIconeTray("BancoOk");
        MSGALERT(cErro, "");
        return false;
    }
    if (!abrePinPadDaOperacao(false)) {
        FECHASESSAOTEF(0);
        return false;
    }
    return true;
}

void EXCLUIARQUIVOSSC_(std::string& cErro) {
    const std::string cPasta = scope::pastaArquivosControle();
    std::vector<std::string> aArquivos;
    if (DIR* d = opendir(cPasta.c_str())) {
        while (dirent* ent = readdir(d)) {
            const std::string n = ent->d_name;
            if (n.size() >= 4 && strcasecmp(n.c_str() + n.size() - 4, ".sc_") == 0) aArquivos.push_back(n);
        }
        closedir(d);
    }
    std::sort(aArquivos.begin(), aArquivos.end());
    if (aArquivos.empty()) {
        cErro = "Arquivos de controle do TEF não encontrados no C:\\";
        return;
    }
    for (const std::string& n : aArquivos) {
        // unlink removes a link itself, never what it points to, and refuses folders
        if (::unlink(paths::junta(cPasta, n).c_str()) != 0) {
            cErro = "Não foi possível remover arquivos de controle do TEF do C:\\\r\nCódigo do erro: " +
                    std::to_string(errno);
            return;
        }
    }
}

namespace {

void fechaSessao(int nAcao, bool lManterConexao, const std::function<void(bool lDesfez)>& aoFechar) {
    auto& e = estadoConexao();
    if (!e.conectado) return;
    int32_t nDesfez = 0;
    RetornoScope nRet = SCOPEFECHASESSAOTEF(nAcao, nDesfez);
    // a library that stays busy is asked again after a pause, a bounded number of times
    for (int i = 0; nRet == scope::EM_ANDAMENTO && i < scope::TENTATIVAS_OCUPADO; ++i) {
        scope::pausa(scope::PAUSA_OCUPADO_MS);
        nDesfez = 0;
        nRet = SCOPEFECHASESSAOTEF(nAcao, nDesfez);
    }
    if (ACAOREALIZADACOMSUCESSO(nRet)) {
        if (aoFechar) aoFechar(nDesfez != 0);
        if (nDesfez != 0) {
            const char* cAviso = "A transação TEF anterior foi desfeita (cancelada). Favor reter o cupom TEF!";
            // the box may be left open for ever on an unattended till: the log has it first
            GRAVALOG("TRANSAÇÃO TEF ANTERIOR DESFEITA", cAviso);
            MSGINFO(cAviso, "");
        }
        if (!e.pinPadExclusivo) FECHAPINPAD();
    } else {
        EXIBEMENSAGEMDEERRO(nRet);
    }
    if (CONECTARACADATRANSACAO() && !lManterConexao) {
        RetornoScope nStatus = SCOPESTATUS();
        for (int i = 0; nStatus == scope::EM_ANDAMENTO && i < scope::TENTATIVAS_OCUPADO; ++i) {
            scope::pausa(scope::PAUSA_OCUPADO_MS);
            nStatus = SCOPESTATUS();
        }
        FECHAPINPADSCOPE();
        SCOPECLOSE();
        e.conectado = false;
    } else {
        EXIBEMENSAGEMNOPINPAD();
    }
}

}  // namespace

void FECHASESSAOTEF(int nAcao, bool lManterConexao) { fechaSessao(nAcao, lManterConexao, nullptr); }

bool REINICIARTRANSACAO(std::optional<int32_t> nCodigo) {
    if (!nCodigo || *nCodigo == 0 || *nCodigo == scope::CANCELADA_PELO_OPERADOR) return false;
    const int32_t n = *nCodigo;
    if (n == scope::COLETA_CANCELAR) {
        if (MENSAGEMYESNO("DESEJA REALMENTE CANCELAR A TRANSAÇÃO ?")) return false;
        desfazParaRepetir();
        return true;
    }
    if (n == scope::ERRO_CONTROLE_ANTERIOR) {
        if (!MENSAGEMYESNO("Arquivos de controle do TEF não encontrados na unidade C:\r\n\r\nDESEJA TENTAR NOVAMENTE ?"))
            return false;
        desfazParaRepetir();
        return true;
    }
    std::string cTexto = PEGAULTIMAMENSAGEMOPERADOR();
    if (n == scope::SERVIDOR_OFFLINE) reiniciaVpn();
    if (cTexto.empty()) cTexto = PEGAMENSAGEMERROSCOPE(n);
    if (!MENSAGEMTENTARNOVAMENTE(cTexto)) return false;
    desfazParaRepetir();
    return true;
}

bool MENSAGEMTENTARNOVAMENTE(const std::string& cTexto) { return dialogosScope().tentarNovamente(cTexto); }

}  // namespace kel
