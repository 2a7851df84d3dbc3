#include "platform/gui/Roteiro.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <set>

#include "platform/gui/PonteQt.h"

namespace kel::gui {

Passo caixa(std::string titulo, std::string texto, std::string botao) {
    Passo p;
    p.tipo = Passo::Tipo::Caixa;
    p.titulo = std::move(titulo);
    p.texto = std::move(texto);
    p.botao = std::move(botao);
    return p;
}

Passo espera(std::string texto) {
    Passo p;
    p.tipo = Passo::Tipo::Espera;
    p.texto = std::move(texto);
    p.botao.clear();
    return p;
}

Passo menu(std::string entrada, std::vector<std::string>* itensVistos) {
    Passo p;
    p.tipo = Passo::Tipo::Menu;
    p.botao = std::move(entrada);
    p.itensVistos = itensVistos;
    return p;
}

Passo dialogo(std::string titulo, std::function<void(QWidget*)> acao) {
    Passo p;
    p.tipo = Passo::Tipo::Dialogo;
    p.titulo = std::move(titulo);
    p.acao = std::move(acao);
    return p;
}

namespace {

QString semEComercial(QString s) {
    s.replace("&&", QChar(0x1));
    s.remove('&');
    s.replace(QChar(0x1), "&");
    return s;
}

const char* nomeTipo(Passo::Tipo t) {
    switch (t) {
        case Passo::Tipo::Caixa: return "caixa";
        case Passo::Tipo::Espera: return "espera";
        case Passo::Tipo::Menu: return "menu";
        case Passo::Tipo::Dialogo: return "dialogo";
    }
    return "?";
}

Passo::Tipo tipoDe(QWidget* w) {
    if (qobject_cast<QMenu*>(w)) return Passo::Tipo::Menu;
    if (qobject_cast<QMessageBox*>(w)) return Passo::Tipo::Caixa;
    if (w->objectName() == "CaixaEspera") return Passo::Tipo::Espera;
    return Passo::Tipo::Dialogo;
}

QString textoDe(QWidget* w) {
    if (auto* m = qobject_cast<QMessageBox*>(w)) return m->text();
    if (auto* m = qobject_cast<QMenu*>(w)) {
        QStringList l;
        for (QAction* a : m->actions()) l << (a->isSeparator() ? QString() : a->text());
        return l.join('\n');
    }
    QStringList l;
    for (QLabel* lb : w->findChildren<QLabel*>()) l << lb->text();
    return l.join('\n');
}

bool janelaDeOperador(QWidget* w) {
    return w->isVisible() && (qobject_cast<QMenu*>(w) || qobject_cast<QDialog*>(w));
}

}  // namespace

struct Roteiro::Impl {
    int limite;
    std::deque<Passo> passos;
    std::vector<std::string> falhas, vistos;
    std::set<QWidget*> tratadas;
    std::vector<std::pair<QWidget*, QPointer<QWidget>>> vivas;
    std::vector<std::pair<QPointer<QWidget>, qint64>> atuadas;  // answered: must close by then
    QTimer timer;
    QElapsedTimer desde;  // since the current step became the first
    QElapsedTimer total;

    void varre() {
        // forget windows that are gone so that a new one at the same address counts again
        for (auto it = vivas.begin(); it != vivas.end();) {
            if (!it->second || !it->second->isVisible()) {
                tratadas.erase(it->first);
                it = vivas.erase(it);
            } else {
                ++it;
            }
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!janelaDeOperador(w) || tratadas.count(w)) continue;
            tratadas.insert(w);
            vivas.emplace_back(w, QPointer<QWidget>(w));
            trata(w);
        }
        for (auto it = atuadas.begin(); it != atuadas.end();) {
            if (!it->first || !it->first->isVisible()) {
                it = atuadas.erase(it);
            } else if (total.elapsed() > it->second) {
                falhas.push_back("não fechou depois da resposta: " + it->first->windowTitle().toStdString());
                forcaFechar(it->first);
                it = atuadas.erase(it);
            } else {
                ++it;
            }
        }
        if (!passos.empty() && desde.elapsed() > limite) {
            const Passo& p = passos.front();
            falhas.push_back(std::string("não apareceu: ") + nomeTipo(p.tipo) + " " + cp(p.titulo) + " " + cp(p.texto));
            passos.pop_front();
            desde.restart();
        }
    }

