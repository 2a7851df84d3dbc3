#include "src/app/Ligacoes.h"

#include "src/app/Timers.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/pdv/ComunicacaoPdv.h"

namespace kel {

void LIGASUBSISTEMAS() {
    // Each subsystem adds its own lines here, for example:
    //   ganchosPdv().venda = PROCESSATRANSACAODEVENDA;
    //   ganchosApp().validaConexaoCliente = VALIDACONEXAODOCLIENTE;
    //   ganchosTimers().exibeMensagemNoPinPadScope = EXIBEMENSAGEMNOPINPAD;
    // Until then the defaults of GanchosApp stand, and commands without a handler are
    // consumed without an answer.
}

}  // namespace kel
