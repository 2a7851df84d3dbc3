#include "platform/gui/Timer.h"

#include <QTimer>

#include "platform/gui/Erros.h"

namespace kel::gui {

namespace {

class TimerQt : public Temporizador {
public:
    TimerQt(int ms, std::function<void()> acao) : acao_(std::move(acao)) {
        timer_.setInterval(ms);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (acao_) protegido("temporizador", acao_);
        });
    }
    void Activate() override {
        if (!fim_) timer_.start();
    }
    void DeActivate() override { timer_.stop(); }
    bool lActive() const override { return timer_.isActive(); }
    int nInterval() const override { return timer_.interval(); }
    void End() override {
        fim_ = true;
        timer_.stop();
    }

private:
    QTimer timer_;
    std::function<void()> acao_;
    bool fim_ = false;
};

FabricaTemporizador& fabrica() {
    static FabricaTemporizador f;
    return f;
}

}  // namespace

std::unique_ptr<Temporizador> TTimer(int ms, std::function<void()> acao) {
    if (fabrica()) return fabrica()(ms, std::move(acao));
    return std::make_unique<TimerQt>(ms, std::move(acao));
}

void setFabricaTemporizador(FabricaTemporizador f) { fabrica() = std::move(f); }
Restaura trocaFabricaTemporizador(FabricaTemporizador f) { return troca(fabrica(), std::move(f)); }

}  // namespace kel::gui
