#include "src/sitef/CapturaSitef.h"

#include <algorithm>

#include "src/common/Instalacao.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/sitef/ConexaoSitef.h"
#include "src/sitef/ContinuaSitef.h"
#include "src/sitef/SitefApi.h"

namespace kel {

namespace {

constexpr int32_t kContinua = 10000;
// The library's PIN pad takes the request before the first continuation.
constexpr int kPausaInicioMs = 500;

// The document the library handed back: the last `n` characters of field 670, when they are
// `n` digits whose check digits hold; "" otherwise (a short or empty field included).
std::string documentoValido(const CamposSitef& hCampos, std::size_t n) {
    if (!hCampos.contains("670")) return "";
    const std::string& c = hCampos.get("670");
    const std::string d = c.size() > n ? c.substr(c.size() - n) : c;
    const bool digitos = d.size() == n && std::all_of(d.begin(), d.end(), [](char x) { return x >= '0' && x <= '9'; });
    return digitos && CPF_CNPJ_VALIDO(d, false, false) ? d : "";
}

}  // namespace

namespace sitef {
std::string descricaoCaptura(std::size_t nTamanho) {
    const std::string n = StrZero(static_cast<long long>(nTamanho), 2);
    return "01" + n + n + PadR(nTamanho == 11 ? "Digite seu CPF:" : "Digite o CNPJ:", 32) + PadR("Confirme:", 16);
}
}  // namespace sitef

bool SITEF_OBTEMCPFOUCNPJNOPINPAD(std::string& cDocumento) {
    const std::size_t n = cDocumento.size();
    const std::string cEntrada = sitef::descricaoCaptura(n);
    const std::string cChave = Trim(instalacao::valor(sitef::AJUSTE_CHAVE_CAPTURA, ""));
    const std::string cIdentificador = Trim(instalacao::valor(sitef::AJUSTE_IDENTIFICADOR_CAPTURA, ""));
    if (cChave.empty() || cIdentificador.empty()) {
        GRAVALOGROTINASITEF("Captura no PIN pad sem a chave de acesso ou o identificador da instalação.");
        return false;
    }
    for (;;) {
        INICIALIZAVARIAVEISSTATICAS();
        const RetornoSitef r = SITEF_OBTEMDADOPINPADEX(cChave, cIdentificador, cEntrada);
        relogio::espera(kPausaInicioMs);
        if (!r || *r != kContinua) return false;
        CamposSitef hCampos;
        if (!CONTINUATRANSACAOSITEF(0, 0, relogio::agora().data, "", hCampos, 0)) return false;
        // the library ended well without the field: nothing the customer confirmed
        if (!hCampos.contains("670") || Trim(hCampos.get("670")).empty()) return false;
        const std::string cDigitos = documentoValido(hCampos, n);
        if (!cDigitos.empty()) {
            cDocumento = cDigitos;
            return true;
        }
        // a document that fails its check digits is asked for again, without a box
    }
}

}  // namespace kel
