#include "platform/gui/Janela.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <mutex>

#include "platform/gui/Erros.h"
#include "platform/gui/PonteQt.h"

namespace kel::gui {

namespace {

QEvent::Type tipoMensagem() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

class EventoMensagem : public QEvent {
public:
    EventoMensagem(unsigned m, std::intptr_t w, std::intptr_t l) : QEvent(tipoMensagem()), msg(m), wp(w), lp(l) {}
    unsigned msg;
    std::intptr_t wp, lp;
};

// What other threads hold: posting stops being possible the moment the window ends.
class Caixa : public win::JanelaMensagens {
public:
    explicit Caixa(QObject* alvo) : alvo_(alvo) {}
    bool PostMessage(unsigned m, std::intptr_t w, std::intptr_t l) override {
        std::lock_guard<std::mutex> g(mutex_);
        if (!alvo_) return false;
        QCoreApplication::postEvent(alvo_, new EventoMensagem(m, w, l));
        return true;
    }
    void desliga() {
        std::lock_guard<std::mutex> g(mutex_);
        alvo_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* alvo_;
};

class JanelaQt : public QWidget {
public:
    explicit JanelaQt(TWindow* dono) : dono_(dono) {}
    void solta() { dono_ = nullptr; }

protected:
    bool event(QEvent* e) override {
        if (e->type() == tipoMensagem()) {
            auto* m = static_cast<EventoMensagem*>(e);
            if (TWindow* d = dono_)
                protegido("mensagem da janela", [&] { d->HandleEvent(m->msg, m->wp, m->lp); });
            return true;
        }
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        TWindow* d = dono_;
        if (!d || d->Ended()) return;
        if (d->aoFechar)
            protegido("fechamento da janela", d->aoFechar);
        else
            d->End();
    }

private:
    TWindow* dono_;
};

}  // namespace

struct TWindow::Impl {
    JanelaQt* janela = nullptr;
    std::shared_ptr<Caixa> caixa;
    bool terminada = false;
    bool emLaco = false;
};

TWindow::TWindow(const std::string& cIcone, const std::string& cTitulo) : impl_(std::make_unique<Impl>()) {
    impl_->janela = new JanelaQt(this);
    impl_->janela->setWindowTitle(paraQt(cTitulo));
    impl_->janela->setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                                  Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    if (!cIcone.empty()) impl_->janela->setWindowIcon(iconeQt(cIcone));
    impl_->caixa = std::make_shared<Caixa>(impl_->janela);
}

TWindow::~TWindow() {
    impl_->caixa->desliga();
    impl_->janela->solta();
    delete impl_->janela;
}

long TWindow::HandleEvent(unsigned, std::intptr_t, std::intptr_t) { return 0; }

int TWindow::Activate(std::function<void()> aoIniciar) {
    Show();
    if (aoIniciar)
        QTimer::singleShot(0, impl_->janela, [f = std::move(aoIniciar)] { protegido("início da janela", f); });
    if (impl_->terminada) return 0;
    impl_->emLaco = true;
    int r = QApplication::exec();
    impl_->emLaco = false;
    return r;
}

void TWindow::Show() {
    if (!impl_->terminada) impl_->janela->show();
}

void TWindow::End() {
    if (impl_->terminada) return;
    impl_->terminada = true;
    impl_->caixa->desliga();
    impl_->janela->hide();
    if (impl_->emLaco) QCoreApplication::exit(0);
}

bool TWindow::Ended() const { return impl_->terminada; }

win::HWND TWindow::hWnd() const { return impl_->caixa; }

QWidget* widgetDe(const TWindow& janela) { return janela.impl().janela; }

}  // namespace kel::gui
