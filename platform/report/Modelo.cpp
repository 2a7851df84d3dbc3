#include "platform/report/Modelo.h"

#include <cstdio>

#include "src/common/NumeroTexto.h"
#include "src/common/Util.h"

namespace kel::relatorio {

namespace {

bool mesmoNome(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

const Conjunto* conjunto(const Dados& d, const std::string& nome) {
    for (const auto& c : d.conjuntos)
        if (mesmoNome(c.nome, nome)) return &c;
    return nullptr;
}

std::string dataTexto(const Data& d) {
    char s[16];
    std::snprintf(s, sizeof s, "%02d/%02d/%04d", d.dia % 100, d.mes % 100, d.ano % 10000);
    return s;
}

// The bracket fields of a text, in one pass (a value is never read for fields again); with
// no page count yet, the page fields stay as they are.
std::string expande(const std::string& t, const Dados& d, std::size_t pagina = 0, std::size_t paginas = 0) {
    std::string r;
    std::size_t i = 0;
    while (i < t.size()) {
        const std::size_t a = t.find('[', i);
        const std::size_t f = a == std::string::npos ? a : t.find(']', a);
        if (f == std::string::npos) {
            r += t.substr(i);
            break;
        }
        r += t.substr(i, a - i);
        const std::string nome = t.substr(a + 1, f - a - 1);
        const Variavel* v = nullptr;
        for (const auto& x : d.variaveis)
            if (mesmoNome(x.nome, nome)) v = &x;
        if (v) r += v->valor;
        else if (nome == "Date") r += dataTexto(d.dia);
        else if (nome == "Page#" && paginas) r += std::to_string(pagina);
        else if (nome == "TotalPages#" && paginas) r += std::to_string(paginas);
        else r += t.substr(a, f - a + 1);
        i = f + 1;
    }
    return r;
}

std::string celula(const Valor& v, const std::string& picture) {
    switch (v.tipo()) {
        case Valor::Tipo::Texto: return RTrim(v.texto());  // leading blanks lay receipts out
        case Valor::Tipo::Numero: return picture.empty() ? numero::curto(v.numero()) : Trim(Transform(v.numero(), picture));
        case Valor::Tipo::Data: return v.data().valida() ? dataTexto(v.data()) : std::string();
        case Valor::Tipo::Logico: return v.logico() ? "T" : "F";
        default: return {};
    }
}

Caixa caixa(const Elemento& e, double x0, double y0, std::string texto) {
    Caixa c;
    c.x = x0 + e.x;
    c.y = y0 + e.y;
    c.w = e.w;
    c.h = e.h;
    c.texto = std::move(texto);
    c.fonte = e.fonte;
    c.alinha = e.alinha;
    c.fundo = e.fundo;
    c.moldura = e.moldura;
    return c;
}

bool temPagina(const std::string& t) {
    return t.find("[Page#]") != std::string::npos || t.find("[TotalPages#]") != std::string::npos;
}

}  // namespace

Documento monta(const Modelo& m, const Dados& d) {
    Documento doc;
    doc.titulo = m.titulo;
    doc.largura = m.largura;
    doc.altura = m.altura;
    const double base = m.altura - m.margem;
    double y = 0;
    struct Pendente {
        std::size_t pagina, caixa;
        const std::string* texto;
    };
    std::vector<Pendente> comPagina;  // boxes that show the page number or count
    auto poe = [&](const Elemento& e, double y0, const std::string& texto) {
        auto& cx = doc.paginas.back().caixas;
        if (temPagina(texto)) comPagina.push_back({doc.paginas.size() - 1, cx.size(), &texto});
        cx.push_back(caixa(e, m.margem, y0, expande(texto, d)));
    };
    auto novaPagina = [&] {
        doc.paginas.emplace_back();
        y = m.margem;
        for (const auto& e : m.cabecalho.elementos) poe(e, y, e.texto);
        y += m.cabecalho.altura;
    };
    novaPagina();

    if (const Conjunto* c = conjunto(d, m.dataset)) {
        std::vector<int> pos;  // the row position of each element's field
        for (const auto& e : m.dados.elementos) {
            int p = -1;
            for (std::size_t i = 0; i < c->campos.size(); ++i)
                if (!e.campo.empty() && mesmoNome(c->campos[i], e.campo)) p = static_cast<int>(i);
            pos.push_back(p);
        }
        for (const auto& linha : c->linhas) {
            if (y + m.dados.altura > base + 1e-9) novaPagina();
            for (std::size_t i = 0; i < m.dados.elementos.size(); ++i) {
                const Elemento& e = m.dados.elementos[i];
                if (e.campo.empty()) {
                    poe(e, y, e.texto);
                    continue;
                }
                std::string t;
                if (pos[i] >= 0 && static_cast<std::size_t>(pos[i]) < linha.size())
                    t = celula(linha[static_cast<std::size_t>(pos[i])], e.picture);
                doc.paginas.back().caixas.push_back(caixa(e, m.margem, y, std::move(t)));
            }
            y += m.dados.altura;
        }
    }

    if (!m.resumo.elementos.empty()) {
        if (y + m.resumo.altura > base + 1e-9) novaPagina();
        for (const auto& e : m.resumo.elementos) poe(e, y, e.texto);
    }

    for (const auto& p : comPagina)
        doc.paginas[p.pagina].caixas[p.caixa].texto = expande(*p.texto, d, p.pagina + 1, doc.paginas.size());
    return doc;
}

}  // namespace kel::relatorio
