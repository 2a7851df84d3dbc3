// A recorded report output: keeps every document previewed, printed or written to PDF,
// with the options it came with, and answers from the test's settings. Strict as a real
// output would be: a document without pages is refused (a preview of nothing is a fault).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/report/SaidaRelatorio.h"

namespace kel::teste {

class SaidaRelatorioGravada : public relatorio::SaidaRelatorio {
public:
    struct Saida {
        enum class Tipo { Visualizacao, Impressao, Pdf } tipo;
        relatorio::Documento documento;
        relatorio::OpcoesVisualizacao visualizacao;
        relatorio::OpcoesImpressao impressao;
        std::string arquivo;
    };
    bool visualiza(const relatorio::Documento& d, const relatorio::OpcoesVisualizacao& v,
                   const relatorio::OpcoesImpressao& i) override {
        saidas.push_back({Saida::Tipo::Visualizacao, d, v, i, {}});
        return aceita(d) && imprimeNaVisualizacao;
    }
    bool imprime(const relatorio::Documento& d, const relatorio::OpcoesImpressao& i) override {
        saidas.push_back({Saida::Tipo::Impressao, d, {}, i, {}});
        return aceita(d) && impressoraPronta;
    }
    bool pdf(const relatorio::Documento& d, const std::string& arquivo) override {
        saidas.push_back({Saida::Tipo::Pdf, d, {}, {}, arquivo});
        return aceita(d);
    }

    std::vector<Saida> saidas;
    bool imprimeNaVisualizacao = false;  // the operator presses print in the preview
    bool impressoraPronta = true;

private:
    static bool aceita(const relatorio::Documento& d) {
        if (d.paginas.empty()) ADD_FAILURE() << "report output got a document without pages";
        return !d.paginas.empty();
    }
};

// Installs a recorder for a scope; the output installed before comes back at its end.
struct ComSaidaRelatorio {
    std::shared_ptr<SaidaRelatorioGravada> s;
    Restaura volta;
    ComSaidaRelatorio() : s(std::make_shared<SaidaRelatorioGravada>()), volta(relatorio::trocaSaidaRelatorio(s)) {}
    SaidaRelatorioGravada* operator->() { return s.get(); }
};

}  // namespace kel::teste
