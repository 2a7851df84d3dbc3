#include "src/dialogs/Teclado.h"

#include <charconv>

#include "src/common/Util.h"
#include "src/dialogs/Teclas.h"

namespace kel {

double valorDoBuffer(const std::string& cBuffer) {
    // the buffer holds only digits and at most one point, whatever the process locale says
    double v = 0;
    std::from_chars(cBuffer.data(), cBuffer.data() + cBuffer.size(), v);
    return v;
}

bool FWTRATAACAOTEC(const std::string& cTecla, std::string& cBuffer, bool& lPonto, bool lNumerico, double nLimite) {
    const std::string novo = Trim(cBuffer) + Trim(cTecla);
    if (cTecla == ".") {
        if (lNumerico) {
            if (!lPonto) cBuffer = (!novo.empty() && novo[0] == '.') ? "0" + novo : novo;
            lPonto = true;
        }
    } else if (cTecla == "L") {
        cBuffer.clear();
        lPonto = false;
    } else if (nLimite == 0 || (lNumerico ? valorDoBuffer(novo) <= nLimite : static_cast<double>(novo.size()) <= nLimite)) {
        cBuffer = novo;
    }
    tocaTom(TOM_TECLA_HZ, TOM_TECLA_MS);
    return true;
}

bool TESTTAMVAR(double nLimite, ValorTeclado xValor) {
    bool ok = true;
    if (auto* n = std::get_if<double*>(&xValor)) {
        if (*n && nLimite != 0 && **n > nLimite) ok = false;
    } else if (std::string* t = std::get<std::string*>(xValor)) {
        if (nLimite != 0 && static_cast<double>(t->size()) > nLimite) ok = false;
        const auto alvo = static_cast<std::size_t>(nLimite > 0 ? nLimite : 0);
        if (t->size() < alvo) t->append(alvo - t->size(), ' ');
    }
    if (!ok) tocaTom(TOM_ERRO_HZ, TOM_ERRO_MS);
    return ok;
}

std::string TRATAKBD(int nTecla, bool) {
    if (nTecla >= VK_NUMPAD0 && nTecla <= VK_NUMPAD0 + 9) return std::string(1, static_cast<char>('0' + nTecla - VK_NUMPAD0));
    if (nTecla >= VK_0 && nTecla <= VK_0 + 9) return std::string(1, static_cast<char>(nTecla));
    if (nTecla == VK_BACK) return "L";
    if (nTecla == VK_OEM_PERIOD || nTecla == VK_ABNT_C2) return ".";
    return "";
}

bool VERTECLA(int nTecla, bool lTela) { return !TRATAKBD(nTecla, lTela).empty(); }

}  // namespace kel
