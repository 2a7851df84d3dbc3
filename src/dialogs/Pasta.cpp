/*
 * Builds tab pages from named dialog templates and gives access to their controls by id. Pasta
 * creates a Pagina per tab, and the Pagina looks its template up and fills itself with the
 * controls.
 */
#include "src/dialogs/Pasta.h"

#include <stdexcept>

#include "platform/gui/PonteQt.h"
#include "src/dialogs/Dialogo.h"

namespace kel::dialogos {

Pagina::Pagina(const std::string& cModelo, QWidget* pai) : QWidget(pai), nome_(cModelo) {
    const ModeloDialogo* m = modelo(cModelo);
    if (!m) throw std::runtime_error("modelo de página desconhecido: " + cModelo);
    setObjectName(QString::fromStdString(cModelo));
    constroiControles(this, *m);
}

QWidget* Pagina::controle(int nId) const { return controleDe(this, nId); }
Botao* Pagina::botao(int nId) const { return controleDe<Botao>(this, nId, nome_); }
Grade* Pagina::grade(int nId) const { return controleDe<Grade>(this, nId, nome_); }

Pasta::Pasta(QWidget* pai) : QTabWidget(pai) {}

Pagina* Pasta::adicionaPagina(const std::string& cModelo, const std::string& cRotulo) {
    auto* p = new Pagina(cModelo, this);
    addTab(p, gui::paraQt(cRotulo));
    return p;
}

// Tabs count from 0 in Qt, hence the subtraction; page 0 or one past the end gives nullptr, which
// the cast passes on.
Pagina* Pasta::pagina(int nPagina) const { return dynamic_cast<Pagina*>(widget(nPagina - 1)); }

}  // namespace kel::dialogos
