// Opening the configuration dialog (tray's "&Configurar", status window's "Configurações"):
// the configuration password, then the dialog over the state read from the store, then the
// central-database connection closed. The dialog itself is installed by the GUI side; the
// core reaches it through the hook below.
//
// The configuration password is the installation setting "SenhaConfigurador"; an empty
// setting opens nothing (no built-in password stands in for it).
//
// Thread: GUI thread; modal. Failures: a refused or cancelled password returns at once;
// nothing is raised.
#pragma once
#include <functional>

#include "src/config/EstadoConfiguracao.h"

namespace kel {

inline constexpr const char* kAjusteSenhaConfigurador = "SenhaConfigurador";
inline constexpr const char* kAjusteSenhaDesativarOpenVPN = "SenhaDesativarOpenVPN";

struct GanchosConfiguracao {
    // The five-tab dialog, modal, over `estado`; it saves through GravacaoConfiguracao.h.
    // Empty: nothing is shown.
    std::function<void(EstadoConfiguracao& estado)> mostraDialogo;
};
GanchosConfiguracao& ganchosConfiguracao();

// The password prompt titled `cTitulo` against the installation setting `cAjuste`; false
// without asking when the setting is empty.
bool senhaDeInstalacaoValida(const std::string& cTitulo, const std::string& cAjuste);

void CONFIGURATEF();

}  // namespace kel
