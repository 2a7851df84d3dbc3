#include "src/app/Timers.h"

#include <climits>
#include <memory>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Parametros.h"
#include "src/common/Valor.h"
#include "src/dialogs/TempoTransacao.h"

namespace kel {

namespace {

OrderedMap<std::shared_ptr<gui::Temporizador>>& timers() {
    static OrderedMap<std::shared_ptr<gui::Temporizador>> m;
    return m;
}

// An interval of 0 (or less) would fire without pause: no timer then.
int intervaloMs(double unidades, int msPorUnidade) {
    double ms = unidades * msPorUnidade;
    if (ms < 1) return 0;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void cria(const std::string& chave, int ms, bool ativo, std::function<void()> acao) {
    if (ms <= 0) return;
    auto t = std::shared_ptr<gui::Temporizador>(gui::TTimer(ms, std::move(acao)));
    if (ativo) t->Activate();
    timers().set(chave, std::move(t));
}

void liga(const std::string& chave, bool ativo) {
    if (auto* t = timers().find(chave)) ativo ? (*t)->Activate() : (*t)->DeActivate();
}

const char* kMensagemPinPad = "ZURIVUDOVUD EDO";

std::vector<std::shared_ptr<gui::Temporizador>>& encerrados() {
    static std::vector<std::shared_ptr<gui::Temporizador>> v;
    return v;
}

}  // namespace

void ATIVATIMERS() {
    ATIVAENVIOMENSAGEM();
    ATIVACONTROLETEMPOCANCELARTRANSACAO();
    ATIVAVERIFICACAOTRANSACOESSHIPAYOFFLINE();
}

void ATIVAENVIOMENSAGEM() {
    if (!config::flagS("PRN", "EnviarMensagemPP", "N")) return;
    cria("EnvioMensagemPinPad", intervaloMs(config::numero("PRN", "IntervaloEnvioMsgPP", "0"), 60000), true,
         ROTINAMENSAGEMPINPAD);
}

void ATIVACONTROLETEMPOCANCELARTRANSACAO() {
    tempo::setParaTimer(DESATIVATIMERCONTROLETEMPOCANCELARTRANSACAO);
    cria("TempoCancelarTransacao", intervaloMs(config::numero("PRN", "TimeWaitTimeOutCanc", "0"), 1000), false,
         EXECUTAQUANDOTERMINATEMPOTERMINARTRANSACAO);
}

void ATIVAVERIFICACAOTRANSACOESSHIPAYOFFLINE() {
    if (!config::flagS("SHIPAY", "Habilitado", "N")) return;
    cria("TransacoesShipayOffLine", 10000, true, [] {
        if (auto& f = ganchosTimers().verificaTransacoesShipayACancelar) f();
    });
}

void ATIVATIMERENVIOMENSAGEM() { liga("EnvioMensagemPinPad", true); }
void DESATIVATIMERENVIOMENSAGEM() { liga("EnvioMensagemPinPad", false); }
void ATIVATIMERCONTROLETEMPOCANCELARTRANSACAO() { liga("TempoCancelarTransacao", true); }
void DESATIVATIMERCONTROLETEMPOCANCELARTRANSACAO() { liga("TempoCancelarTransacao", false); }

void ROTINAMENSAGEMPINPAD() {
    DESATIVATIMERENVIOMENSAGEM();
    const auto& g = ganchosTimers();
    if (ISPARAMETRIZADOTEF_SITEF()) {
        if (GETUTILIZAPINPAD() && g.escreveMensagemPinPadSitef) g.escreveMensagemPinPadSitef(kMensagemPinPad);
    } else if (g.exibeMensagemNoPinPadScope) {
        g.exibeMensagemNoPinPadScope(kMensagemPinPad);
    }
    ATIVATIMERENVIOMENSAGEM();
}

gui::Temporizador* TIMERGERENCIADOR(const std::string& cChave) {
    auto* t = timers().find(cChave);
    return t ? t->get() : nullptr;
}

void ENCERRATIMERS() {
    // kept alive: the program may be ending from inside one of their own actions
    for (auto& kv : timers()) {
        kv.second->End();
        encerrados().push_back(kv.second);
    }
    timers().clear();
}

void LIBERATIMERS() { encerrados().clear(); }

GanchosTimers& ganchosTimers() {
    static GanchosTimers g;
    return g;
}

}  // namespace kel
