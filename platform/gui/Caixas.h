// Message boxes of the GUI kit: the kel::Alertas implementation and the caption-less
// wait box that closes itself.
#pragma once
#include <memory>
#include <string>

#include "src/common/Alertas.h"

namespace kel::gui {

// The Qt boxes behind MSGALERT/MSGINFO/MSGSTOP/MSGYESNO. An empty title takes the kind's
// default: "Atenção", "Informação", "Erro", "Confirmação".
std::shared_ptr<Alertas> alertasQt();
std::string tituloPadrao(Icone icone);

// Shows `cTexto` in a box without caption for `nMs` milliseconds, serving messages.
void CAIXAESPERA(const std::string& cTexto, int nMs = 1000);

}  // namespace kel::gui
