#include "src/dialogs/ImpressaoVendas.h"

#include "src/common/Util.h"
#include "src/dialogs/RelatorioVendas40.h"
#include "src/dialogs/VendasDia.h"

namespace kel {

relatorio::Relatorio RELATORIOCONSULTAVENDAS(const Lista& aLinhas, const std::string& cEmpresa,
                                             const std::string& cData, const std::string& cEmitido) {
    using relatorio::Alinha;
    relatorio::Relatorio r;
    r.empresa = cEmpresa;
    r.emitido = cEmitido;
    r.subtitulo = "Consulta de Vendas - Data: " + cData;
    r.colunas = {{"Hora", 14, Alinha::Esquerda},     {"Número Controle", 34, Alinha::Esquerda},
                 {"Valor", 21, Alinha::Direita},     {"Bandeira", 31, Alinha::Esquerda},
                 {"NSU", 26, Alinha::Direita},       {"Tipo de Cartão", 23, Alinha::Esquerda},
                 {"Rede", 20, Alinha::Esquerda},     {"Status", 21, Alinha::Centro}};
    for (const auto& v : aLinhas) {
        const LinhaVenda& l = v.lista();
        const double nNsu = l.size() >= 5 ? l[venda_linha::Nsu - 1].numero() : 0;
        r.linhas.push_back({Trim(textoLinha(l, venda_linha::Hora)), Trim(textoLinha(l, venda_linha::Controle)),
                            Transform(l.size() >= 3 ? l[venda_linha::Valor - 1].numero() : 0, "@E 999,999,999.99"),
                            Trim(textoLinha(l, venda_linha::Bandeira)), Trim(Transform(nNsu, "999999999999999")),
                            textoLinha(l, venda_linha::TipoCartao), textoLinha(l, venda_linha::Rede),
                            Trim(textoLinha(l, venda_linha::Status))});
    }
    double nVendas = 0, nCancelamentos = 0;
    PREENCHETOTAISRELATORIO(aLinhas, nVendas, nCancelamentos);
    r.totais = {{"Total de Vendas", Trim(Transform(nVendas, "@e 999,999,999.99"))},
                {"Total de Cancelamentos", Trim(Transform(nCancelamentos, "@e 999,999,999.99"))}};
    return r;
}

}  // namespace kel
