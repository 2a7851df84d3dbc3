// The built-in bitmaps. The resource files do not exist here, so the pictures are drawn.
#include "src/dialogs/Bitmaps.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <map>

#include "platform/gui/PonteQt.h"
#include "src/dialogs/Fontes.h"

namespace kel::dialogos {

namespace {

QPixmap tela(int w, int h) {
    QPixmap p(w, h);
    // A new QPixmap has undefined content; without this fill, stray pixels would show around the
    // shapes.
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
    // The door goes first, so that the arrow, which starts inside it at x 14, is painted over its
    // right edge at x 18 and leads out.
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
    // drawPath also fills with the current brush; none has been set on this painter, so the open
    // path stays a plain tick.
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

// An arrow pointing up (or down): the buttons that move a menu's cursor.
QPixmap setaVertical(bool lAcima) {
    QPixmap p = tela(32, 32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(20, 60, 140), 1));
    g.setBrush(QColor(60, 110, 200));
    QPainterPath s;
    // The second outline is the first one mirrored top to bottom, each y becoming 32 - y: the tip
    // at 4 moves to 28 and the shoulders at 18 to 14. A change to one needs the same change in the
    // other.
    if (lAcima) {
        s.moveTo(16, 4);
        s.lineTo(29, 18);
        s.lineTo(21, 18);
        s.lineTo(21, 28);
        s.lineTo(11, 28);
        s.lineTo(11, 18);
        s.lineTo(3, 18);
    } else {
        s.moveTo(16, 28);
        s.lineTo(29, 14);
        s.lineTo(21, 14);
        s.lineTo(21, 4);
        s.lineTo(11, 4);
        s.lineTo(11, 14);
        s.lineTo(3, 14);
    }
    // Draws the last edge, from the left shoulder back to the tip; without it the fill would be
    // complete but the outline open.
    s.closeSubpath();
    g.drawPath(s);
    return p;
}

// A card: a rounded rectangle with its magnetic stripe.
QPixmap cartao(QColor cor) {
    QPixmap p = tela(40, 28);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The outline is derived from the card's own colour, so a new card colour needs no second
    // value.
    g.setPen(QPen(cor.darker(160), 1));
    g.setBrush(cor);
    g.drawRoundedRect(1, 1, 38, 26, 4, 4);
    // fillRect ignores pen and brush, so the stripe gets no outline and the card colour stays set;
    // it covers y 6 to 10, clear of the chip that starts at y 15.
    g.fillRect(1, 6, 38, 5, QColor(40, 40, 40));
    g.setBrush(QColor(230, 200, 80));
    g.drawRect(5, 15, 8, 6);
    return p;
}

// A square with a short text, for the wallets.
QPixmap selo(QColor cor, const char* texto) {
    QPixmap p = tela(32, 32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(cor);
    g.drawRoundedRect(1, 1, 30, 30, 6, 6);
    // Text is drawn with the pen, and NoPen is still set from the square; without this line the
    // letters would not appear.
    g.setPen(Qt::white);
    g.setFont(fonte("Arial", 11, true));
    // The text is read as Latin-1 and centred in the whole picture. Nothing shrinks it to fit, so
    // it has to stay as short as the two or three letters used below.
    g.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString::fromLatin1(texto));
    return p;
}

// An arrow, pointing right (`lDireita`) or left.
QPixmap seta(bool lDireita, QColor cor) {
    QPixmap p = tela(32, 32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(cor);
    QPolygon f;
    // The left arrow is the right one mirrored, each x becoming 32 - x: the tip at 29 moves to 3
    // and the shaft's end at 4 to 28. drawPolygon joins the last point to the first by itself.
    if (lDireita)
        f << QPoint(4, 12) << QPoint(18, 12) << QPoint(18, 4) << QPoint(29, 16) << QPoint(18, 28) << QPoint(18, 20)
          << QPoint(4, 20);
    else
        f << QPoint(28, 12) << QPoint(14, 12) << QPoint(14, 4) << QPoint(3, 16) << QPoint(14, 28) << QPoint(14, 20)
          << QPoint(28, 20);
    g.drawPolygon(f);
    return p;
}

// A check box, ticked or not.
QPixmap marca(bool lMarcado) {
    QPixmap p = tela(20, 20);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 60, 60), 1));
    g.setBrush(Qt::white);
    g.drawRect(2, 2, 16, 16);
    if (lMarcado) {
        g.setPen(QPen(QColor(0, 140, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath v;
        v.moveTo(5, 10);
        v.lineTo(9, 14);
        v.lineTo(15, 5);
        // The white brush is still set and fills the area the open tick encloses, which does not
        // show because it lies inside the white box.
        g.drawPath(v);
    }
    return p;
}

// Two sheets, one over the other.
QPixmap copia() {
    QPixmap p = tela(24, 24);
    QPainter g(&p);
    g.setPen(QPen(QColor(60, 60, 60), 1));
    g.setBrush(QColor(230, 230, 230));
    // The grey sheet is drawn first and the white one covers its lower right part, which makes the
    // white one look in front. Without antialiasing the one-pixel edges stay sharp.
    g.drawRect(3, 2, 12, 15);
    g.setBrush(Qt::white);
    g.drawRect(8, 7, 12, 15);
    return p;
}

// A floppy disk: the save buttons.
QPixmap disquete() {
    QPixmap p = tela(32, 32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(20, 40, 90), 1));
    g.setBrush(QColor(40, 80, 160));
    QPainterPath corpo;
    corpo.moveTo(3, 3);
    corpo.lineTo(25, 3);
    // The step from (25, 3) to (29, 7) cuts off the top right corner.
    corpo.lineTo(29, 7);
    corpo.lineTo(29, 29);
    corpo.lineTo(3, 29);
    corpo.closeSubpath();
    g.drawPath(corpo);
    g.setBrush(QColor(235, 235, 235));
    g.drawRect(8, 3, 15, 9);
    // The slot repeats the body's blue, so it looks like a hole in the metal slide; the two
    // colours must change together.
    g.fillRect(18, 5, 3, 5, QColor(40, 80, 160));
    g.setBrush(Qt::white);
    g.drawRect(7, 17, 18, 12);
    return p;
}

// A folder: the folder pickers.
QPixmap pastaAmarela() {
    QPixmap p = tela(20, 18);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(150, 110, 20), 1));
    g.setBrush(QColor(240, 200, 80));
    QPainterPath aba;
    aba.moveTo(1, 4);
    aba.lineTo(7, 4);
    aba.lineTo(9, 6);
    aba.lineTo(19, 6);
    aba.lineTo(19, 16);
    aba.lineTo(1, 16);
    aba.closeSubpath();
    g.drawPath(aba);
    g.setBrush(QColor(250, 220, 120));
    // The lighter front panel covers the body from y 8 down, leaving the tab and a strip of the
    // darker back visible above it.
    g.drawRect(1, 8, 18, 8);
    return p;
}

