#include "platform/gui/Aplicacao.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <exception>

#include "platform/gui/Caixas.h"
#include "platform/gui/Erros.h"
#include "src/common/Relogio.h"

namespace kel::gui {

namespace {

struct Estado {
    bool escFecha = false;
    int r = 255, g = 255, b = 0;
    std::function<void(bool)> ajuda;
};
Estado& estado() {
    static Estado e;
    return e;
}

// Exceptions that reach the event loop go to the error handler instead of ending Qt.
class AplicacaoQt : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receptor, QEvent* evento) override {
        for (;;) {
            try {
                return QApplication::notify(receptor, evento);
            } catch (const std::exception& e) {
                if (TRATAERRO(e.what(), "laço de mensagens") != RespostaErro::Repetir) return false;
            } catch (...) {
                if (TRATAERRO("exceção desconhecida", "laço de mensagens") != RespostaErro::Repetir) return false;
            }
        }
    }
};

// Esc closes no dialog of ours; message boxes keep their own Esc.
class FiltroEsc : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress || estado().escFecha) return false;
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() != Qt::Key_Escape || k->modifiers() != Qt::NoModifier) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        auto* d = qobject_cast<QDialog*>(w->window());
        return d && !qobject_cast<QMessageBox*>(d) && !d->property("kelEscFecha").toBool();
    }
};

// F1 and Ctrl+F1 anywhere go to the help action; a held key repeats nothing.
class FiltroAjuda : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress || !estado().ajuda) return false;
        auto* k = static_cast<QKeyEvent*>(ev);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        if (k->key() != Qt::Key_F1 || (mods != Qt::NoModifier && mods != Qt::ControlModifier)) return false;
        if (!k->isAutoRepeat()) {
            const bool ctrl = mods == Qt::ControlModifier;
            depois(0, [ctrl] {
                if (auto a = estado().ajuda) a(ctrl);
            });
        }
        return true;
    }
};

AplicacaoQt*& instancia() {
    static AplicacaoQt* a = nullptr;
    return a;
}

void aplicaEstilo() {
    if (!qApp) return;
    const auto& e = estado();
    qApp->setStyleSheet(QString("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, "
                                "QComboBox:focus { background-color: rgb(%1, %2, %3); }")
                            .arg(e.r)
                            .arg(e.g)
                            .arg(e.b));
}

}  // namespace

Aplicacao::Aplicacao(int& argc, char** argv) {
    // the web report's browser shares its drawing contexts with the windows
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    instancia() = new AplicacaoQt(argc, argv);
    instancia()->setQuitOnLastWindowClosed(false);
    instancia()->installEventFilter(new FiltroEsc(instancia()));
    instancia()->installEventFilter(new FiltroAjuda(instancia()));
    instalaAlertas(alertasQt());
    relogio::setEspera([](int ms) { esperaServindo(ms); });
}

Aplicacao::~Aplicacao() {
    relogio::setEspera(nullptr);
    instalaAlertas(nullptr);
    delete instancia();
    instancia() = nullptr;
}

bool aplicacaoExiste() { return instancia() != nullptr; }

void sai(int codigo) {
    if (qApp) QCoreApplication::exit(codigo);
}

void processaEventos() {
    if (qApp) QCoreApplication::processEvents();
}

void esperaServindo(int ms) {
    if (!qApp || ms <= 0) {
        processaEventos();
        return;
    }
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

void depois(int ms, std::function<void()> f) {
    if (!qApp) return;
    QTimer::singleShot(ms, qApp, [f = std::move(f)] { protegido("temporizador", f); });
}

void setCorCampoFocado(int r, int g, int b) {
    estado().r = r;
    estado().g = g;
    estado().b = b;
    aplicaEstilo();
}

void setEscFechaDialogos(bool fecha) { estado().escFecha = fecha; }
bool escFechaDialogos() { return estado().escFecha; }

void setAcaoAjuda(std::function<void(bool)> acao) { estado().ajuda = std::move(acao); }

}  // namespace kel::gui
