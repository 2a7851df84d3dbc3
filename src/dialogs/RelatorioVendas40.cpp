#include "src/dialogs/RelatorioVendas40.h"

#include <cstdio>
#include <vector>

#include "src/common/Util.h"

namespace kel {

namespace {

std::string maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

double valorDe(const LinhaVenda& l) { return l.size() >= 3 ? l[venda_linha::Valor - 1].numero() : 0.0; }

// The brand column: as stored, or for a wallet sale its brand and network.
std::string chaveBandeira(const LinhaVenda& l) {
    if (!Trim(textoLinha(l, venda_linha::IdCompra)).empty())
        return PadR(Trim(textoLinha(l, venda_linha::Bandeira)) + "-" + textoLinha(l, venda_linha::Rede), 20);
    return PadR(textoLinha(l, venda_linha::Bandeira), 20);
}

std::string direita(const std::string& s, std::size_t n) { return s.size() >= n ? s : std::string(n - s.size(), ' ') + s; }

struct Grupo {
    std::string chave;
    int nQuantidade = 0;
    double nTotal = 0;
};

void adiciona(std::vector<Grupo>& g, const std::string& chave, double valor) {
    for (auto& e : g)
        if (e.chave == chave) {
            ++e.nQuantidade;
            e.nTotal += valor;
            return;
        }
    g.push_back({chave, 1, valor});
}

void imprimeResumo(std::vector<std::string>& linhas, const std::vector<Grupo>& g, const char* cabecalho) {
    linhas.emplace_back();
    linhas.emplace_back(cabecalho);
    int n = 0;
    double t = 0;
    for (const auto& e : g) {
        linhas.push_back(e.chave + direita(std::to_string(e.nQuantidade), 5) + "   " + Transform(e.nTotal, "@E 999,999.99"));
        n += e.nQuantidade;
        t += e.nTotal;
    }
    linhas.push_back(PadR("Total", 20) + direita(std::to_string(n), 5) + "   " + Transform(t, "@E 999,999.99"));
}

}  // namespace

void PREENCHETOTAISRELATORIO(const Lista& aLinhas, double& nTotalVendas, double& nTotalCancelamentos) {
    nTotalVendas = nTotalCancelamentos = 0;
    for (const auto& v : aLinhas) {
        const LinhaVenda& l = v.lista();
        const std::string s = maiusculas(Trim(textoLinha(l, venda_linha::Status)));
        if (s == "AUTORIZADO") nTotalVendas += valorDe(l);
        if (s == "CANCELADO") nTotalCancelamentos += valorDe(l);
    }
}

void GERARELATORIO40COLUNAS(const Data& dData, int nTipo, std::string& cRelatorio) {
    Lista aLinhas;
    VARARIZIZAVIVIVOR_CARREGAVENDASDBF(dData, aLinhas, true);
    char cData[16];
    std::snprintf(cData, sizeof cData, "%02d/%02d/%04d", dData.dia % 100, dData.mes % 100, dData.ano % 10000);
    std::vector<std::string> linhas{std::string("RELATORIO TEF - ") + cData};
    if (nTipo == kRelatorioDetalhado) {
        linhas.emplace_back();
        linhas.emplace_back("Hora  Bandeira               Valor T St.");
        for (const auto& v : aLinhas) {
            const LinhaVenda& l = v.lista();
            const std::string& tipo = textoLinha(l, venda_linha::TipoCartao);
            linhas.push_back(textoLinha(l, venda_linha::Hora).substr(0, 5) + " " + chaveBandeira(l) + " " +
                             Transform(valorDe(l), "@E 9999.99") + " " + (tipo.empty() ? std::string(" ") : tipo.substr(0, 1)) +
                             " " + PadR(textoLinha(l, venda_linha::Status).substr(0, 3), 3));
        }
        double nVendas = 0, nCancelamentos = 0;
        PREENCHETOTAISRELATORIO(aLinhas, nVendas, nCancelamentos);
        linhas.emplace_back();
        linhas.push_back("Total de Vendas.......: " + Transform(nVendas, "@E 999,999.99"));
        linhas.push_back("Total de Cancelamentos: " + Transform(nCancelamentos, "@E 999,999.99"));
    } else if (nTipo == kRelatorioResumido) {
        std::vector<Grupo> vendas, cancelamentos;
        for (const auto& v : aLinhas) {
            const LinhaVenda& l = v.lista();
            const std::string& s = textoLinha(l, venda_linha::Status);
            if (s.rfind("A", 0) == 0) adiciona(vendas, chaveBandeira(l), valorDe(l));
            if (s.rfind("C", 0) == 0) adiciona(cancelamentos, chaveBandeira(l), valorDe(l));
        }
        imprimeResumo(linhas, vendas, "Bandeira             Qtd. Total Vendas");
        imprimeResumo(linhas, cancelamentos, "Bandeira             Qtd.  Total Canc.");
    }
    cRelatorio = "\n";
    for (const auto& l : linhas) cRelatorio += l + "\n";
}

}  // namespace kel
