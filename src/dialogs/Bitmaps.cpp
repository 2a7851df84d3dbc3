// The built-in bitmaps. The resource files do not exist here, so the pictures are drawn.
#include "src/dialogs/Bitmaps.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <map>

#include "platform/gui/PonteQt.h"
#include "src/dialogs/Fontes.h"

namespace kel::dialogos {

namespace {

QPixmap tela(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

QPixmap touch() {
    QPixmap p = tela(32, 32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 40, 40), 1));
    g.setBrush(QColor(230, 230, 230));
    g.drawRoundedRect(1, 1, 30, 30, 4, 4);
    g.setBrush(QColor(60, 90, 160));
    for (int l = 0; l < 3; ++l)
        for (int c = 0; c < 3; ++c) g.drawRect(5 + c * 8, 5 + l * 8, 6, 6);
    return p;
}

QPixmap saida() {
    QPixmap p = tela(32, 32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(90, 60, 30), 1));
    g.setBrush(QColor(170, 120, 70));
    g.drawRect(4, 3, 14, 26);
    g.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(14, 16, 28, 16);
    g.drawLine(28, 16, 23, 11);
    g.drawLine(28, 16, 23, 21);
    return p;
}

QPixmap ok() {
    QPixmap p = tela(32, 32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 140, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath v;
    v.moveTo(5, 17);
    v.lineTo(13, 25);
    v.lineTo(27, 7);
    g.drawPath(v);
    return p;
}

QPixmap cancela() {
    QPixmap p = tela(32, 32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(210, 0, 0), 5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(7, 7, 25, 25);
    g.drawLine(25, 7, 7, 25);
    return p;
}

QPixmap logoPadrao() {
    QPixmap p(470, 76);
    QPainter g(&p);
    QLinearGradient fundo(0, 0, 470, 0);
    fundo.setColorAt(0, QColor(20, 60, 140));
    fundo.setColorAt(1, QColor(90, 150, 220));
    g.fillRect(p.rect(), fundo);
    g.setPen(Qt::white);
    g.setFont(fonte("Arial", 30, true));
    g.drawText(p.rect(), Qt::AlignCenter, gui::paraQt("Zurivudovud EDO"));
    return p;
}

std::map<std::string, std::function<QPixmap()>>& desenhos() {
    static std::map<std::string, std::function<QPixmap()>> m{
        {"TOUCH", touch}, {"M_EXIT", saida}, {"OK", ok}, {"CANCEL", cancela}, {"IMAGEMPADRAO", logoPadrao}};
    return m;
}

// Each picture is drawn once and shared by every control that shows it: a picture drawn
// anew for each dialog is a new pixmap to the toolkit, whose icon cache then keeps a copy
// of every one of them.
std::map<std::string, QPixmap>& desenhados() {
    static std::map<std::string, QPixmap> m;
    return m;
}

// Pixmaps must go before the application object does.
void esqueceDesenhados() { desenhados().clear(); }

}  // namespace

QPixmap bitmap(const std::string& cNome) {
    auto& feitos = desenhados();
    if (auto f = feitos.find(cNome); f != feitos.end()) return f->second;
    auto it = desenhos().find(cNome);
    if (it == desenhos().end()) return QPixmap();
    if (feitos.empty()) qAddPostRoutine(esqueceDesenhados);
    return feitos.emplace(cNome, it->second()).first->second;
}

void registraBitmap(const std::string& cNome, std::function<QPixmap()> desenho) {
    desenhos()[cNome] = std::move(desenho);
    desenhados().erase(cNome);
}

}  // namespace kel::dialogos
