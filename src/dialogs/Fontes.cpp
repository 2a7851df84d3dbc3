/*
 * Builds a `QFont` from a font name and pixel height, with a style hint that steers the substitute
 * when the family is not installed.
 */
#include "src/dialogs/Fontes.h"

#include "platform/gui/PonteQt.h"

namespace kel::dialogos {

QFont fonte(const std::string& cNome, int nAltura, bool lNegrito) {
    QFont f(gui::paraQt(cNome));
    f.setPixelSize(nAltura);
    f.setBold(lNegrito);
    // Comes after `setBold`, whose weight it replaces.
    if (cNome == "Arial Black") f.setWeight(QFont::Black);
    if (cNome.find("Console") != std::string::npos || cNome.find("Courier") != std::string::npos)
        f.setStyleHint(QFont::TypeWriter);
    else
        f.setStyleHint(QFont::SansSerif);
    return f;
}

}  // namespace kel::dialogos
