// The tab control of a dialog (Qt side): pages built from templates of their own, each page
// holding its controls by the ids of its template (the same id may exist on two pages).
// Thread: GUI thread only. Failure: an unknown page template, or a control of another kind
// than asked for, throws std::runtime_error (a programming error of the screen).
#pragma once
#include <QTabWidget>
#include <string>

#include "src/dialogs/Controles.h"
#include "src/dialogs/Grade.h"

namespace kel::dialogos {

class Pagina : public QWidget {
public:
    explicit Pagina(const std::string& cModelo, QWidget* pai = nullptr);
    const std::string& nomeModelo() const { return nome_; }
    QWidget* controle(int nId) const;
    Botao* botao(int nId) const;
    Grade* grade(int nId) const;

private:
    std::string nome_;
};

class Pasta : public QTabWidget {
public:
    explicit Pasta(QWidget* pai = nullptr);
    // A new last page from the template, with its tab's caption.
    Pagina* adicionaPagina(const std::string& cModelo, const std::string& cRotulo);
    Pagina* pagina(int nPagina) const;  // 1-based; nullptr when absent
    int paginaAtual() const { return currentIndex() + 1; }
    void setPaginaAtual(int nPagina) { setCurrentIndex(nPagina - 1); }
    void habilitaPagina(int nPagina, bool lHabilita) { setTabEnabled(nPagina - 1, lHabilita); }
    bool paginaHabilitada(int nPagina) const { return isTabEnabled(nPagina - 1); }
};

}  // namespace kel::dialogos
