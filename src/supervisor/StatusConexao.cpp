#include "src/supervisor/StatusConexao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

#include "platform/gui/Erros.h"
#include "platform/gui/PonteQt.h"
#include "src/app/MyWindow.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/supervisor/Supervisor.h"

namespace kel {

namespace {

// The template is laid out in dialog units; one unit in pixels for our dialog font.
constexpr int kUnidadeX = 2;
constexpr int kUnidadeY = 2;

QRect emPixels(int x, int y, int w, int h) { return QRect(x * kUnidadeX, y * kUnidadeY, w * kUnidadeX, h * kUnidadeY); }

// The exit bitmap M_EXIT4: a door with an arrow leaving it.
QPixmap bitmapSaida() {
    QPixmap p(20, 20);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(90, 60, 30), 1));
    g.setBrush(QColor(170, 110, 50));
    g.drawRect(2, 1, 10, 17);
    g.setBrush(QColor(240, 200, 60));
    g.drawEllipse(QPointF(10, 10), 1.2, 1.2);
    g.setPen(QPen(QColor(200, 0, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawLine(QPointF(9, 10), QPointF(18, 10));
    g.drawLine(QPointF(15, 7), QPointF(18, 10));
    g.drawLine(QPointF(15, 13), QPointF(18, 10));
    return p;
}

class JanelaStatusQt : public QWidget {
public:
    explicit JanelaStatusQt(QWidget* pai)
        : QWidget(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
        setObjectName("STATUSCONEXAO2");
        setWindowTitle(gui::paraQt("Zurivudovud EDO"));
        // the status must not take the keyboard from the POS software
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(emPixels(0, 0, 208, 44).size());

        mensagem_ = new QLabel(this);
        mensagem_->setObjectName(QString::number(ID_STATUS_MENSAGEM));
        mensagem_->setGeometry(emPixels(0, 4, 208, 18));
        mensagem_->setAlignment(Qt::AlignCenter);
        mensagem_->setWordWrap(true);
        QFont f("MS Sans Serif");
        f.setStyleHint(QFont::SansSerif);
        f.setBold(true);
        f.setPixelSize(10);
        mensagem_->setFont(f);
        mensagem_->setStyleSheet("QLabel { color: rgb(255, 0, 0); background-color: rgb(255, 255, 255); }");

        botoes_[0] = criaBotao(ID_STATUS_RECONECTAR, "Tentar novamente", emPixels(2, 26, 102, 16));
        botoes_[1] = criaBotao(ID_STATUS_SAIR, "Sair", emPixels(146, 26, 60, 16));
        botoes_[1]->setIcon(QIcon(bitmapSaida()));
        botoes_[1]->setIconSize(QSize(20, 20));
        botoes_[1]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        acoes_[0] = RECONECTARSISTEMA;
        acoes_[1] = ENCERRAAPLICACAO;
    }

    void setTexto(const std::string& t) {
        texto_ = t;
        mensagem_->setText(gui::paraQt(t).replace("\r\n", "\n"));
    }
    const std::string& texto() const { return texto_; }
    QToolButton* botao(int id) const {
        if (id == ID_STATUS_RECONECTAR) return botoes_[0];
        if (id == ID_STATUS_SAIR) return botoes_[1];
        return nullptr;
    }
    void setAcao(int id, std::function<void()> a) {
        if (id == ID_STATUS_RECONECTAR) acoes_[0] = std::move(a);
        if (id == ID_STATUS_SAIR) acoes_[1] = std::move(a);
    }
    bool fechando() const { return fechando_; }
    // Deleted later, so that a button's own action may close its window.
    void fechaDeVez() {
        fechando_ = true;
        close();
        deleteLater();
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        if (fechando_)
            e->accept();
        else
            e->ignore();
    }

private:
    QToolButton* criaBotao(int id, const char* texto, const QRect& r) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::number(id));
        b->setText(gui::paraQt(texto));
        b->setGeometry(r);
        b->setFocusPolicy(Qt::NoFocus);
        const int i = id == ID_STATUS_RECONECTAR ? 0 : 1;
        QObject::connect(b, &QToolButton::clicked, this, [this, i] {
            // a copy: the action may replace or close this window
            auto acao = acoes_[i];
            if (acao) gui::protegido("janela de status", acao);
        });
        return b;
    }

    QLabel* mensagem_ = nullptr;
    QToolButton* botoes_[2] = {nullptr, nullptr};
    std::function<void()> acoes_[2];
    std::string texto_;
    bool fechando_ = false;
};

}  // namespace

struct JanelaStatus::Impl {
    QPointer<JanelaStatusQt> janela;
    JanelaStatusQt* viva() const { return janela && !janela->fechando() ? janela.data() : nullptr; }
};

JanelaStatus::JanelaStatus() : impl_(std::make_shared<Impl>()) {}
JanelaStatus::~JanelaStatus() = default;
JanelaStatus::JanelaStatus(const JanelaStatus&) = default;
JanelaStatus& JanelaStatus::operator=(const JanelaStatus&) = default;

bool JanelaStatus::aberta() const { return impl_->viva() != nullptr; }

void JanelaStatus::setTexto(const std::string& cTexto) {
    if (auto* j = impl_->viva()) j->setTexto(cTexto);
}

std::string JanelaStatus::texto() const {
    auto* j = impl_->viva();
    return j ? j->texto() : std::string();
}

void JanelaStatus::setTextoBotao(int nId, const std::string& cTexto) {
    if (auto* j = impl_->viva())
        if (auto* b = j->botao(nId)) b->setText(gui::paraQt(cTexto));
}

std::string JanelaStatus::textoBotao(int nId) const {
    auto* j = impl_->viva();
    auto* b = j ? j->botao(nId) : nullptr;
    return b ? gui::deQt(b->text()) : std::string();
}

void JanelaStatus::setAcaoBotao(int nId, std::function<void()> acao) {
    if (auto* j = impl_->viva()) j->setAcao(nId, std::move(acao));
}

void JanelaStatus::mostraBotoes(bool lMostra) {
    if (auto* j = impl_->viva())
        for (int id : {ID_STATUS_RECONECTAR, ID_STATUS_SAIR}) j->botao(id)->setVisible(lMostra);
}

bool JanelaStatus::botaoVisivel(int nId) const {
    auto* j = impl_->viva();
    auto* b = j ? j->botao(nId) : nullptr;
    return b && b->isVisible();
}

void JanelaStatus::fecha() {
    if (auto* j = impl_->viva()) j->fechaDeVez();
    impl_->janela.clear();
}

JanelaStatus JANELASTATUSATUAL() {
    JanelaStatus h;
    if (!qApp) return h;
    // owned by the main window, so it goes when the program's windows go
    QWidget* pai = oWindow() ? gui::widgetDe(*oWindow()) : nullptr;
    auto* j = new JanelaStatusQt(pai);
    h.impl_->janela = j;
    MOVEJANELAPROCANTO(h);
    h.mostraBotoes(false);
    j->show();
    MOVEJANELAPROCANTO(h);  // again, now that the frame is known
    return h;
}

void MOVEJANELAPROCANTO(const JanelaStatus& oJanela) {
    // The screen's free area already leaves out the panels, wherever they are.
    auto* j = oJanela.impl_ ? oJanela.impl_->viva() : nullptr;
    QScreen* tela = j && j->screen() ? j->screen() : QGuiApplication::primaryScreen();
    if (!j || !tela) return;
    const QRect livre = tela->availableGeometry();
    const QRect moldura = j->frameGeometry();
    j->move(livre.x() + livre.width() - moldura.width(), livre.y() + livre.height() - moldura.height());
}

}  // namespace kel
