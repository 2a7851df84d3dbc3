/*
 * Holds the one installed output that reports are sent to, starting with SemSaida, which answers
 * false after a line to standard error. A null output is replaced by a new SemSaida before it is
 * stored, so saidaRelatorio() dereferences the slot without a check.
 */
#include "platform/report/SaidaRelatorio.h"

#include <cstdio>

namespace kel::relatorio {

namespace {

class SemSaida : public SaidaRelatorio {
public:
    bool visualiza(const Documento& d, const OpcoesVisualizacao&, const OpcoesImpressao&) override {
        return nada("preview", d);
    }
    bool imprime(const Documento& d, const OpcoesImpressao&) override { return nada("print", d); }
    bool pdf(const Documento& d, const std::string&) override { return nada("PDF", d); }

private:
    static bool nada(const char* o, const Documento& d) {
        std::fprintf(stderr, "report \"%s\": no report output installed, %s skipped\n", d.titulo.c_str(), o);
        return false;
    }
};

std::shared_ptr<SaidaRelatorio>& instalada() {
    static std::shared_ptr<SaidaRelatorio> s = std::make_shared<SemSaida>();
    return s;
}

}  // namespace

// Fetch the output again for each use: installing another one may destroy the object behind this
// reference.
SaidaRelatorio& saidaRelatorio() { return *instalada(); }

void instalaSaidaRelatorio(std::shared_ptr<SaidaRelatorio> s) {
    instalada() = s ? std::move(s) : std::make_shared<SemSaida>();
}

Restaura trocaSaidaRelatorio(std::shared_ptr<SaidaRelatorio> s) {
    return troca(instalada(), s ? std::move(s) : std::make_shared<SemSaida>());
}

}  // namespace kel::relatorio
