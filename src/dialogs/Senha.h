// The password check of the password prompt (Qt side). The entry is masked, never logged,
// and compared in constant time.
// Thread: GUI thread only. Failure: a wrong password is a false verdict after the
// "Senha incorreta!!" box; a map without the entry is a false verdict.
#pragma once
#include <QDialog>
#include <string>

#include "src/dialogs/Ferramentas.h"

namespace kel {

// `hControles` holds the entry under "Senha"; the dialog, when given, is accepted on success.
bool VALIDASENHA(const std::string& cSenha, const MapaControles& hControles, QDialog* oDlg);

}  // namespace kel
