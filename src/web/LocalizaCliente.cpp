/*
 * Turns a CNPJ into the configuration's map by running one DadosCliente request and copying the
 * reply field by field under the configuration's own key names.
 */
#include "src/web/LocalizaCliente.h"

#include "src/common/Util.h"

namespace kel {

DadosCliente LOCALIZARCLIENTE(const std::string& cnpj, std::unique_ptr<ComunicacaoWebService>* oWS) {
    DadosCliente r;
    std::unique_ptr<ComunicacaoWebService> local;
    // An alias, not a copy: the new client lands directly in the caller's pointer, even when the
    // request later fails; without one it dies on return.
    std::unique_ptr<ComunicacaoWebService>& ws = oWS ? *oWS : local;
    if (!INICIACONEXAOWEBSERVICE(ws)) return r;
    // The service knows the CNPJ only in its punctuated form.
    ws->setCNPJ(FORMATACNPJECPF(cnpj));
    Valor resposta;
    if (!CONSULTAWEBSERVICE(MetodoWebService::DadosCliente, *ws, resposta)) return r;

    const Mapa& m = resposta.mapa();
    auto campo = [&](const char* chave, const std::string& padrao) {
        return PEGACAMPOSEEXISTE(m, chave, Valor(padrao));
    };
    r.set("fantasia", campo("fantasia", ""));
    r.set("razao_social", campo("razao_social", ""));
    r.set("empresa_scope", campo("empresa_scope", ""));
    r.set("filial_scope", campo("filial_scope", ""));
    r.set("servidor_scope", campo("servidor_scope", ""));
    r.set("porta_scope", campo("porta_scope", ""));
    r.set("codigo", campo("codigo", ""));
    // The reply holds texts, so "1" becomes the number 1; a missing status becomes 0.
    r.set("StatusTef", Valor(Val(campo("status", "0").texto()), 0));
    r.set("SoftwareDescriptor", campo("softDescriptor", std::string(40, ' ')));
    r.set("servidor_sitef", campo("ipSitef", std::string(56, ' ')));
    r.set("codigo_sitef", campo("codClienteSitef", "0"));
    r.set("access_key", campo("accesskey", ""));
    r.set("secret_key", campo("secretkey", ""));
    return r;
}

}  // namespace kel
