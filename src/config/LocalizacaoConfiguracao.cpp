/*
 * Fills the dialog's state from the web service's record of the shop with the typed CNPJ.
 * BOTAOLOCALIZACLIENTE copies identity, back-end code and connection fields, then reuses the
 * lookup's connection for the PDV list. OBTEMCLIENTIDPDV finally asks for the Shipay data of the
 * PDV now in the combo, so that choice must be set before it runs.
 */
#include "src/config/LocalizacaoConfiguracao.h"

#include <cstdlib>
#include <memory>

#include "src/common/Alertas.h"
#include "src/common/Util.h"
#include "src/web/ComunicacaoWebService.h"
#include "src/web/LocalizaCliente.h"

namespace kel {

namespace {

// A missing field, or a value that cannot be converted to text, becomes "".
std::string campo(const DadosCliente& d, const char* nome) {
    const Valor* v = d.find(nome);
    if (!v) return {};
    return v->isTexto() ? v->texto() : CONVERTEPARASTRING(*v).value_or("");
}

}  // namespace

bool BOTAOLOCALIZACLIENTE(EstadoConfiguracao& e) {
    const std::string cnpj = e.texto("CNPJ");
    // An empty CNPJ also stops here, because its two-character prefix holds no non-blank either.
    if (cnpj.substr(0, 2).find_first_not_of(' ') == std::string::npos) return e.localizado = false;

    std::unique_ptr<ComunicacaoWebService> ws;
    const DadosCliente d = LOCALIZARCLIENTE(cnpj, &ws);
    if (d.empty()) {
        MSGINFO("Cliente n\xE3o Encontrado na API.\r\nVerifique se o mesmo esta cadastrado no Site e verifique a "
                "comunica\xE7\xE3o com API.",
                "Aten\xE7\xE3o");
        return e.localizado = false;
    }

    e.controles.set("Fantasia", campo(d, "fantasia"));
    e.controles.set("RazaoSocial", campo(d, "razao_social"));
    e.controles.set("NomeEmpresa", campo(d, "fantasia"));
    e.controles.set("MostraCNPJ", cnpj);
    const Valor* status = d.find("StatusTef");
    // Accepts the code as number or text, so "3" gives 3. Text that is not numeric gives 0, which
    // is Scope; a missing field keeps the current code.
    e.codigoBackEnd = status ? static_cast<int>(status->isNumero() ? status->numero() : std::atof(status->texto().c_str()))
                             : e.codigoBackEnd;
    e.softDescriptor = campo(d, "SoftwareDescriptor");
    // The client id and the enabled flag belong to a PDV, not to the shop, so they start blank and
    // off until OBTEMCLIENTIDPDV fills them.
    e.shipay = {campo(d, "access_key"), campo(d, "secret_key"), campo(d, "codigo"), "", false};

    if (backEndMostraCamposScope(e.codigoBackEnd)) {
        e.controles.set("Empresa", campo(d, "empresa_scope"));
        e.controles.set("Filial", campo(d, "filial_scope"));
        e.controles.set("Servidor", campo(d, "servidor_scope"));
        e.controles.set("Porta", campo(d, "porta_scope"));
    } else if (e.codigoBackEnd == kBackEndSitef) {
        e.controles.set("Empresa", campo(d, "codigo_sitef"));
        e.controles.set("Servidor", campo(d, "servidor_sitef"));
        e.controles.set("Filial", "0");
        e.controles.set("Porta", "0");
        e.controles.set("CheckOpenVPN", false);
    }

    if (ws) {
        ws->setCodigoCliente(campo(d, "codigo"));
        Valor lista;
        if (CONSULTAWEBSERVICE(MetodoWebService::PDVsCliente, *ws, lista) && !lista.lista().empty()) {
            const std::string antes = Trim(e.texto("ComboPDV"));
            e.pdvs.clear();
            std::string escolhido;
            for (const Valor& p : lista.lista()) {
                e.pdvs.push_back(p.texto());
                // The first item beginning with the trimmed former choice wins: "001" picks "001 -
                // A". A blank former choice matches the first item, and no match leaves the combo
                // empty.
                if (escolhido.empty() && p.texto().compare(0, antes.size(), antes) == 0) escolhido = p.texto();
            }
            e.controles.set("ComboPDV", escolhido);
            OBTEMCLIENTIDPDV(e, ws.get());
        }
    }
    return e.localizado = true;
}

void OBTEMCLIENTIDPDV(EstadoConfiguracao& e, ComunicacaoWebService* oWS) {
    if (e.shipay.accessKey.empty() || e.shipay.secretKey.empty()) return;
    // Owns a connection opened here until the function returns; one passed in stays the caller's.
    std::unique_ptr<ComunicacaoWebService> proprio;
    if (!oWS) {
        if (!INICIACONEXAOWEBSERVICE(proprio) || !proprio) {
            // The "e" after \xF5 is written \x65 because a hex escape would otherwise swallow it
            // as a further digit.
            MSGALERT("N\xE3o foi poss\xEDvel obter as configura\xE7\xF5\x65s do PDV relacionadas \xE0 Shipay! Tente "
                     "novamente.",
                     "Falha na comunica\xE7\xE3o com a API");
            e.shipay.habilitado = false;
            e.shipay.clientId.clear();
            return;
        }
        oWS = proprio.get();
    }
    oWS->setCodigoCliente(e.shipay.clientCod);
    oWS->setPDV(e.texto("ComboPDV"));
    Valor r;
    if (!CONSULTAWEBSERVICE(MetodoWebService::PDVAtivo, *oWS, r)) return;
    const Mapa& m = r.mapa();
    const Valor* st = m.find("statusShipay");
    const Valor* id = m.find("selectCliID");
    // The status may arrive as a logical or as text, where only the exact "true" enables.
    e.shipay.habilitado = st && (st->isTexto() ? st->texto() == "true" : st->logico());
    e.shipay.clientId = id ? (id->isTexto() ? id->texto() : CONVERTEPARASTRING(*id).value_or("")) : std::string();
}

}  // namespace kel
