// The report output in Qt: the pages of a Documento painted with QPainter onto a PDF file
// (QPdfWriter), a printer (QPrinter, through the print dialog when asked) or the images of
// the modal preview window (pages one under the other, fitted to its width, with the
// buttons "Imprimir" (id 1) and "Fechar" (id 2)).
// Thread: GUI thread only. Failure: false when the file or the printer cannot be painted
// on, or the operator left the print dialog.
#pragma once
#include <QImage>
#include <functional>
#include <memory>

#include "platform/report/SaidaRelatorio.h"

class QPainter;
class QPrinter;

namespace kel::relatorio::qt {

// Paints one page; `pontosPorMm` is the device's resolution.
void pinta(QPainter& p, const Pagina& pagina, double pontosPorMm);
// Every page on the painter's device, a new page between them.
bool pintaDocumento(const Documento& d, QPrinter& impressora);
bool pdf(const Documento& d, const std::string& arquivo);
// A page as a picture at `dpi` (white background).
QImage imagem(const Documento& d, std::size_t pagina, double dpi);

class SaidaQt : public SaidaRelatorio {
public:
    // Chooses the printer before printing: with `dialogo`, the print dialog (false when
    // left); without, the default printer as it is. Tests and headless runs replace it
    // (e.g. to print to a PDF file).
    using Escolha = std::function<bool(QPrinter& impressora, bool dialogo)>;
    SaidaQt();
    explicit SaidaQt(Escolha escolha);

    bool visualiza(const Documento& d, const OpcoesVisualizacao& v, const OpcoesImpressao& i) override;
    bool imprime(const Documento& d, const OpcoesImpressao& i) override;
    bool pdf(const Documento& d, const std::string& arquivo) override;

private:
    Escolha escolha_;
};

}  // namespace kel::relatorio::qt
