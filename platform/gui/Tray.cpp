#include "platform/gui/Tray.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <map>

#include "platform/gui/Erros.h"
#include "platform/gui/Janela.h"
#include "platform/gui/PonteQt.h"
#include "src/common/Texto.h"

namespace kel::gui {

QString paraQt(const std::string& cp1252) { return QString::fromUtf8(cp1252ParaUtf8(cp1252)); }
std::string deQt(const QString& s) { return utf8ParaCp1252(s.toUtf8().toStdString()); }

namespace {

// The icons are drawn here: a PIN pad whose body has the colour of the state.
QPixmap desenhaPinPad(const QColor& corpo, int lado) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const double u = lado / 32.0;
    g.setPen(QPen(QColor(40, 40, 40), 1.2 * u));
    g.setBrush(corpo);
    g.drawRoundedRect(QRectF(5 * u, 1.5 * u, 22 * u, 29 * u), 4 * u, 4 * u);
    g.setBrush(QColor(200, 225, 200));
    g.drawRect(QRectF(8.5 * u, 4.5 * u, 15 * u, 7 * u));
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(250, 250, 250));
    for (int l = 0; l < 4; ++l)
        for (int c = 0; c < 3; ++c)
            g.drawRoundedRect(QRectF((8.5 + c * 5.5) * u, (14 + l * 4) * u, 4 * u, 3 * u), u, u);
    return p;
}

QColor corDoRecurso(const std::string& r) {
    static const std::map<std::string, QColor> cores = {
        {"PINPAD", QColor(90, 110, 140)},
        {"PINPAD_VERMELHO", QColor(210, 40, 40)},
        {"PINPAD_AMARELO", QColor(240, 200, 30)},
        {"PINPAD_VERDE", QColor(40, 170, 60)},
    };
    auto it = cores.find(r);
    return it == cores.end() ? QColor(128, 128, 128) : it->second;
}

}  // namespace

QIcon iconeQt(const std::string& recurso) {
    QIcon i;
    for (int lado : {16, 24, 32, 48, 64}) i.addPixmap(desenhaPinPad(corDoRecurso(recurso), lado));
    return i;
}

struct TIcon::Impl {
    QIcon icone;
};

TIcon::TIcon(std::string cRecurso) : recurso_(std::move(cRecurso)), impl_(std::make_unique<Impl>()) {
    impl_->icone = iconeQt(recurso_);
}
TIcon::~TIcon() = default;
void TIcon::End() { impl_->icone = QIcon(); }

struct TTrayIcon::Impl {
    QPointer<QSystemTrayIcon> tray;
    bool terminado = false;
};

TTrayIcon::TTrayIcon(TWindow& oJanela, const TIcon& oIcone, const std::string& cTip)
    : icone_(oIcone.recurso()), tip_(cTip), impl_(std::make_unique<Impl>()) {
    impl_->tray = new QSystemTrayIcon(oIcone.impl().icone, widgetDe(oJanela));
    impl_->tray->setToolTip(paraQt(cTip));
    QObject::connect(impl_->tray, &QSystemTrayIcon::activated, impl_->tray,
                     [this](QSystemTrayIcon::ActivationReason r) {
                         if (r == QSystemTrayIcon::Context && aoClicarDireito) {
                             const QPoint p = QCursor::pos();
                             protegido("menu da bandeja", [&] { aoClicarDireito(p.x(), p.y()); });
                         } else if (r == QSystemTrayIcon::DoubleClick && aoClicarDuasVezes) {
                             protegido("bandeja", aoClicarDuasVezes);
                         }
                     });
    if (QSystemTrayIcon::isSystemTrayAvailable()) impl_->tray->show();
}

TTrayIcon::~TTrayIcon() { End(); }

void TTrayIcon::SetIcon(const TIcon& oIcone) {
    if (impl_->terminado) return;
    icone_ = oIcone.recurso();
    if (impl_->tray) impl_->tray->setIcon(oIcone.impl().icone);
}

void TTrayIcon::End() {
    if (impl_->terminado) return;
    impl_->terminado = true;
    if (impl_->tray) {
        QObject::disconnect(impl_->tray, nullptr, nullptr, nullptr);
        impl_->tray->hide();
        impl_->tray->deleteLater();  // may be inside its own click signal
    }
}

bool TTrayIcon::Ended() const { return impl_->terminado; }

TMenu::TMenu() = default;
TMenu::~TMenu() = default;

void TMenu::AddItem(const std::string& cTexto, std::function<void()> acao) {
    itens_.push_back({cTexto, std::move(acao)});
}
void TMenu::AddSeparator() { itens_.push_back({"", {}}); }

bool TMenu::Activate(int x, int y) {
    QMenu menu;
    menu.setObjectName("MenuPopup");
    std::vector<QAction*> acoes;
    for (const auto& it : itens_) acoes.push_back(it.texto.empty() ? menu.addSeparator() : menu.addAction(paraQt(it.texto)));
    QAction* escolhida = menu.exec(QPoint(x, y));
    for (std::size_t i = 0; i < acoes.size(); ++i)
        if (escolhida && acoes[i] == escolhida) {
            if (itens_[i].acao) itens_[i].acao();
            return true;
        }
    return false;
}

std::vector<std::string> TMenu::itens() const {
    std::vector<std::string> r;
    for (const auto& it : itens_) r.push_back(it.texto);
    return r;
}

}  // namespace kel::gui
