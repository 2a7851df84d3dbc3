/*
 * Produces the 40-column sales reports and the period search they share. The daily report loads
 * the day's sales into a list and prints them row by row or grouped by brand. The closing report
 * walks the CONTROL table directly through percorrePeriodo, tallies by status and by network, and
 * prints both tallies. existeVendaNoPeriodo uses the same walk, so its answer agrees with the rows
 * the closing report would visit.
 */
#include "src/dialogs/RelatorioVendas40.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/tabelas/Dbf.h"

namespace kel {

namespace {

// Changes only the letters a to z; accented characters stay as they are.
std::string maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Column numbers start at 1, hence the subtraction. A row with fewer than three cells counts as 0.
double valorDe(const LinhaVenda& l) { return l.size() >= 3 ? l[venda_linha::Valor - 1].numero() : 0.0; }

// The brand column: as stored, or for a wallet sale its brand and network.
std::string chaveBandeira(const LinhaVenda& l) {
    if (!Trim(textoLinha(l, venda_linha::IdCompra)).empty())
        return PadR(Trim(textoLinha(l, venda_linha::Bandeira)) + "-" + textoLinha(l, venda_linha::Rede), 20);
    return PadR(textoLinha(l, venda_linha::Bandeira), 20);
}

// Pads on the left and does not cut: with n = 5, "7" gets four blanks before it, while a six-digit
// count stays whole and shifts the rest of its line.
std::string direita(const std::string& s, std::size_t n) { return s.size() >= n ? s : std::string(n - s.size(), ' ') + s; }

struct Grupo {
    std::string chave;
    int nQuantidade = 0;
    double nTotal = 0;
};

// A linear search that appends unknown keys at the end, so the summary lists brands in the order
// in which they first appear in the sales.
void adiciona(std::vector<Grupo>& g, const std::string& chave, double valor) {
    for (auto& e : g)
        if (e.chave == chave) {
            ++e.nQuantidade;
            e.nTotal += valor;
            return;
        }
    g.push_back({chave, 1, valor});
}

// An empty group list still prints the heading and a total line of zero.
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


std::string horaCurta(const std::string& hhmm) { return PadR(hhmm, 4).substr(0, 2) + ":" + PadR(hhmm, 4).substr(2, 2); }

// Walks the period's rows of `control` in date and time order; the table is left where it was.
template <class F>
void percorrePeriodo(const PeriodoVendas& p, F&& f) {
    // Without the table the visitor is not called, so callers see a period with no sales.
    dbf::Tabela* t = dbf::areas().area("CONTROL");
    if (!t) return;
    // The position is saved before the order changes and restored after the loop, also when the
    // visitor stops early, because other code shares this work area.
    const auto volta = t->posicao();
    // The limit has twelve characters, yyyymmddhhmm. For an end of 202403051730, a key starting
    // 20240305173045 is cut to the same twelve and still belongs to the period.
    const std::string fim = instanteVendas(p.dFim, p.cHoraFim);
    if (t->setOrdem("control1")) {
        t->busca(instanteVendas(p.dInicio, p.cHoraInicio), true);
        // the row's date and hhmm against the end: its seconds do not count
        while (!t->eof() && t->chave().substr(0, 12) <= fim)
            if (!f(*t)) break;
            else t->pula();
    }
    t->restaura(volta);
}

// Totals are kept in whole hundredths, so adding many sales brings no floating-point drift.
struct Soma {
    std::string chave;
    int nQuantidade = 0;
    long long nCentavos = 0;
};

std::string regua() { return std::string(40, '='); }

}  // namespace

void PREENCHETOTAISRELATORIO(const Lista& aLinhas, double& nTotalVendas, double& nTotalCancelamentos) {
    nTotalVendas = nTotalCancelamentos = 0;
    for (const auto& v : aLinhas) {
        const LinhaVenda& l = v.lista();
        // Trimmed and in capitals, the status must match the whole word; a row with another status
        // adds to neither total.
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
            // The fields take 5, 20, 7, 1 and 3 characters, which with four blanks between them
            // fill the 40 columns. An empty card type becomes one blank to hold its place.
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
            // The first letter of the status decides the table: "A" for sales, "C" for
            // cancellations. Rows starting otherwise appear in neither.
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

namespace kel {

// March 5, 2024 at "0830" gives "202403050830". The fixed width is what lets callers order
// instants as plain text; a short hour is padded with blanks, which sort before digits.
std::string instanteVendas(const Data& d, const std::string& cHhmm) {
    char s[16];
    std::snprintf(s, sizeof s, "%04d%02d%02d", d.ano % 10000, d.mes % 100, d.dia % 100);
    return s + PadR(cHhmm, 4).substr(0, 4);
}

bool existeVendaNoPeriodo(const PeriodoVendas& p) {
    bool achou = false;
    // Returning false ends the walk at the first row, which is enough to answer; its status is not
    // looked at, so a cancelled sale counts too.
    percorrePeriodo(p, [&](const dbf::Tabela&) {
        achou = true;
        return false;
    });
    return achou;
}

// One walk over the period fills both tallies, and the printing starts only after they are sorted.
void GERARELATORIOFECHAMENTOPDV(const PeriodoVendas& p, std::string& cRelatorio) {
    std::vector<Soma> status;  // per STATUS code
    struct Rede {
        std::string rede, tipo, bandeira;
        long long nCentavos = 0;
    };
    std::vector<Rede> redes;  // authorised rows per network, type and brand
    percorrePeriodo(p, [&](const dbf::Tabela& t) {
        const std::string cStatus = t.texto("STATUS");
        const long long nCentavos = centavos(t.numero("VALOR"));
        auto s = std::find_if(status.begin(), status.end(), [&](const Soma& e) { return e.chave == cStatus; });
        // The iterator is taken from insert because growing the vector invalidates the old one;
        // the new entry starts at zero and is counted just below.
        if (s == status.end()) s = status.insert(status.end(), Soma{cStatus});
        ++s->nQuantidade;
        s->nCentavos += nCentavos;
        // A blank status marks an authorised sale, and only those enter the network table.
        if (Trim(cStatus).empty()) {
            const std::string cTipoCartao = Trim(t.texto("TIPOCARTAO"));
            // No card type means PIX, "D" is debit and anything else credit. More than one
            // instalment adds " P", so a credit sale in 3 parts is listed as "CRED P".
            std::string tipo = cTipoCartao.empty() ? "PIX" : cTipoCartao == "D" ? "DEB" : "CRED";
            if (t.inteiro("PARCELAS") > 1) tipo += " P";
            const std::string rede = t.texto("REDE"), bandeira = t.texto("BANDEIRA");
            auto r = std::find_if(redes.begin(), redes.end(), [&](const Rede& e) {
                return e.rede == rede && e.tipo == tipo && e.bandeira == bandeira;
            });
            if (r == redes.end()) r = redes.insert(redes.end(), Rede{rede, tipo, bandeira});
            r->nCentavos += nCentavos;
        }
        return true;
    });
    // A blank code sorts before the letters, so authorised sales come first, then "C", then "D".
    std::sort(status.begin(), status.end(), [](const Soma& a, const Soma& b) { return a.chave < b.chave; });
    // The printing loop opens a section whenever the network changes, so its rows have to arrive
    // grouped by network.
    std::stable_sort(redes.begin(), redes.end(), [](const Rede& a, const Rede& b) {
        return a.rede + a.tipo + a.bandeira < b.rede + b.tipo + b.bandeira;
    });

    auto reais = [](long long c) { return Transform(static_cast<double>(c) / 100.0, "@E 999,999.99"); };
    const DataHora agora = relogio::agora();
    char cHora[16];
    std::snprintf(cHora, sizeof cHora, "%02d:%02d:%02d", agora.hora % 100, agora.minuto % 100, agora.segundo % 100);

    std::vector<std::string> l;
    l.push_back(regua());
    l.push_back("Data de Emissao: " + DDMMAAAA(agora.data) + " as " + cHora);
    l.push_back(regua());
    l.push_back(PadC(MaiusculasCp1252(config::texto("CNXSRV", "Fantasia")), 40));
    l.emplace_back();
    l.push_back("Relatorio de Fechamento do PDV " + config::ler("CNXSRV", "PDV"));
    l.push_back("Periodo: " + DDMMAA(p.dInicio, "/") + " " + horaCurta(p.cHoraInicio) + " a " + DDMMAA(p.dFim, "/") + " " +
                horaCurta(p.cHoraFim));
    l.push_back(regua());
    l.push_back(PadC("RESUMO", 40));
    l.push_back(regua());
    for (const auto& s : status) {
        const char* nome = s.chave == "C" ? "Canceladas" : s.chave == "D" ? "Desfeitas" : "Autorizadas";
        // Widths of 13, 4, 13 and 10 add up to the 40 columns of the paper layout.
        l.push_back(PadR(nome, 13) + Transform(static_cast<double>(s.nQuantidade), "9999") + "    Total R$ " +
                    reais(s.nCentavos));
    }
    l.push_back(regua());
    l.push_back(" Relatorio Rede x Bandeira autorizadas");
    l.push_back(regua());
    if (redes.empty()) l.push_back(PadC("Sem vendas no periodo", 40));
    // The header has no increment because the inner loop advances i. It takes at least the row
    // that opened the section, so the outer loop always moves on.
    for (std::size_t i = 0; i < redes.size();) {
        const std::string nome = "REDE " + Trim(redes[i].rede);
        l.push_back(PadC(nome, 40, '-'));
        l.push_back("Tipo    Bandeira                   Total");
        long long nTotal = 0;
        const std::string rede = redes[i].rede;
        for (; i < redes.size() && redes[i].rede == rede; ++i) {
            l.push_back(PadR(redes[i].tipo, 8) + PadR(redes[i].bandeira, 20) + "  " + reais(redes[i].nCentavos));
            nTotal += redes[i].nCentavos;
        }
        l.push_back(std::string(8, ' ') + "Total " + PadR(nome, 16) + reais(nTotal));
        l.emplace_back();
    }
    cRelatorio.clear();
    // The line break goes before each line here, so the text begins with one and ends without,
    // whereas the daily report also closes its last line.
    for (const auto& x : l) cRelatorio += "\n" + x;
}

}  // namespace kel
