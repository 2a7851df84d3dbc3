#include "src/wallet/EsperaCarteira.h"

#include <algorithm>

#include "src/common/Relogio.h"

namespace kel::carteira {

BotaoCarteira esperaAte(TelaCarteira& tela, std::int64_t inicio, std::int64_t ms) {
    for (;;) {
        const std::int64_t resta = inicio + ms - relogio::msMonotonico();
        if (resta <= 0) return BotaoCarteira::Nenhum;
        relogio::espera(static_cast<int>(std::min<std::int64_t>(kPassoMs, resta)));
        const BotaoCarteira b = tela.botaoPressionado();
        if (b != BotaoCarteira::Nenhum) return b;
    }
}

}  // namespace kel::carteira
