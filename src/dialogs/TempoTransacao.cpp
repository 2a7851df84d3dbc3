#include "src/dialogs/TempoTransacao.h"

#include <utility>

namespace kel {

namespace {

std::function<void()>& acaoTempo() {
    static std::function<void()> a;
    return a;
}

unsigned& contaDisparos() {
    static unsigned n = 0;
    return n;
}

std::function<void()>& paraTimer() {
    static std::function<void()> f;
    return f;
}

}  // namespace

void SETACAOTEMPOTERMINARTRANSACAO(std::function<void()> bAcao) { acaoTempo() = std::move(bAcao); }

void EXECUTAQUANDOTERMINATEMPOTERMINARTRANSACAO() {
    ++contaDisparos();
    if (paraTimer()) paraTimer()();
    // taken out before it runs: a dialog that the action leads to may register its own
    std::function<void()> acao = std::move(acaoTempo());
    acaoTempo() = nullptr;
    if (acao) acao();
}

namespace tempo {
unsigned disparos() { return contaDisparos(); }
void setParaTimer(std::function<void()> f) { paraTimer() = std::move(f); }
Restaura trocaParaTimer(std::function<void()> f) { return troca(paraTimer(), std::move(f)); }
}  // namespace tempo

}  // namespace kel