// An "i" in a blue disc: a hint whose text is the tooltip.
QPixmap info() {
    QPixmap p = tela(20, 20);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(20, 60, 140), 1));
    g.setBrush(QColor(50, 110, 210));
    g.drawEllipse(1, 1, 18, 18);
    // Without an outline the dot and the bar are both exactly 4 wide, from x 8 to 12, and so
    // centred on the disc, whose middle is at 10.
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    g.drawEllipse(8, 4, 4, 4);
    g.drawRect(8, 9, 4, 7);
    return p;
}

// A short list with ticks: the selection buttons.
QPixmap selecao() {
    QPixmap p = tela(20, 20);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    for (int l = 0; l < 3; ++l) {
        // The rows start at y 2, 8 and 14; each box is 5 high, which leaves a gap of one before
        // the next.
        const int y = 2 + l * 6;
        g.setPen(QPen(QColor(60, 60, 60), 1));
        g.setBrush(Qt::white);
        g.drawRect(1, y, 5, 5);
        g.setPen(QPen(QColor(0, 140, 0), 2));
        // The middle row stays without a tick, so that the picture shows a choice and not a full
        // list.
        if (l != 1) g.drawLine(2, y + 3, 5, y);
        g.setPen(QPen(QColor(60, 60, 60), 2));
        g.drawLine(9, y + 3, 19, y + 3);
    }
    return p;
}

QPixmap logoPadrao() {
    // No transparent canvas is needed here, because the gradient paints every pixel.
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

// Maps a name to the function that draws it; bitmap() calls that function only when the picture is
// first asked for. The map can be changed because registraBitmap() adds and replaces entries.
// Drawings that take arguments are wrapped in lambdas, so that one shape can serve several names:
// VOLTAR and ANTERIOR are the same left arrow in different colours.
std::map<std::string, std::function<QPixmap()>>& desenhos() {
    static std::map<std::string, std::function<QPixmap()>> m{
        {"TOUCH", touch},
        {"M_EXIT", saida},
        {"OK", ok},
        {"COPY", copia},
        {"CANCEL", cancela},
        {"IMAGEMPADRAO", logoPadrao},
        {"UP", [] { return setaVertical(true); }},
        {"DOWN", [] { return setaVertical(false); }},
        {"CARTAO", [] { return cartao(QColor(40, 90, 170)); }},
        {"CARTDIG", [] { return selo(QColor(110, 60, 160), "QR"); }},
        {"ITAU", [] { return selo(QColor(236, 112, 0), "PIX"); }},
        {"SHIPAY", [] { return selo(QColor(0, 150, 136), "S"); }},
        {"VOLTAR", [] { return seta(false, QColor(40, 120, 40)); }},
        {"ANTERIOR", [] { return seta(false, QColor(40, 90, 170)); }},
        {"PROXIMO", [] { return seta(true, QColor(40, 90, 170)); }},
        {"MARCADO", [] { return marca(true); }},
        {"DESMARCADO", [] { return marca(false); }},
        {"M_SAVE", disquete},
        {"M_FOLDER", pastaAmarela},
        {"INFO", info},
        {"SELECAO", selecao}};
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

// Looks among the finished pictures first and draws only on a miss. An unknown name is not
// remembered, so registering it later makes the next call succeed.
QPixmap bitmap(const std::string& cNome) {
    auto& feitos = desenhados();
    if (auto f = feitos.find(cNome); f != feitos.end()) return f->second;
    auto it = desenhos().find(cNome);
    if (it == desenhos().end()) return QPixmap();
    // Qt runs the routine when the application object is destroyed. Testing for an empty cache,
    // instead of a one-time flag, registers it again if pictures are drawn for a second
    // application object in the same process; a repeated registration only clears an empty map.
    if (feitos.empty()) qAddPostRoutine(esqueceDesenhados);
    return feitos.emplace(cNome, it->second()).first->second;
}

// Adds a name or replaces the drawing of an existing one, built-in names included. The function is
// kept and runs later, inside bitmap(), so whatever it captures must still be alive then.
void registraBitmap(const std::string& cNome, std::function<QPixmap()> desenho) {
    desenhos()[cNome] = std::move(desenho);
    // Without this, a name already drawn would keep returning its old picture. Controls that hold
    // a copy of the old pixmap are not changed.
    desenhados().erase(cNome);
}

}  // namespace kel::dialogos
