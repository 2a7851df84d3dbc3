/*
 * Writes permanent messages on the PIN pad and decides which of the library's texts go there. A
 * text from the interactive state's buffer is shortened by one character, put in upper case,
 * compared with the list of excluded texts and, if it passes, written after a clearing call.
 */
#include "src/sitef/PinPadSitef.h"

#include "src/common/Util.h"
#include "src/sitef/EstadoInterativoSitef.h"
#include "src/sitef/SitefApi.h"

namespace kel {

GanchosSitef& ganchosSitef() {
    static GanchosSitef g;
    return g;
}

void ESCREVEMENSAGEMPINPAD(const std::string& cTexto) {
    std::string cResultado(6, ' ');
    SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(cResultado, "{}");
    // The first call may have changed the result buffer, so it is set back to six blanks before
    // the second.
    cResultado.assign(6, ' ');
    SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(cResultado, "{" + cTexto + "}");
}

std::string RETORNAMENSAGEMDISPLAYDEFAULT() {
    auto& f = ganchosSitef().mensagemPadraoPinPad;
    return f ? f() : std::string();
}

std::vector<std::string> RETORNAMENSAGEMQUENAOSERAOEXIBIDASNOPINPAD() {
    return {"CONECTANDO SITEF 1",
            "SITEF 1 CONECTADO",
            "SELECIONE A FORMA DE PAGAMENTO",
            "INSIRA OU PASSE O CARTAO NA LEITORA",
            "SOLICITE A DIGITACAO DA SENHA",
            "DIGITE A SENHA",
            "AGUARDE, EM PROCESSAMENTO...",
            "AGUARDE, EM PROCESSAMENTO...(35)",
            "CONFIRMA CANCELAMENTO?",
            "AGUARDE A SENHA"};
}

bool MENSAGEMDEVESERENVIADAPARAPINPAD(const std::string& cMensagem) {
    // Each listed text is also tried one and two characters shorter, because the caller cuts the
    // last character: "DIGITE A SENHA" arrives as "DIGITE A SENH" and still matches.
    for (const std::string& m : RETORNAMENSAGEMQUENAOSERAOEXIBIDASNOPINPAD())
        for (std::size_t menos = 0; menos <= 2 && menos < m.size(); ++menos)
            if (cMensagem == m.substr(0, m.size() - menos)) return false;
    return true;
}

void VERIFICAQUALMENSAGEMSERAEXIBIDAPINPAD() {
    const std::string& cTexto = sitef::estadoInterativo().cTextoBuffer;
    // The empty test prevents size() - 1 from wrapping around. An empty message is not on the
    // list, so it ends up clearing the pad.
    const std::string cMensagem = Trim(Upper(cTexto.substr(0, cTexto.empty() ? 0 : cTexto.size() - 1)));
    if (MENSAGEMDEVESERENVIADAPARAPINPAD(cMensagem)) ESCREVEMENSAGEMPINPAD(cMensagem);
}

}  // namespace kel
