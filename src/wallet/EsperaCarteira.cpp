/*
 * Paces the wallet screen in short waits that a button can end early, and runs the closing
 * countdown on that same wait. Deadlines are counted from one fixed start, so a step that overruns
 * does not push the later ones back.
 */
#include "src/wallet/EsperaCarteira.h"

#include <algorithm>
#include <string>

#include "src/common/Relogio.h"

namespace kel::carteira {

namespace {

constexpr int kContagemFinal = 3;  // seconds the final status stays up
const char* const kEncerrar = "ENCERRAR -- [F11]";

}  // namespace

BotaoCarteira esperaAte(TelaCarteira& tela, std::int64_t inicio, std::int64_t ms) {
    for (;;) {
        const std::int64_t resta = inicio + ms - relogio::msMonotonico();
        if (resta <= 0) return BotaoCarteira::Nenhum;
        // With 2000 ms asked and 1950 passed the last step is 50 ms, not 100.
        relogio::espera(static_cast<int>(std::min<std::int64_t>(kPassoMs, resta)));
        const BotaoCarteira b = tela.botaoPressionado();
        if (b != BotaoCarteira::Nenhum) return b;
    }
}

void contagemFinal(TelaCarteira& tela) {
    tela.botaoPressionado();  // a press made before the countdown does not end it
    const std::int64_t inicio = relogio::msMonotonico();
    int mostrado = 0;
    for (;;) {
        const std::int64_t passou = relogio::msMonotonico() - inicio;
        if (passou >= kContagemFinal * 1000LL || !tela.aberta()) break;
        const int resta = kContagemFinal - static_cast<int>(passou / 1000);
        if (resta != mostrado) {
            std::string legenda = kEncerrar;
            legenda += "  (";
            legenda += std::to_string(resta);
            legenda += " segundos)";
            tela.legendaEncerrar(legenda);
            mostrado = resta;
        }
        // Waits for the next whole second since the start: at 1200 ms the caption shows 2 and the
        // deadline is 2000.
        if (esperaAte(tela, inicio, (passou / 1000 + 1) * 1000) == BotaoCarteira::Encerrar) break;
    }
}

}  // namespace kel::carteira
