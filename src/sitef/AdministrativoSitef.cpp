#include "src/sitef/AdministrativoSitef.h"

#include "src/common/NumeroTexto.h"
#include "src/common/Util.h"
#include "src/dialogs/DialogosReimpressao.h"
#include "src/dialogs/VendasDia.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/sitef/OperacoesSitef.h"
#include "src/sitef/PredefinicoesSitef.h"
#include "src/sitef/TransacaoSitef.h"

namespace kel {

namespace {

// Function 112 with the presets as set; the document data and copy go back to empty after.
bool reimprime(RetornoTransacao& hRetorno) {
    TransacaoSitef t = ARRAYTRANSACAOSITEF();
    ComprovantesSitef c;
    const bool ok = SITEF_MENUTRANSACOESGERENCIAIS(112, "V", 0, 0, t, c);
    if (ok) SITEF_PEGADADOSDATRANSACAO(hRetorno, t, "", c);
    SITEF_SETDADOSREIMPRESSAO("", "", "");
    SITEF_SETVIAREIMPRESSAO(0);
    return ok;
}

}  // namespace

bool PROCESSACANCELAMENTOSITEF(RetornoTransacao& hRetorno, double& nValor, std::string& cControle) {
    TransacaoSitef t = ARRAYTRANSACAOSITEF(nValor);
    ComprovantesSitef c;
    hRetorno = RetornoTransacao{};
    // no row (or no control number): the date and card type go empty and SiTef asks
    const VendaControle v = DADOSVENDACONTROLE(cControle);
    if (!CANCELATRANSACAOSITEF(nValor, v.dData, cControle, v.cTipoCartao, t, c)) return false;
    SITEF_PEGADADOSDATRANSACAO(hRetorno, t, v.cTipoCartao, c);
    return true;
}

bool CONSULTASALDOSITEF(RetornoTransacao& hRetorno, const std::string& cTipoCartao) {
    TransacaoSitef t = ARRAYTRANSACAOSITEF();
    ComprovantesSitef c;
    if (!SITEF_MENUTRANSACOESGERENCIAIS(601, "C", 0, 0, t, c)) return false;
    hRetorno = RetornoTransacao{};
    SITEF_PEGADADOSDATRANSACAO(hRetorno, t, cTipoCartao, c);
    return true;
}

// The debit enquiry names the debit card, so the record says what was asked.
bool CONSULTASALDODEBITOSITEF(RetornoTransacao& hRetorno) { return CONSULTASALDOSITEF(hRetorno, "D"); }
bool CONSULTASALDOCREDITOSITEF(RetornoTransacao& hRetorno) { return CONSULTASALDOSITEF(hRetorno, ""); }

bool REIMPRESSAOSITEF(RetornoTransacao& hRetorno, int& nVia, bool lPdv, const std::string& cControle,
                      const ComprovanteCarteira& carteira) {
    hRetorno = RetornoTransacao{};
    if (lPdv) {
        if (cControle.empty()) {
            SET_REIMPRESSAOSITEF(2);
        } else {
            SET_REIMPRESSAOSITEF(1);
            // a control number the table does not hold hands SiTef empty data
            const VendaControle v = DADOSVENDACONTROLE(cControle);
            if (v.lEncontrada)
                SITEF_SETDADOSREIMPRESSAO(std::to_string(v.nNsu), v.dData.vazia() ? "" : DDMMAAAA(v.dData, ""),
                                          numero::fixo(v.nValor, 2));
            else
                SITEF_SETDADOSREIMPRESSAO("", "", "");
        }
        SITEF_SETVIAREIMPRESSAO(nVia == 0 ? 3 : nVia);
        return reimprime(hRetorno);
    }
    int nEscolha = 0;
    if (!ESCOLHESEREIMPRIMEULTIMOCARTAO(nEscolha)) return false;
    if (REIMPRESSAO_IMPRIMEULTIMOCARTAO(nEscolha)) {
        SET_REIMPRESSAOSITEF(2);
    } else {
        VendaEscolhida v;
        if (!REIMPRESSAO_BROWSESELECAOTRANSACAO(v, true)) return false;
        if (!v.cIdPagamento.empty()) return carteira && carteira(hRetorno, nVia, v.cRede, v.cIdPagamento);
        SET_REIMPRESSAOSITEF(1);
        SITEF_SETDADOSREIMPRESSAO(v.cNsuHost, v.cData, v.cValor);
    }
    // SiTef asks the operator for the copy
    SITEF_SETVIAREIMPRESSAO(0);
    nVia = 0;
    return reimprime(hRetorno);
}

}  // namespace kel
