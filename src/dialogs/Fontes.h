// Fonts of the dialogs by the names the screens use (Qt side).
// Thread: GUI thread. Failure: an unknown name falls back to a font of the same kind.
#pragma once
#include <QFont>
#include <string>

namespace kel::dialogos {

// Font by name and pixel height.
QFont fonte(const std::string& cNome, int nAltura, bool lNegrito = false);

}  // namespace kel::dialogos
