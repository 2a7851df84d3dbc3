// Where a laid-out report goes: the modal preview (with its print button), the printer and
// the PDF file, seen from the report class without Qt. The program installs the Qt output
// (platform/report/SaidaRelatorioQt.h), tests a recorded one; without one nothing is shown
// or printed, after a line to standard error.
// Thread: GUI thread only (the preview is modal). Failure: false when nothing was printed
// or written (the operator left the print dialog, no printer, a file that cannot be
// written); the preview's result is whether it printed.
#pragma once
#include <memory>
#include <string>

#include "platform/report/Documento.h"
#include "src/common/Restaura.h"

namespace kel::relatorio {

// The preview's options as the report class sets them.
struct OpcoesVisualizacao {
    bool edicao = false;
    int botoes = 0;  // the set of the preview's buttons
    bool legendas = false;
    int zoom = 0;    // 0 fits the page's width
    bool estruturaAberta = false;
};

struct OpcoesImpressao {
    bool mostraDialogo = false;  // the print dialog before printing
};

class SaidaRelatorio {
public:
    virtual ~SaidaRelatorio() = default;
    virtual bool visualiza(const Documento& d, const OpcoesVisualizacao& v, const OpcoesImpressao& i) = 0;
    virtual bool imprime(const Documento& d, const OpcoesImpressao& i) = 0;
    virtual bool pdf(const Documento& d, const std::string& arquivo) = 0;
};

SaidaRelatorio& saidaRelatorio();
void instalaSaidaRelatorio(std::shared_ptr<SaidaRelatorio> s);  // nullptr: the one without output
Restaura trocaSaidaRelatorio(std::shared_ptr<SaidaRelatorio> s);

}  // namespace kel::relatorio
