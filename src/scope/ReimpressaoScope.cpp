#include "src/scope/ReimpressaoScope.h"

#include "src/common/Parametros.h"
#include "src/common/Relogio.h"
#include "src/dialogs/DialogosReimpressao.h"
#include "src/dialogs/VendasDia.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/FluxoScope.h"
#include "src/scope/ScopeApi.h"
#include "src/scope/ScopeRetornos.h"

namespace kel {

GanchosReimpressao& ganchosReimpressao() {
    static GanchosReimpressao g;
    return g;
}

bool COMPROVANTEPIXOK(RetornoTransacao& hRetorno, int& nVia, const std::string& cRede,
                      const std::string& cIdPagamento) {
    if ((cRede == "SHIPAY" || cRede == "ITAU") && ganchosReimpressao().carteira)
        ganchosReimpressao().carteira(hRetorno, cRede, cIdPagamento);
    if (hRetorno.empty()) return false;
    nVia = 3;
    return true;
}

bool REIMPRESSAOPIX(RetornoTransacao& hRetorno, int& nVia) {
    VendaEscolhida v;
    if (!REIMPRESSAO_BROWSESELECAOTRANSACAO(v, false)) return false;
    return COMPROVANTEPIXOK(hRetorno, nVia, v.cRede, v.cIdPagamento);
}

bool REIMPRESSAOSCOPE(RetornoTransacao& hRetorno, int& nVia, bool lPdv, const std::string& cControle) {
    for (;;) {
        if (CONECTARACADATRANSACAO() && !ABRECONEXAOSCOPE()) return false;
        const RetornoScope r = SCOPEREIMPRESSAOOFFLINE();
        if (!ACAOREALIZADACOMSUCESSO(r)) EXIBEMENSAGEMDEERRO(r);
        int nEscolha = 0;
        std::string cNumero;
        if (lPdv) {
            nEscolha = cControle.empty() ? 1 : 2;
            cNumero = cControle;
        } else {
            if (!ESCOLHESEREIMPRIMEULTIMOCARTAO(nEscolha)) return false;
            if (REIMPRESSAO_SELECIONARTRANSACAO(nEscolha)) {
                VendaEscolhida v;
                if (!REIMPRESSAO_BROWSESELECAOTRANSACAO(v, true)) return false;
                if (!v.cIdPagamento.empty()) return COMPROVANTEPIXOK(hRetorno, nVia, v.cRede, v.cIdPagamento);
                cNumero = v.cControle;
            }
        }
        const int32_t nResultado = PROCESSATRANSACAO(titulo::Reimpressao, hRetorno, 1, &cNumero, nullptr, "", 0,
                                                     false, "", nEscolha, &nVia);
        relogio::espera(200);
        if (!REINICIARTRANSACAO(nResultado)) return nResultado == 0;
    }
}

bool REIMPRESSAOCOMPROVANTE(RetornoTransacao& hRetorno, int& nVia, bool lPdv, const std::string& cControle,
                            bool lCartoesHabilitados) {
    if (!lCartoesHabilitados) return REIMPRESSAOPIX(hRetorno, nVia);
    if (ISPARAMETRIZADOTEF_SITEF()) {
        const auto& g = ganchosReimpressao().sitef;
        return g && g(hRetorno, nVia, lPdv, cControle);
    }
    return REIMPRESSAOSCOPE(hRetorno, nVia, lPdv, cControle);
}

}  // namespace kel
