// The built-in bitmap resources of the dialogs ("TOUCH", "M_EXIT", "M_SAVE", "M_FOLDER",
// "INFO", "OK", "CANCEL", "IMAGEMPADRAO", ...), drawn in code; screens may add their own (Qt side).
// Thread: GUI thread. Failure: an unknown name gives a null pixmap.
#pragma once
#include <QPixmap>
#include <functional>
#include <string>

namespace kel::dialogos {

QPixmap bitmap(const std::string& cNome);
void registraBitmap(const std::string& cNome, std::function<QPixmap()> desenho);

}  // namespace kel::dialogos
