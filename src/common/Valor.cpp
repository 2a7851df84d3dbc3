#include "src/common/Valor.h"

namespace kel {

namespace {
const std::string kTextoVazio;
const Lista kListaVazia;
const Mapa kMapaVazio;
}  // namespace

const std::string& Valor::texto() const {
    return isTexto() ? std::get<std::string>(v_) : kTextoVazio;
}
const Lista& Valor::lista() const { return isLista() ? std::get<Lista>(v_) : kListaVazia; }
const Mapa& Valor::mapa() const { return isMapa() ? std::get<Mapa>(v_) : kMapaVazio; }
Lista& Valor::lista() {
    if (!isLista()) v_ = Lista{};
    return std::get<Lista>(v_);
}
Mapa& Valor::mapa() {
    if (!isMapa()) v_ = Mapa{};
    return std::get<Mapa>(v_);
}

}  // namespace kel