    static std::string cp(const std::string& s) { return paraQt(s).toStdString(); }

    void trata(QWidget* w) {
        const Passo::Tipo t = tipoDe(w);
        const QString titulo = w->windowTitle(), texto = textoDe(w);
        vistos.push_back(std::string(nomeTipo(t)) + "|" + titulo.toStdString() + "|" + texto.toStdString());
        if (passos.empty() || !confere(passos.front(), t, titulo, texto)) {
            falhas.push_back("inesperada: " + vistos.back());
            fechaSemEscolha(w);
            return;
        }
        Passo p = std::move(passos.front());
        passos.pop_front();
        desde.restart();
        if (p.itensVistos && t == Passo::Tipo::Menu) {
            p.itensVistos->clear();
            for (QAction* a : static_cast<QMenu*>(w)->actions())
                p.itensVistos->push_back(a->isSeparator() ? std::string() : deQt(a->text()));
        }
        QPointer<QWidget> alvo(w);
        // acting from a fresh call, not from inside the scan of the window list
        QTimer::singleShot(0, &timer, [this, alvo, p] {
            if (!alvo) return;
            if (p.acao) {
                p.acao(alvo);
                if (!alvo || p.botao.empty()) return;
            }
            if (!age(alvo, p)) falhas.push_back("sem o botão \"" + cp(p.botao) + "\" em " + alvo->windowTitle().toStdString());
            if (alvo && p.tipo != Passo::Tipo::Espera) atuadas.emplace_back(alvo, total.elapsed() + limite);
        });
    }

    static bool confere(const Passo& p, Passo::Tipo t, const QString& titulo, const QString& texto) {
        if (p.tipo != t) return false;
        if (!p.titulo.empty() && titulo != paraQt(p.titulo)) return false;
        if (!p.texto.empty() && !texto.contains(paraQt(p.texto))) return false;
        return true;
    }

    static void fechaSemEscolha(QWidget* w) {
        QPointer<QWidget> alvo(w);
        QTimer::singleShot(0, w, [alvo] {
            if (!alvo) return;
            if (auto* d = qobject_cast<QDialog*>(alvo.data()))
                d->reject();
            else
                alvo->close();
        });
    }

    static void forcaFechar(QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(QDialog::Rejected);
        else
            w->hide();
    }

    static bool age(QWidget* w, const Passo& p) {
        if (auto* m = qobject_cast<QMenu*>(w)) {
            if (p.botao.empty()) {
                m->close();
                return true;
            }
            for (QAction* a : m->actions())
                if (!a->isSeparator() && semEComercial(a->text()) == semEComercial(paraQt(p.botao))) {
                    m->setActiveAction(a);
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(m, &enter);
                    return true;
                }
            m->close();
            return false;
        }
        if (p.botao.empty()) {
            if (p.tipo != Passo::Tipo::Espera) fechaSemEscolha(w);
            return true;
        }
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (semEComercial(b->text()) == semEComercial(paraQt(p.botao))) {
                b->click();
                return true;
            }
        fechaSemEscolha(w);
        return false;
    }
};

Roteiro::Roteiro(int limiteMs) : impl_(std::make_unique<Impl>()) {
    impl_->limite = limiteMs;
    impl_->desde.start();
    impl_->total.start();
    impl_->timer.setInterval(10);
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] { impl_->varre(); });
    impl_->timer.start();
}

Roteiro::~Roteiro() = default;

Roteiro& Roteiro::espera(Passo p) {
    if (impl_->passos.empty()) impl_->desde.restart();
    impl_->passos.push_back(std::move(p));
    return *this;
}

bool Roteiro::aguarda(int limiteMs) {
    QElapsedTimer t;
    t.start();
    while (!impl_->passos.empty() && t.elapsed() < limiteMs) {
        QEventLoop laco;
        QTimer::singleShot(10, &laco, &QEventLoop::quit);
        laco.exec();
    }
    impl_->varre();
    return impl_->passos.empty();
}

bool Roteiro::concluido() const { return impl_->passos.empty(); }
const std::vector<std::string>& Roteiro::falhas() const { return impl_->falhas; }
const std::vector<std::string>& Roteiro::vistos() const { return impl_->vistos; }

}  // namespace kel::gui
