// The configuration dialog (Qt side): five tabs "Conexão", "Aplicativo", "Transações",
// "Hardware", "Log" whose controls are bound by name to the dialog's state
// (EstadoConfiguracao.h), which also says what each control enables, shows, resets and
// focuses. Entry fields carry their pictures and run their checks when left (the CNPJ
// field runs the client lookup); "Localizar" runs it too, the folder buttons pick folders,
// the selection buttons open src/dialogs/SelecaoDados.h, "&Ok" saves through
// GravacaoConfiguracao.h, "&Sair" closes without saving. Controls are found by the ids of
// their tab's template (tests and screenshots drive them so).
//
// Thread: GUI thread only; modal. Failures: as the lookup and the save report them.
#pragma once
#include <functional>

class QDialog;

#include "src/config/EstadoConfiguracao.h"

namespace kel {

// Shows the dialog over `estado`. `aoMostrar` (tests) runs once the dialog is shown, with
// the dialog; `reexecutaSupervisor` runs after a successful save.
void mostraDialogoConfiguracao(EstadoConfiguracao& estado, const std::function<void()>& reexecutaSupervisor,
                               const std::function<void(QDialog*)>& aoMostrar = {});
// Installs the dialog behind CONFIGURATEF (ConfiguraTef.h).
void instalaDialogoConfiguracaoQt(const std::function<void()>& reexecutaSupervisor);

}  // namespace kel
