#include "src/dialogs/ControlesTeste.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "platform/gui/PonteQt.h"
#include "src/dialogs/Controles.h"
#include "src/dialogs/Teclas.h"
#include "src/dialogs/TempoTransacao.h"

namespace kel::dialogos::teste {

namespace {

struct TeclaQt {
    Qt::Key k = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
};

TeclaQt paraQtKey(int vk) {
    if (vk >= VK_0 && vk <= VK_0 + 9) return {Qt::Key(Qt::Key_0 + vk - VK_0), {}};
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return {Qt::Key(Qt::Key_0 + vk - VK_NUMPAD0), Qt::KeypadModifier};
    if (vk >= 'A' && vk <= 'Z') return {Qt::Key(Qt::Key_A + vk - 'A'), {}};
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return {Qt::Key(Qt::Key_F1 + vk - VK_F1), {}};
    switch (vk) {
        case VK_BACK: return {Qt::Key_Backspace, {}};
        case VK_TAB: return {Qt::Key_Tab, {}};
        case VK_RETURN: return {Qt::Key_Return, {}};
        case VK_ESCAPE: return {Qt::Key_Escape, {}};
        case VK_SPACE: return {Qt::Key_Space, {}};
        case VK_PRIOR: return {Qt::Key_PageUp, {}};
        case VK_NEXT: return {Qt::Key_PageDown, {}};
        case VK_END: return {Qt::Key_End, {}};
        case VK_HOME: return {Qt::Key_Home, {}};
        case VK_LEFT: return {Qt::Key_Left, {}};
        case VK_UP: return {Qt::Key_Up, {}};
        case VK_RIGHT: return {Qt::Key_Right, {}};
        case VK_DOWN: return {Qt::Key_Down, {}};
        case VK_INSERT: return {Qt::Key_Insert, {}};
        case VK_DELETE: return {Qt::Key_Delete, {}};
        case VK_MULTIPLY: return {Qt::Key_Asterisk, Qt::KeypadModifier};
        case VK_ADD: return {Qt::Key_Plus, Qt::KeypadModifier};
        case VK_SUBTRACT: return {Qt::Key_Minus, Qt::KeypadModifier};
        case VK_DIVIDE: return {Qt::Key_Slash, Qt::KeypadModifier};
        case VK_OEM_COMMA: return {Qt::Key_Comma, {}};
        case VK_OEM_MINUS: return {Qt::Key_Minus, {}};
        case VK_OEM_PERIOD: return {Qt::Key_Period, {}};
        case VK_ABNT_C2: return {Qt::Key_Period, Qt::KeypadModifier};
        default: return {};
    }
}

}  // namespace

QWidget* controle(QWidget* janela, int nId) {
    return janela ? janela->findChild<QWidget*>(QString::number(nId)) : nullptr;
}

std::string texto(QWidget* janela, int nId) {
    QWidget* w = controle(janela, nId);
    if (auto* l = qobject_cast<QLabel*>(w)) return linhasCp(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return linhasCp(b->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return linhasCp(e->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return linhasCp(g->title());
    return {};
}

void clica(QWidget* janela, int nId) {
    if (QWidget* w = controle(janela, nId)) QTest::mouseClick(w, Qt::LeftButton);
}

void digita(QWidget* janela, int nId, const std::string& cTexto) {
    QWidget* w = controle(janela, nId);
    if (!w) return;
    w->setFocus();
    QTest::keyClicks(w, gui::paraQt(cTexto));
}

void tecla(QWidget* alvo, int nTecla, Qt::KeyboardModifiers mods) {
    if (!alvo) return;
    const TeclaQt t = paraQtKey(nTecla);
    if (t.k == Qt::Key_unknown) return;
    QTest::keyClick(alvo, t.k, mods | t.mods);
}

void teclaNaJanela(QWidget* janela, int nTecla, Qt::KeyboardModifiers mods) {
    if (!janela) return;
    QWidget* foco = janela->focusWidget();
    tecla(foco && foco->window() == janela ? foco : janela, nTecla, mods);
}

void disparaTempo() { EXECUTAQUANDOTERMINATEMPOTERMINARTRANSACAO(); }

Vigia::Vigia(int ms) {
    timer_.setSingleShot(false);
    timer_.setInterval(ms);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        disparou_ = true;
        timer_.setInterval(200);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    });
    timer_.start();
}

Vigia::~Vigia() = default;

}  // namespace kel::dialogos::teste
