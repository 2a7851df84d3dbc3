#include "src/config/ConfiguraTef.h"

#include "src/central/BancoCentral.h"
#include "src/common/Instalacao.h"
#include "src/dialogs/Dialogos.h"

namespace kel {

GanchosConfiguracao& ganchosConfiguracao() {
    static GanchosConfiguracao g;
    return g;
}

bool senhaDeInstalacaoValida(const std::string& cTitulo, const std::string& cAjuste) {
    const std::string senha = instalacao::valor(cAjuste, "");
    if (senha.empty()) return false;
    return ACESSOVALIDO(cTitulo, senha);
}

void CONFIGURATEF() {
    if (!senhaDeInstalacaoValida("Zurivudovud EDO -- CONFIGURADOR", kAjusteSenhaConfigurador)) return;
    EstadoConfiguracao estado = carregaEstadoConfiguracao();
    if (auto& f = ganchosConfiguracao().mostraDialogo) f(estado);
    DESCONECTABANCO();
}

}  // namespace kel
