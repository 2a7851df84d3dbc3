#include "src/dialogs/Dialogo.h"

#include <QCheckBox>
#include <QComboBox>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <stdexcept>

#include "platform/gui/PonteQt.h"
#include "src/dialogs/Pasta.h"
#include "src/dialogs/TempoTransacao.h"

namespace kel::dialogos {

namespace {

bool ehDescendente(const QWidget* w, const QWidget* ancestral) {
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p == ancestral) return true;
    return false;
}

}  // namespace

void constroiControles(QWidget* pai, const ModeloDialogo& m) {
    for (const ControleModelo& c : m.controles) {
        QWidget* w = nullptr;
        switch (c.tipo) {
            case TipoControle::Texto: {
                auto* t = new Texto(pai);
                t->setTexto(c.texto);
                t->setAlignment(alinhamentoQt(c.alinhamento));
                t->setWordWrap(true);
                w = t;
                break;
            }
            case TipoControle::Grupo: w = new QGroupBox(linhasQt(c.texto), pai); break;
            case TipoControle::Botao: {
                auto* b = new Botao(pai);
                b->setTexto(c.texto);
                if (!c.bitmap.empty()) b->setBitmap(c.bitmap, c.textoAoLado);
                w = b;
                break;
            }
            case TipoControle::Entrada: {
                auto* e = new Entrada(pai);
                e->setText(linhasQt(c.texto));
                e->setAlignment(alinhamentoQt(c.alinhamento));
                w = e;
                break;
            }
            case TipoControle::Grade: w = new Grade(pai); break;
            case TipoControle::Imagem: w = new Imagem(pai); break;
            case TipoControle::Pasta: w = new Pasta(pai); break;
            case TipoControle::Marca: w = new QCheckBox(linhasQt(c.texto), pai); break;
            case TipoControle::Combo: w = new QComboBox(pai); break;
        }
        w->setObjectName(QString::number(c.id));
        w->setProperty("kelId", c.id);
        w->setGeometry(c.x, c.y, c.w, c.h);
    }
}

QWidget* controleDe(const QWidget* dono, int nId) {
    return dono->findChild<QWidget*>(QString::number(nId), Qt::FindDirectChildrenOnly);
}

Dialogo::Dialogo(const std::string& cModelo, QWidget* pai) : QDialog(pai), nome_(cModelo) {
    const ModeloDialogo* m = modelo(cModelo);
    if (!m) throw std::runtime_error("modelo de diálogo desconhecido: " + cModelo);
    setObjectName(QString::fromStdString(cModelo));
    setWindowTitle(gui::paraQt(m->titulo));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(m->largura, m->altura);
    constroiControles(this, *m);
}

void Dialogo::setTitulo(const std::string& cTitulo) { setWindowTitle(gui::paraQt(cTitulo)); }

void Dialogo::setFonte(const QFont& f) {
    setFont(f);
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(f);
}

QWidget* Dialogo::controle(int nId) const { return controleDe(this, nId); }

Texto* Dialogo::texto(int nId) const { return controleDe<Texto>(this, nId, nome_); }
Botao* Dialogo::botao(int nId) const { return controleDe<Botao>(this, nId, nome_); }
Entrada* Dialogo::entrada(int nId) const { return controleDe<Entrada>(this, nId, nome_); }
Grade* Dialogo::grade(int nId) const { return controleDe<Grade>(this, nId, nome_); }
Imagem* Dialogo::imagem(int nId) const { return controleDe<Imagem>(this, nId, nome_); }
QGroupBox* Dialogo::grupo(int nId) const { return controleDe<QGroupBox>(this, nId, nome_); }
Pasta* Dialogo::pasta(int nId) const { return controleDe<Pasta>(this, nId, nome_); }

int Dialogo::executa(bool lCentrado) {
    if (lCentrado) {
        QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (s) move(s->geometry().center() - QPoint(width() / 2, height() / 2));
    }
    tornaTopo(this);
    return exec();
}

void Dialogo::registraTempo() { SETACAOTEMPOTERMINARTRANSACAO(acaoFecharPorTempo(this)); }
bool Dialogo::fechadoPorTempo() const { return dialogos::fechadoPorTempo(this); }

void Dialogo::vigiaTeclas() {
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (w->window() == this) w->installEventFilter(this);
}

void Dialogo::showEvent(QShowEvent* e) {
    vigiaTeclas();
    if (aoMostrar) aoMostrar();
    QDialog::showEvent(e);
    activateWindow();
}

bool Dialogo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != this) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const int vk = teclaVirtual(*k);
    if (!vk) return false;
    const Qt::KeyboardModifiers mods = k->modifiers();
    QPointer<Dialogo> eu(this);
    // the control that has the key (the grid, not its viewport)
    for (QWidget* c = w; c && c != this; c = c->parentWidget()) {
        AoTeclar* h = nullptr;
        if (auto* g = dynamic_cast<Grade*>(c)) h = &g->aoTeclar;
        if (auto* en = dynamic_cast<Entrada*>(c)) h = &en->aoTeclar;
        if (h) {
            if (*h && (*h)(vk, mods)) return true;
            break;
        }
    }
    if (!eu) return true;
    return aoTeclar && aoTeclar(vk, mods);
}

std::function<void()> acaoFecharPorTempo(QDialog* d) {
    QPointer<QDialog> p(d);
    return [p] {
        if (!p) return;
        p->setProperty("kelFechadoPorTempo", true);
        // a modal window over it runs its own loop: the dialog's loop ends only after it
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* acima = qobject_cast<QDialog*>(w);
            if (acima && acima->isVisible() && ehDescendente(acima, p)) {
                acima->setProperty("kelFechadoPorTempo", true);
                acima->reject();
            }
        }
        if (p) p->reject();
    };
}

bool fechadoPorTempo(const QDialog* d) { return d && d->property("kelFechadoPorTempo").toBool(); }

void tornaTopo(QWidget* w) {
    if (!w) return;
    if (!w->isVisible() && !(w->windowFlags() & Qt::WindowStaysOnTopHint))
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
}

}  // namespace kel::dialogos

namespace kel {

void FORCAJANELAAPARECER(QWidget* oJanela) { dialogos::tornaTopo(oJanela); }

}  // namespace kel
