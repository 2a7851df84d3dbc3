/*
 * Drives the PIN pad through the Scope library for texts, typed data, key confirmation and
 * capability checks. The shared connection state decides how: in exclusive mode texts go through
 * SCOPEPPDISPLAY, otherwise the device is opened for the job and the idle text is handed over with
 * the close. ABREPINPAD and FECHAPINPADSCOPE keep the open and disconnected flags of that state,
 * so other functions open and close through them. Captures start a request and then poll it until
 * the library gives a final code or a time limit passes, in which case the request is aborted.
 */
#include "src/scope/PinPadScope.h"

#include <algorithm>
#include <cstdlib>

#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Parametros.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/scope/EstadoScope.h"
#include "src/scope/ScopeRetornos.h"
#include "src/scope/ShellScope.h"

namespace kel {

namespace {

using scope::estadoConexao;

// One poll pause, serving messages; true while the bound has not passed.
bool aindaNoPrazo(std::int64_t nLimite) {
    // The pause comes before the clock check, so even the first poll of a capture happens 10 ms
    // after its start.
    relogio::espera(10);
    return relogio::msMonotonico() <= nLimite;
}

// Turns a name such as "COM3" into "3", the form the open call is given.
std::string digitosDaPorta(const std::string& cPorta) { return APENASNUMEROS(cPorta); }

// Opens the PIN pad for one capture unless it is kept open; a failure turns the tray
// icon yellow and tells the operator.
bool abrePinPadParaCaptura() {
    auto& e = estadoConexao();
    // In exclusive mode no open is made here, and the capture goes straight to its request.
    if (e.pinPadExclusivo) return true;
    RetornoScope nRet = scope::abrePinPadComRepeticao(e.portaPinPad);
    if (ACAOREALIZADACOMSUCESSO(nRet)) return true;
    scope::setaIconeTray("BancoOk");
    EXIBEMENSAGEMDEERRO(nRet);
    return false;
}

}  // namespace

namespace scope {
RetornoScope abrePinPadComRepeticao(const std::string& cPorta) {
    RetornoScope nRet = ABREPINPAD(cPorta);
    // Only a missing answer leads to repeats, up to three after the first try. Once repeating, any
    // failure code uses up a try, and the last code is returned.
    if (nRet == PP_SEM_RESPOSTA)
        for (int i = 0; i < 3 && !ACAOREALIZADACOMSUCESSO(nRet); ++i) nRet = ABREPINPAD(cPorta);
    return nRet;
}
}  // namespace scope

GanchosPinPadScope& ganchosPinPadScope() {
    static GanchosPinPadScope g;
    return g;
}

std::string OBTEMMENSAGEMPADRAOPINPAD() {
    const std::string cLinha1 = config::texto("PRN", "MensagemPadraoPinPad1", "");
    const std::string cLinha2 = config::texto("PRN", "MensagemPadraoPinPad2", "");
    if (cLinha1.empty() && cLinha2.empty()) return PadC("SEJA BEM VINDO", 16);
    // Each line is brought to 16 characters, so the second begins at the 17th; if only one is
    // configured, the other is blank.
    return PadC(cLinha1, 16) + PadC(cLinha2, 16);
}

std::string ULTIMAMENSAGEMPINPAD() {
    const std::string& c = estadoConexao().ultimaMensagemPinPad;
    return c.empty() ? OBTEMMENSAGEMPADRAOPINPAD() : c;
}

void EXIBEMENSAGEMNOPINPAD() { EXIBEMENSAGEMNOPINPAD(OBTEMMENSAGEMPADRAOPINPAD()); }

void EXIBEMENSAGEMNOPINPAD(const std::string& cTexto) {
    if (!GETUTILIZAPINPAD()) return;
    auto& e = estadoConexao();
    // Noted before the device is touched, so a text that could not be shown is still the one a
    // later close or capture puts back.
    e.ultimaMensagemPinPad = cTexto;
    RetornoScope nRet = ABREPINPAD(e.portaPinPad);
    if (!e.pinPadExclusivo && nRet == scope::PP_ABERTO_PELO_SCOPE) {
        // the library holds the PIN pad: from now on texts go through it, for good
        e.pinPadExclusivo = true;
        // Stored so that the mode outlives this run. Both places in this code that write the
        // configuration call ATUALIZAMD5DOCONFIGURATEF_INI straight afterwards; keep that pair
        // together.
        config::grava("PRN", "ComPPAberta", config::formaFlag(true));
        ATUALIZAMD5DOCONFIGURATEF_INI();
        MSGINFO("Pin-Pad configurado para uso exclusivo. Entre em contato com o suporte.");
    }
    // From here nRet is the code of the display call, and the open's code no longer counts.
    if (e.pinPadExclusivo) nRet = SCOPEPPDISPLAY(cTexto);
    if (!ACAOREALIZADACOMSUCESSO(nRet)) {
        scope::setaIconeTray("BancoOk");
        // Only these codes are worth repeating: up to five tries, each followed by 100 ms, through
        // the call that fits the mode. Other errors go straight to the check below.
        if (nRet == scope::PP_SEM_RESPOSTA || (nRet == scope::PP_DISPLAY_NAO_PERMITIDO && e.pinPadExclusivo)) {
            for (int i = 0; i < 5 && !ACAOREALIZADACOMSUCESSO(nRet); ++i) {
                nRet = e.pinPadExclusivo ? SCOPEPPDISPLAY(cTexto) : ABREPINPAD(e.portaPinPad);
                relogio::espera(100);
            }
        }
        // A device that was already open is no failure here: the icon returns to "ScopeOk" and the
        // text is still delivered.
        if (!ACAOREALIZADACOMSUCESSO(nRet) && nRet != scope::PP_JA_ABERTO) {
            EXIBEMENSAGEMDEERRO(nRet);
            return;
        }
        scope::setaIconeTray("ScopeOk");
    }
    // Outside exclusive mode this close is what delivers the text, since SCOPEPPDISPLAY was not
    // used.
    if (!e.pinPadExclusivo) FECHAPINPADSCOPE(cTexto);
}

RetornoScope ABREPINPAD(const std::string& cPorta) {
    RetornoScope nRet = SCOPEPPOPENSECURE(1, digitosDaPorta(cPorta));
    auto& e = estadoConexao();
    // Both flags are set anew by every open, so any answer other than disconnected lets
    // FECHAPINPADSCOPE call the library again.
    e.pinPadDesconectado = nRet == scope::PP_DESCONECTADO;
    e.pinPadAberto = ACAOREALIZADACOMSUCESSO(nRet) || nRet == scope::PP_JA_ABERTO;
    return nRet;
}

RetornoScope FECHAPINPADSCOPE() { return FECHAPINPADSCOPE(ULTIMAMENSAGEMPINPAD()); }

RetornoScope FECHAPINPADSCOPE(const std::string& cTexto) {
    auto& e = estadoConexao();
    if (e.pinPadDesconectado) return 0;
    RetornoScope nRet = SCOPEPPCLOSE(cTexto);
    // After any other failure the open flag stays as it was, since the close is not known to have
    // happened.
    if (ACAOREALIZADACOMSUCESSO(nRet) || nRet == scope::PP_NAO_ABERTO_PELA_APLICACAO) e.pinPadAberto = false;
    return nRet;
}

void FECHAPINPAD() {
    RetornoScope nRet = FECHAPINPADSCOPE();
    if (!ACAOREALIZADACOMSUCESSO(nRet) && nRet != scope::PP_NAO_ABERTO_PELA_APLICACAO) EXIBEMENSAGEMDEERRO(nRet);
}

std::string OBTEMPORTAPINPAD() {
    std::string cGravada = config::texto("CNXSRV", "PinPad", "");
    if (config::flagS("PRN", "PortaPPAutomatico", "N")) {
        // Blanks that the library writes over. If they stay untouched, the Trim below makes the
        // candidate empty and the next sources are tried.
        std::string cCandidata(48, ' ');
        if (ACAOREALIZADACOMSUCESSO(SCOPEPPGETCOMPORT(cCandidata)))
            cCandidata = "COM" + std::to_string(std::atoi(scope::textoDoBuffer(cCandidata).c_str()));
        cCandidata = Trim(cCandidata);
        if (cCandidata.empty()) {
            if (const auto& f = ganchosPinPadScope().portaPinPadNoRegistro) cCandidata = Trim(f());
            // Probing opens port after port, so it is left for the case where neither the library,
            // the hook nor the configuration gives a port.
            if (cCandidata.empty() && cGravada.empty()) LOCALIZAPORTAPINPAD(cCandidata);
        }
        // a candidate that begins the stored text counts as the same port
        if (!cCandidata.empty() && cGravada.compare(0, cCandidata.size(), cCandidata) != 0) {
            // Also reached when nothing was stored yet. Without a candidate the stored port stays
            // in force.
            cGravada = cCandidata;
            config::grava("CNXSRV", "PinPad", config::formaTexto(cGravada));
            ATUALIZAMD5DOCONFIGURATEF_INI();
        }
    }
    return digitosDaPorta(cGravada);
}

bool LOCALIZAPORTAPINPAD(std::string& cPorta) {
    std::vector<std::string> aPortas;
    if (const auto& f = ganchosPinPadScope().portasSeriais) aPortas = f();
    for (const std::string& cNome : aPortas) {
        // Only a successful open counts, so a port reported as already open is passed over. cPorta
        // changes only on a hit.
        if (ACAOREALIZADACOMSUCESSO(ABREPINPAD(cNome))) {
            cPorta = cNome;
            // The probe must not leave the port open, because the real use opens it again.
            FECHAPINPADSCOPE();
            return true;
        }
    }
    return false;
}

bool PINPAD_CAPTURACPFOUCNPJ(std::string& cDocumento) {
    // The length passed in chooses both the document type and the number of digits requested: 11
    // means CPF, anything else is handled as CNPJ.
    const std::size_t nTamanho = cDocumento.size();
    const std::string cTipo = nTamanho == 11 ? "CPF" : "CNPJ";
    if (!GETUTILIZAPINPAD()) return false;
    if (!abrePinPadParaCaptura()) return false;
    bool lRetorno = false;
    for (;;) {
        // The two spaces fill the first line to 16 characters, so the rest starts on the second.
        // The answer is ignored; the call only keeps the notice up for as long as three seconds.
        if (cTipo == "CNPJ") CONFIRMAPINPAD("INFORME O CNPJ  NA PROXIMA TELA", 3);
        RetornoScope nRet = SCOPEPPSTARTGETDATA(7, 0, static_cast<int32_t>(nTamanho));
        if (!ACAOREALIZADACOMSUCESSO(nRet)) {
            // closed below like every other end: left open, the next sale's open answers 14
            EXIBEMENSAGEMDEERRO(nRet);
            break;
        }
        // blanks again at each entry, so a shorter entry never keeps digits of the one before
        std::string cBuffer(nTamanho, ' ');
        // Taken anew for each entry, so a rejected number doesn't shorten the time for the next.
        const std::int64_t nLimite = relogio::msMonotonico() + scope::LIMITE_ESPERA_PINPAD_MS;
        bool lNoPrazo = true;
        do {
            lNoPrazo = aindaNoPrazo(nLimite);
            // Past the limit the library is not polled again; the time-out code put in its place
            // ends the loop and leads to the abort below.
            nRet = lNoPrazo ? SCOPEPPGETDATA(33, cBuffer) : RetornoScope(scope::PP_TEMPO_ESGOTADO);
        } while (nRet == scope::PP_PROCESSANDO || nRet == scope::PP_NOTIFICAR);
        if (!ACAOREALIZADACOMSUCESSO(nRet)) {
            if (nRet == scope::PP_TEMPO_ESGOTADO) SCOPEPPABORT();
            break;
        }
        const std::string cLido = scope::textoDoBuffer(cBuffer);
        if (!CPF_CNPJ_VALIDO(cLido, false, false)) {
            CONFIRMAPINPAD(cTipo + " INVALIDO", 3);
            continue;
        }
        // Without OK, whether refused or timed out, the loop asks for the number again, and
        // cDocumento stays as the caller passed it.
        if (CONFIRMAPINPAD("CONFIRMA O " + cTipo + ": " + PadR(cLido, 16), 0)) {
            cDocumento = cLido;
            lRetorno = true;
            break;
        }
    }
    FECHAPINPAD();
    return lRetorno;
}

bool PINPAD_CAPTURADADOS(std::string& cDado, const std::string& cMensagem) {
    if (!GETUTILIZAPINPAD()) return false;
    if (!abrePinPadParaCaptura()) return false;
    bool lRetorno = false;
    if (ACAOREALIZADACOMSUCESSO(SCOPEPPSTARTGETPIN(cMensagem))) {
        // At least 16 characters, even when the caller passes a shorter variable.
        std::string cBuffer(cDado.size() < 16 ? 16 : cDado.size(), ' ');
        const std::int64_t nLimite = relogio::msMonotonico() + scope::LIMITE_ESPERA_PINPAD_MS;
        RetornoScope nRet;
        do {
            if (!aindaNoPrazo(nLimite)) {
                SCOPEPPABORT();
                // Set by hand so that the check after the loop shows the time-out like any other
                // error.
                nRet = scope::PP_TEMPO_ESGOTADO;
                break;
            }
            nRet = SCOPEPPGETPIN(cBuffer);
        } while (nRet == scope::PP_PROCESSANDO || nRet == scope::PP_NOTIFICAR);
        if (ACAOREALIZADACOMSUCESSO(nRet)) {
            cDado = scope::textoDoBuffer(cBuffer);
            lRetorno = true;
        } else {
            EXIBEMENSAGEMDEERRO(nRet);
        }
    }
    // Also reached when the request could not start. In exclusive mode the device stays open, so
    // the last text is put back in place of the prompt.
    if (!estadoConexao().pinPadExclusivo)
        FECHAPINPAD();
    else
        SCOPEPPDISPLAY(ULTIMAMENSAGEMPINPAD());
    return lRetorno;
}

bool CONFIRMAPINPAD(const std::string& cTexto, int nSegundos) {
    SCOPEPPDISPLAY(cTexto);
    if (!ACAOREALIZADACOMSUCESSO(SCOPEPPSTARTGETKEY())) return false;
    const std::int64_t nInicio = relogio::msMonotonico();
    // Three seconds give a deadline 3000 ms after the start; -1 stands for none, and then only the
    // general limit of 300000 ms applies.
    const std::int64_t nPrazo = nSegundos > 0 ? nInicio + nSegundos * 1000LL : -1;
    const std::int64_t nLimite = nInicio + scope::LIMITE_ESPERA_PINPAD_MS;
    RetornoScope nRet = SCOPEPPGETKEY();
    // still waiting; function and clear keys are ignored
    auto esperando = [](const RetornoScope& r) { return r && (*r == 1 || (*r >= 4 && *r <= 8)); };
    // An absent code ends the wait as well, because the test needs a value before it compares.
    while (esperando(nRet)) {
        relogio::espera(10);
        const std::int64_t nAgora = relogio::msMonotonico();
        if ((nPrazo >= 0 && nAgora > nPrazo) || nAgora > nLimite) {
            SCOPEPPABORT();
            break;
        }
        nRet = SCOPEPPGETKEY();
    }
    if (nRet == scope::PP_TEMPO_ESGOTADO) SCOPEPPABORT();
    return ACAOREALIZADACOMSUCESSO(nRet);
}

bool TEMPINPADQUESUPORTAQRCODE(int& nLado) {
    // nLado is left untouched by this and the other early returns; it is set only once the
    // device's data has been read.
    if (!config::flagNaoN("PRN", "HabilitarTEF", "S") || ISPARAMETRIZADOTEF_SITEF()) return false;
    // The port the connection took from the configuration (and the library); before any
    // connection, the configuration's. None at all: no PIN pad to ask.
    const std::string& cConectada = estadoConexao().portaPinPad;
    const std::string cPorta = digitosDaPorta(cConectada.empty() ? OBTEMPORTAPINPAD() : cConectada);
    if (cPorta.empty()) return false;
    RetornoScope nRet = ABREPINPAD(cPorta);
    if (!ACAOREALIZADACOMSUCESSO(nRet) && nRet != scope::PP_JA_ABERTO) return false;
    // A device that was open before this call belongs to someone else's work, so the closes below
    // skip it.
    const bool lAbertoAntes = nRet == scope::PP_JA_ABERTO;
    std::string cInfo(255, ' ');
    if (!ACAOREALIZADACOMSUCESSO(SCOPEPPGETINFOEX(0, 255, cInfo))) {
        if (!lAbertoAntes) FECHAPINPADSCOPE();
        return false;
    }
    // Positions count from 1 and fields are four characters wide: 115 reads characters 115 to 118.
    // A field beyond the end of the answer counts as 0.
    auto numero = [&](std::size_t nPos) {
        return nPos + 4 <= cInfo.size() ? std::atoi(cInfo.substr(nPos - 1, 4).c_str()) : 0;
    };
    auto marcado = [&](std::size_t nPos) {
        return cInfo.size() >= nPos && cInfo[nPos - 1] != ' ' && cInfo[nPos - 1] != '0';
    };
    // The picture is square, so the smaller dimension rules: with "0320" and "0240" and the
    // default reduction of 5, the side is 235. It is set even when the answer turns out false.
    nLado = std::min(numero(115), numero(119)) -
            static_cast<int>(config::numero("PRN", "TamanhoReducaoQRCode", "5"));
    // Both marks are required; a blank or a '0' at either position means no support.
    const bool lSuporta = marcado(102) && marcado(123);
    // a PIN pad left open here would make the next card sale's open fail
    if (!lSuporta && !lAbertoAntes) FECHAPINPADSCOPE();
    return lSuporta;
}

}  // namespace kel
