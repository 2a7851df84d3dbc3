/*
 * Builds the sales query report: it takes the report object, totals the rows, hands over rows,
 * layout and header variables, then prepares, shows and closes it.
 */
#include "src/dialogs/ImpressaoVendas.h"

#include <cstdio>

#include "platform/report/QVFastReport.h"
#include "src/common/Configuracao.h"
#include "src/common/Util.h"
#include "src/dialogs/RelatorioVendas40.h"

namespace kel {

bool IMPRIMEDADOSBROWSE(const Lista& aLinhas, const Data& dDataVendas) {
    QVFastReport& oRel = INICIARRELATORIOFAST("Consulta de Vendas");
    double nVendas = 0, nCancelamentos = 0;
    PREENCHETOTAISRELATORIO(aLinhas, nVendas, nCancelamentos);
    oRel.addArray("aVendas", aLinhas, kCamposConsultaVendas);
    oRel.loadFromResource("RELATORIOCONSULTAVENDAS");
    oRel.addVariavel("Sistema", "cNomeEmpresa", config::texto("CNXSRV", "Fantasia"));
    oRel.addVariavel("Sistema", "cDataVendas", DDMMAAAA(dDataVendas));
    oRel.addVariavel("Sistema", "cTotalVendas", Transform(nVendas, "@e 999,999,999.99"));
    oRel.addVariavel("Sistema", "cTotalCancelamentos", Transform(nCancelamentos, "@e 999,999,999.99"));
    oRel.prepara();
    // The answer is kept in a local so that finaliza() closes the report on both outcomes, printed
    // or not, before it is returned.
    const bool lImprimiu = oRel.exibirFast();
    oRel.finaliza();
    return lImprimiu;
}

}  // namespace kel
