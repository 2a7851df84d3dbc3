#include "src/pdv/CapturaPdv.h"

#include "src/common/Configuracao.h"
#include "src/common/Parametros.h"
#include "src/common/Util.h"
#include "src/pdv/RespostasPdv.h"

namespace kel {

namespace {

void concluida(const Requisicao& hRequisicao, const std::string& cDado) {
    ESCREVEARQUIVOCDP(hRequisicao, Trim(cDado), "0", "OPERACAO CONCLUIDA");
}

}  // namespace

GanchosCaptura& ganchosCaptura() {
    static GanchosCaptura g;
    return g;
}

void CAPTURADADOSPINPAD(Requisicao& hRequisicao) {
    auto& g = ganchosCaptura();
    const std::string cTipo = Upper(Trim(PEGAVALORDOREGISTRO("006-000", hRequisicao)));
    const bool sitef = ISPARAMETRIZADOTEF_SITEF();
    if (cTipo == "X") {
        if (sitef) {
            ESCREVEARQUIVOCDP(hRequisicao, "", "77", "OPERACAO NAO SUPORTADA PELO TEF");
            return;
        }
        std::string cMensagem = Trim(config::texto("PRN", "MensagemPinPad", "INFORME"));
        if (cMensagem.empty()) cMensagem = "INFORME";
        std::string cDado(16, ' ');
        if (g.dadosScope && g.dadosScope(cDado, cMensagem))
            concluida(hRequisicao, cDado);
        else
            RESPONDECANCELOUTRANSACAO(hRequisicao, "77");
        return;
    }
    if (cTipo == "F" || cTipo == "J") {
        const std::size_t n = cTipo == "F" ? 11 : 14;
        std::string cDocumento(n, ' ');
        const auto& captura = sitef ? g.cpfCnpjSitef : g.cpfCnpjScope;
        const bool ok = captura && captura(cDocumento);
        // only a document of the kind asked for, whose check digits hold, is concluded
        const std::string cDigitos = APENASNUMEROS(cDocumento);
        if (ok && cDigitos.size() == n && CPF_CNPJ_VALIDO(cDigitos, false, false))
            concluida(hRequisicao, cDocumento);
        else
            RESPONDECANCELOUTRANSACAO(hRequisicao, "77");
        return;
    }
    ESCREVEARQUIVOCDP(hRequisicao, "", "77", "PARAMETRO INVALIDO");
}

}  // namespace kel
