/*
 * Paints the boxes of a laid-out document onto a PDF, a printer or preview images. The three ways
 * meet in pinta(), which draws one page at a given number of dots per millimetre; pintaPaginas()
 * adds the page breaks for the paged devices, and imagem() supplies the bitmaps for the preview.
 * The preview's print button goes through the same imprime() as direct printing, so the printer
 * choice and its dialog behave alike in both.
 */
#include "platform/report/SaidaRelatorioQt.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/gui/PonteQt.h"

namespace kel::relatorio::qt {

namespace {

QColor corWindows(long v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

int alinhamento(Alinha a) {
    switch (a) {
        case Alinha::Centro: return Qt::AlignHCenter | Qt::AlignVCenter;
        case Alinha::Direita: return Qt::AlignRight | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QFont fonteQt(const Fonte& f) {
    QFont q(QString::fromStdString(f.familia));
    // The style hint steers Qt's substitute when the family is not installed: a Courier font must
    // stay monospaced, or columns aligned with spaces would drift.
    if (f.familia.find("Courier") != std::string::npos) q.setStyleHint(QFont::TypeWriter);
    else q.setStyleHint(QFont::SansSerif);
    q.setPointSizeF(f.pontos);
    q.setBold(f.negrito);
    return q;
}

QPageSize tamanho(const Documento& d) {
    if (d.largura == 210 && d.altura == 297) return QPageSize(QPageSize::A4);
    // ExactMatch stops Qt from replacing a custom size, such as an 80 mm receipt, with a standard
    // one of nearly the same size.
    return QPageSize(QSizeF(d.largura, d.altura), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QPageLayout layout(const Documento& d) {
    return QPageLayout(tamanho(d), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// `dpi` must be the device's own resolution, since it alone sets the scale: 300 dpi gives about
// 11.8 dots per mm. The painter starts on the first page, so a new page is requested only from the
// second on.
bool pintaPaginas(const Documento& d, QPagedPaintDevice& dev, double dpi) {
    QPainter p;
    if (!p.begin(&dev)) return false;
    const double k = dpi / 25.4;
    for (std::size_t i = 0; i < d.paginas.size(); ++i) {
        if (i > 0 && !dev.newPage()) return false;
        pinta(p, d.paginas[i], k);
    }
    return p.end();
}

// The dialog writes the operator's choice into `impressora`. Without it, isValid() turns a missing
// default printer into false before painting begins.
bool escolhaPadrao(QPrinter& impressora, bool dialogo) {
    if (!dialogo) return impressora.isValid();
    QPrintDialog dlg(&impressora);
    dlg.setWindowTitle(gui::paraQt("Imprimir"));
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace

// Boxes are painted in list order, so a later one covers an earlier one. Within a box the order is
// fill, frame, text, as the fill would hide the other two. The pen is 0.2 mm wide at every scale
// and also colours the text.
void pinta(QPainter& p, const Pagina& pagina, double k) {
    auto r = [k](double x, double y, double w, double h) { return QRectF(x * k, y * k, w * k, h * k); };
    QPen caneta(Qt::black);
    caneta.setWidthF(0.2 * k);
    for (const auto& c : pagina.caixas) {
        const QRectF q = r(c.x, c.y, c.w, c.h);
        if (c.fundo != kSemCor) p.fillRect(q, corWindows(c.fundo));
        p.setPen(caneta);
        if (c.moldura) p.drawRect(q);
        if (c.texto.empty()) continue;
        p.setFont(fonteQt(c.fonte));
        // text inside a frame or a fill keeps off its edges
        const double dentro = (c.moldura || c.fundo != kSemCor) ? 1.0 : 0.0;
        p.drawText(r(c.x + dentro, c.y, c.w - 2 * dentro, c.h), alinhamento(c.alinha) | Qt::TextSingleLine,
                   gui::paraQt(c.texto));
    }
}

bool pintaDocumento(const Documento& d, QPrinter& impressora) {
    // Sets the layout again after the printer choice, since the print dialog can change the paper
    // while the boxes are placed for the document's own size.
    impressora.setPageLayout(layout(d));
    impressora.setDocName(gui::paraQt(d.titulo));
    return pintaPaginas(d, impressora, impressora.resolution());
}

bool pdf(const Documento& d, const std::string& arquivo) {
    QPdfWriter w(QString::fromLocal8Bit(arquivo.c_str()));
    w.setPageLayout(layout(d));
    w.setResolution(300);
    w.setTitle(gui::paraQt(d.titulo));
    w.setCreator(QStringLiteral("Kelvoran"));
    return pintaPaginas(d, w, 300);
}

// Sizes are rounded to the nearest pixel: A4 at 96 dpi is 793.7 by 1122.5 and becomes 794 by 1123.
// A page index past the end gives a blank white page.
QImage imagem(const Documento& d, std::size_t pagina, double dpi) {
    const double k = dpi / 25.4;
    QImage img(static_cast<int>(d.largura * k + 0.5), static_cast<int>(d.altura * k + 0.5), QImage::Format_RGB32);
    img.fill(Qt::white);
    // Fonts are sized in points, which Qt converts with the image's dots per metre; without these
    // two lines the text would not scale with its boxes.
    img.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
    img.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
    if (pagina < d.paginas.size()) {
        // The inner block ends the painter before the image is returned.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        pinta(p, d.paginas[pagina], k);
    }
    return img;
}

SaidaQt::SaidaQt() : escolha_(escolhaPadrao) {}
// An empty function falls back to escolhaPadrao, because calling an empty std::function throws.
SaidaQt::SaidaQt(Escolha escolha) : escolha_(escolha ? std::move(escolha) : Escolha(escolhaPadrao)) {}

bool SaidaQt::imprime(const Documento& d, const OpcoesImpressao& i) {
    QPrinter impressora(QPrinter::HighResolution);
    // Set before the choice so that the dialog opens with the document's paper size and name.
    impressora.setPageLayout(layout(d));
    impressora.setDocName(gui::paraQt(d.titulo));
    if (!escolha_(impressora, i.mostraDialogo)) return false;
    return pintaDocumento(d, impressora);
}

bool SaidaQt::pdf(const Documento& d, const std::string& arquivo) { return qt::pdf(d, arquivo); }

bool SaidaQt::visualiza(const Documento& d, const OpcoesVisualizacao& v, const OpcoesImpressao& i) {
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("VisualizacaoRelatorio"));
    dlg.setWindowTitle(gui::paraQt(d.titulo));
    dlg.setModal(true);
    auto* vbox = new QVBoxLayout(&dlg);
    auto* barra = new QHBoxLayout;
    auto* imprimir = new QPushButton(gui::paraQt("Imprimir"), &dlg);
    imprimir->setObjectName(QStringLiteral("1"));
    auto* fechar = new QPushButton(gui::paraQt("Fechar"), &dlg);
    fechar->setObjectName(QStringLiteral("2"));
    auto* paginas = new QLabel(&dlg);
    paginas->setText(gui::paraQt(std::to_string(d.paginas.size()) + (d.paginas.size() == 1 ? " página" : " páginas")));
    if (!v.legendas) {
        imprimir->setToolTip(imprimir->text());
        fechar->setToolTip(fechar->text());
    }
    barra->addWidget(imprimir);
    barra->addWidget(fechar);
    barra->addStretch();
    barra->addWidget(paginas);
    vbox->addLayout(barra);

    const QRect tela = dlg.screen() ? dlg.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The window is 400 to 900 pixels wide. On a 1920 pixel screen it is 900, so a page gets 840
    // pixels: about 101.6 dpi for A4, and a higher dpi for narrower paper.
    const int largura = std::max(400, std::min(tela.width() - 80, 900));
    const int altura = std::max(300, tela.height() - 80);
    // zoom 0: the page fits the window's width
    const double dpi = (largura - 60) / (d.largura / 25.4);
    auto* area = new QScrollArea(&dlg);
    auto* folhas = new QWidget;
    auto* col = new QVBoxLayout(folhas);
    for (std::size_t p = 0; p < d.paginas.size(); ++p) {
        auto* l = new QLabel(folhas);
        l->setObjectName(QStringLiteral("pagina%1").arg(p + 1));
        l->setPixmap(QPixmap::fromImage(imagem(d, p, dpi)));
        l->setFrameShape(QFrame::Box);
        col->addWidget(l, 0, Qt::AlignHCenter);
    }
    // The pages must be in the layout by now: the scroll area takes the widget's size when it is
    // set, and does not resize it later.
    area->setWidget(folhas);
    area->setAlignment(Qt::AlignHCenter);
    area->setBackgroundRole(QPalette::Dark);
    vbox->addWidget(area);
    dlg.resize(largura, altura);

    bool imprimiu = false;
    // The window stays open after printing, and one successful print keeps the result true even if
    // a later one is cancelled. The captured locals outlive the connection because exec() returns
    // only after the window closes.
    QObject::connect(imprimir, &QPushButton::clicked, &dlg, [&] {
        if (imprime(d, i)) imprimiu = true;
    });
    QObject::connect(fechar, &QPushButton::clicked, &dlg, &QDialog::accept);
    dlg.exec();
    return imprimiu;
}

}  // namespace kel::relatorio::qt
