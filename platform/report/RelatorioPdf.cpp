/*
 * Lays a columned report out in millimetres and writes it to an A4 PDF at 300 dpi. geraPdf() draws
 * the header band, walks the rows with a running y, breaks the page after 64 rows and ends with
 * the boxed totals. paginas() works out the page count beforehand, because the first header
 * already prints it; its break rules and those of geraPdf() must change together. Pintor converts
 * the millimetres to device dots.
 */
#include "platform/report/RelatorioPdf.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/gui/PonteQt.h"

namespace kel::relatorio {

namespace {

// Page geometry in millimetres.
constexpr double kLargura = 210, kAltura = 297, kMargem = 10, kUtil = kLargura - 2 * kMargem;
constexpr double kCabecalho = 20;  // the two title lines and the column header row
constexpr double kLinhaTitulo = 6.5, kLinhaColunas = 7, kLinha = 4, kLinhaTotal = 6;

// Between the header and the bottom margin 257 mm remain; 257 / 4 = 64.25 is cut to 64 rows, so no
// row crosses the margin.
int linhasPorPagina() { return static_cast<int>((kAltura - 2 * kMargem - kCabecalho) / kLinha); }

// Windows keeps red in the lowest byte: 13434879 is 0xCCFFFF and gives red 255, green 255, blue
// 204.
QColor corWindows(long v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

Qt::Alignment alinhamento(Alinha a) {
    switch (a) {
        case Alinha::Centro: return Qt::AlignHCenter | Qt::AlignVCenter;
        case Alinha::Direita: return Qt::AlignRight | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

class Pintor {
public:
    Pintor(QPainter& p, double pontosPorMm) : p_(p), k_(pontosPorMm) {}
    QRectF r(double x, double y, double w, double h) const { return QRectF(x * k_, y * k_, w * k_, h * k_); }
    void texto(double x, double y, double w, double h, const std::string& t, Qt::Alignment a) {
        p_.drawText(r(x, y, w, h), static_cast<int>(a), gui::paraQt(t));
    }
    QPainter& p() { return p_; }

private:
    QPainter& p_;
    double k_;
};

}  // namespace

int Relatorio::paginas() const {
    const int n = static_cast<int>(linhas.size());
    const int porPagina = linhasPorPagina();
    // The height needed on the last page, compared with 257 mm. 60 rows and 2 totals take 240 + 12
    // + 2 = 254 and fit; 62 rows take 262, so the totals go to a further page.
    const double ocupadoUltima = (n % porPagina) * kLinha + static_cast<double>(totais.size()) * kLinhaTotal + 2;
    int p = n == 0 ? 1 : (n + porPagina - 1) / porPagina;
    // A full last page has 1 mm left, so a single total already needs another page; without
    // totals, 64 rows stay on one page.
    if (n > 0 && n % porPagina == 0) p += totais.empty() ? 0 : 1;
    else if (n > 0 && ocupadoUltima > kAltura - 2 * kMargem - kCabecalho) ++p;
    return p;
}

bool Relatorio::geraPdf(const std::string& arquivo) const {
    QPdfWriter w(QString::fromStdString(arquivo));
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageOrientation(QPageLayout::Portrait);
    // The coordinates already include kMargem, so the device's own margins must be zero. The
    // resolution must equal the 300 given to Pintor.
    w.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    w.setResolution(300);
    w.setTitle(gui::paraQt(subtitulo));
    QPainter p;
    if (!p.begin(&w)) return false;
    Pintor g(p, 300 / 25.4);
    const int total = paginas();
    const int porPagina = linhasPorPagina();
    QFont titulo("Arial"), coluna("Arial"), dado("Arial");
    titulo.setPointSizeF(10);
    titulo.setBold(true);
    coluna.setPointSizeF(9);
    coluna.setBold(true);
    dado.setPointSizeF(8);

    // Returns the y of the first row, 30 mm. It leaves the column font selected, so the rows need
    // their own font set again after each call.
    auto cabecalho = [&](int nPagina) {
        p.setPen(Qt::black);
        p.setFont(titulo);
        g.texto(kMargem, kMargem, 106, kLinhaTitulo, empresa, Qt::AlignLeft | Qt::AlignVCenter);
        p.setFont(dado);
        g.texto(kMargem + 106, kMargem, kUtil - 106, kLinhaTitulo, "Emitido em " + emitido,
                Qt::AlignRight | Qt::AlignVCenter);
        g.texto(kMargem, kMargem + kLinhaTitulo, 140, kLinhaTitulo, subtitulo, Qt::AlignLeft | Qt::AlignVCenter);
        g.texto(kMargem + 140, kMargem + kLinhaTitulo, kUtil - 140, kLinhaTitulo,
                "Página: " + std::to_string(nPagina) + " de " + std::to_string(total),
                Qt::AlignRight | Qt::AlignVCenter);
        const double y = kMargem + 2 * kLinhaTitulo;
        p.fillRect(g.r(kMargem, y, kUtil, kLinhaColunas), corWindows(corCabecalho));
        p.drawRect(g.r(kMargem, y, kUtil, kLinhaColunas));
        p.setFont(coluna);
        double x = kMargem;
        for (const auto& c : colunas) {
            g.texto(x + 0.8, y, c.mm - 1.6, kLinhaColunas, c.cabecalho, alinhamento(c.alinha));
            x += c.mm;
        }
        return kMargem + kCabecalho;
    };

    int nPagina = 1;
    double y = cabecalho(nPagina);
    int naPagina = 0;
    p.setFont(dado);
    for (const auto& l : linhas) {
        // Breaking before a row, not after one, keeps exactly 64 rows from leaving an empty page
        // behind.
        if (naPagina == porPagina) {
            w.newPage();
            y = cabecalho(++nPagina);
            naPagina = 0;
            p.setFont(dado);
        }
        double x = kMargem;
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            // A row shorter than the column list leaves its last cells blank.
            if (i < l.size()) g.texto(x + 0.8, y, colunas[i].mm - 1.6, kLinha, l[i], alinhamento(colunas[i].alinha));
            x += colunas[i].mm;
        }
        y += kLinha;
        ++naPagina;
    }
    // The test of paginas() in page coordinates: after 62 rows y is 278, and 278 + 2 + 12 = 292
    // passes 287.
    if (!totais.empty() && y + 2 + static_cast<double>(totais.size()) * kLinhaTotal > kAltura - kMargem) {
        w.newPage();
        y = cabecalho(++nPagina);
    }
    y += 2;
    p.setFont(coluna);
    const double xRotulo = kMargem + kUtil - 78;
    for (const auto& [rotulo, valor] : totais) {
        p.fillRect(g.r(xRotulo, y, 78, kLinhaTotal), corWindows(corTotais));
        p.drawRect(g.r(xRotulo, y, 41, kLinhaTotal));
        p.drawRect(g.r(xRotulo + 41, y, 37, kLinhaTotal));
        g.texto(xRotulo + 1, y, 39, kLinhaTotal, rotulo, Qt::AlignLeft | Qt::AlignVCenter);
        g.texto(xRotulo + 42, y, 35, kLinhaTotal, valor, Qt::AlignRight | Qt::AlignVCenter);
        y += kLinhaTotal;
    }
    return p.end();
}

}  // namespace kel::relatorio
