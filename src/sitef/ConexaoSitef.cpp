#include "src/sitef/ConexaoSitef.h"

#include <sys/stat.h>

#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/sitef/PinPadSitef.h"
#include "src/sitef/SitefApi.h"
#include "src/sitef/SitefIni.h"
#include "src/sitef/TabelasSitef.h"

namespace kel {

namespace {

struct Estado {
    std::optional<bool> trace;
    int ultimoErro = 0;
};

Estado& est() {
    static Estado e;
    return e;
}

bool existe(const std::string& arquivo) {
    struct stat st;
    return ::stat(arquivo.c_str(), &st) == 0;
}

bool falha(int nCodigo) {
    est().ultimoErro = nCodigo;
    return false;
}

void arquivoAusente(const std::string& cNome) {
    MSGSTOP("Arquivo: " + cNome + ", para inicialização do SiTef não encontrado!", "SITEF: " + cNome);
}

}  // namespace

bool GP_INICIACONEXAOSITEF() {
    const int nLoja = static_cast<int>(config::numero("CNXSRV", "Empresa"));
    const int nTerminal = static_cast<int>(config::numero("CNXSRV", "PDV"));
    return SITEF_INICIALIZA(nTerminal, nLoja, TEF_RETORNAARRAYDADOSVENDA());
}

bool SITEF_INICIALIZA(int nTerminal, int nLoja, const std::optional<DadosVendaSitef>& aPendente) {
    // The library by the path it is loaded from; its configuration file in the current folder,
    // where the library itself looks for it.
    if (!existe(sitef::caminhoBiblioteca())) {
        arquivoAusente(sitef::NOME_BIBLIOTECA);
        return falha(sitef::ERRO_BIBLIOTECA);
    }
    if (!existe(paths::junta(paths::atual(), NOMEINISITEF()))) {
        arquivoAusente(NOMEINISITEF());
        return falha(sitef::ERRO_ARQUIVO);
    }
    void* h = sitef::carregaBiblioteca();
    if (!h) return falha(sitef::ERRO_BIBLIOTECA);
    // one load kept for the run is enough; a later start's own is given back
    if (HTEFHANDLEDLL == h)
        sitef::liberaBiblioteca(h);
    else if (!HTEFHANDLEDLL)
        HTEFHANDLEDLL = h;
    else
        sitef::liberaBiblioteca(h);
    if (!SITEF_CONFIGURA(nLoja, nTerminal)) return false;
    if (SITEF_VERIFICAPRESENCAPINPAD() == 1) ESCREVEMENSAGEMPINPAD(RETORNAMENSAGEMDISPLAYDEFAULT());
    // An open multi-payment sale keeps its pending payment for the POS's CNF or NCN (a
    // configuration save restarts the back-end meanwhile); an ended process has none open.
    if (!SESSAOMULTITEFEMANDAMENTO()) {
        // The sales rows an earlier run left pending follow: undone with the payments kept,
        // confirmed when none was kept (the record goes only after the library finished it,
        // and an undo sets its rows first).
        const bool lDesfeita = aPendente && aPendente->cupom != 0;
        SITEF_CONFIRMATRANSACAO(false, aPendente);
        ACERTAVENDASPENDENTESANTERIORES(lDesfeita);
    }
    est().ultimoErro = 0;
    return true;
}

bool SITEF_CONFIGURA(int nLoja, int nTerminal) {
    if (nTerminal >= 900 && nTerminal <= 999) {
        MSGSTOP("Faixa do PDV não permitida para trabalhar com SITEF", "SITEF: " + std::to_string(nTerminal));
        return falha(sitef::ERRO_TERMINAL);
    }
    const std::string cEndereco = Trim(win::TIni(ARQUIVOCLISITEFINI()).Get("SiTef", "EnderecoIP", ""));
    const std::string cTerminal = "QV" + StrZero(nTerminal, 6);
    const std::string cLoja = StrZero(nLoja, 8);
    const std::string cParametros = "[ParmsClient=1=" + APENASNUMEROS(config::ler("CNXSRV", "CNPJ", std::string(18, ' '))) +
                                    ";2=" + Trim(instalacao::valor(sitef::AJUSTE_CNPJ_SOFTWARE_HOUSE, "")) + "]";
    const RetornoSitef r = SITEF_CONFIGURAINTSITEFINTERATIVOEX(cEndereco, cLoja, cTerminal, "0", cParametros);
    if (!r) return falha(sitef::ERRO_BIBLIOTECA);
    if (*r != 0) {
        MSGSTOP(SITEF_DESCRICAOERRODEINICIALIZACAO(*r), "SITEF: " + std::to_string(*r));
        return falha(*r);
    }
    return true;
}

bool SITEF_VALIDAPRESENCAOPINPAD() {
    if (!GETUTILIZAPINPAD() || SITEF_VERIFICAPRESENCAPINPAD() == 1) return true;
    MSGINFO("Não é possível iniciar uma transação sem a presença do PINPAD! Verifique.", "SITEF");
    return false;
}

void GRAVALOGROTINASITEF(const std::string& cTexto) {
    auto& e = est();
    if (!e.trace) e.trace = config::flagS("PRN", "AtivarLogTrace", "N");
    if (!*e.trace) return;
    const Data d = relogio::agora().data;
    const std::string nome = "LogSITEF_" + StrZero(d.ano, 4) + StrZero(d.mes, 2) + StrZero(d.dia, 2) + ".log";
    GRAVALINHALOG(paths::junta(paths::atual(), nome), cTexto);
}

int PEGAULTIMOERROSITEF() { return est().ultimoErro; }

namespace sitef {

void setTrace(std::optional<bool> ligado) { est().trace = ligado; }

void reinicia() { est() = Estado{}; }

}  // namespace sitef

}  // namespace kel
