#include "src/scope/EscolhasScope.h"

#include <algorithm>
#include <charconv>

#include "src/common/Alertas.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/DialogosScope.h"
#include "src/scope/ScopeApi.h"

namespace kel {

namespace {

std::vector<std::string> itensMenuCarteiras() {
    std::string cBuffer(4096, ' ');
    SCOPEMENURECUPERAITENS(2, cBuffer, 4096);
    std::vector<std::string> aItens;
    std::size_t nPos = 3;
    for (int i = 0; i < 15 && nPos < cBuffer.size(); ++i) {
        std::string cItem = cBuffer.substr(nPos, 40);
        cItem.erase(std::remove(cItem.begin(), cItem.end(), '\0'), cItem.end());
        // the buffer goes in as blanks: past the library's last item it holds blanks only
        if (Trim(cItem).empty()) break;
        aItens.push_back(cItem);
        nPos += 41;
    }
    return aItens;
}

}  // namespace

std::vector<std::pair<std::string, int>> RETORNAARRAYOPERADORA(const std::string& cBuffer) {
    std::vector<std::pair<std::string, int>> aLista;
    if (cBuffer.size() < 2) return aLista;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(cBuffer[i]); };
    const int nQuantidade = static_cast<int16_t>(b(0) | (b(1) << 8));
    for (int i = 0; i < nQuantidade; ++i) {
        const std::size_t nPos = 2 + 22 * static_cast<std::size_t>(i);
        if (nPos + 22 > cBuffer.size()) break;  // never past the library's bytes
        const int nCodigo = b(nPos);
        std::string cNome = cBuffer.substr(nPos + 1, 21);
        std::replace(cNome.begin(), cNome.end(), '\0', ' ');
        aLista.emplace_back(std::to_string(nCodigo) + " - " + cNome, nCodigo);
    }
    return aLista;
}

int SELECIONAOPERADORA() {
    std::string cBuffer(scope::TAM_OPERADORAS_RECARGA, ' ');
    SCOPERECUPERAOPERADORASRECCEL(2, cBuffer);
    const auto aLista = RETORNAARRAYOPERADORA(cBuffer);
    if (aLista.empty()) {
        MSGINFO("Nenhuma operadora de celular configurada no Tef Itautec Scope!");
        return 0;
    }
    std::vector<std::string> aRotulos;
    for (const auto& p : aLista) aRotulos.push_back(p.first);
    const int n = SELECIONA("Selecione a operadora", "operadora", aRotulos);
    return n >= 1 && n <= static_cast<int>(aLista.size()) ? aLista[static_cast<std::size_t>(n - 1)].second : 0;
}

Mapa HASHVALORRECARGA(double nMinimo, std::optional<double> nMaximo, double nBonus, double nCusto) {
    Mapa h;
    h.set("nValorMinimo", Valor(nMinimo, 2));
    h.set("nValorMaximo", Valor(nMaximo.value_or(nMinimo), 2));
    h.set("nValorBonus", Valor(nBonus, 2));
    h.set("nValorCusto", Valor(nCusto, 2));
    return h;
}

std::vector<std::pair<double, std::string>> RETORNAVALORESRECARGA(const std::string& cBuffer) {
    std::vector<std::pair<double, std::string>> aLista;
    if (cBuffer.size() < 26) return aLista;
    const int nQuantidade = std::min(static_cast<int>(static_cast<unsigned char>(cBuffer[25])), 10);
    auto numero = [&](std::size_t nPos) { return Val(cBuffer.substr(nPos, 12)) / 100.0; };
    for (int i = 0; i < nQuantidade; ++i) {
        const std::size_t nPos = 26 + 36 * static_cast<std::size_t>(i);
        if (nPos + 36 > cBuffer.size()) break;
        const Mapa h = HASHVALORRECARGA(numero(nPos), numero(nPos), numero(nPos + 12), numero(nPos + 24));
        const double nValor = h.get("nValorMinimo").numero();
        // two decimals with a point whatever the process locale, then the point goes
        char cTexto[64];
        const auto [fim, ec] = std::to_chars(cTexto, cTexto + sizeof cTexto, nValor, std::chars_format::fixed, 2);
        std::string cCentavos(cTexto, ec == std::errc() ? fim : cTexto);
        cCentavos.erase(std::remove(cCentavos.begin(), cCentavos.end(), '.'), cCentavos.end());
        aLista.emplace_back(nValor, cCentavos);
    }
    return aLista;
}

std::optional<std::string> SELECIONAVALORRECARGA() {
    std::string cBuffer(668, ' ');
    SCOPERECUPERAVALORESRECCEL(2, cBuffer);
    const auto aLista = RETORNAVALORESRECARGA(cBuffer);
    if (aLista.empty()) return std::nullopt;
    std::vector<std::string> aValores;
    for (const auto& p : aLista) aValores.push_back(Trim(Transform(p.first, "@E 999,999,999.99")));
    const int n = SELECIONA("Selecione o valor", "Valores", aValores);
    if (n < 1 || n > static_cast<int>(aLista.size())) return std::nullopt;
    return aLista[static_cast<std::size_t>(n - 1)].second;
}

int MENUCARTEIRASDIGITAIS() { return dialogosScope().menuCarteiras(itensMenuCarteiras()); }

}  // namespace kel
