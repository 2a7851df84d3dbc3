#include "platform/report/ModelosEmbutidos.h"

#include "src/common/Util.h"

namespace kel::relatorio {

namespace {

Fonte arial(double pontos, bool negrito = false) { return Fonte{"Arial", pontos, negrito}; }

Elemento texto(double x, double y, double w, double h, std::string t, Fonte f, Alinha a = Alinha::Esquerda) {
    Elemento e;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.texto = std::move(t);
    e.fonte = std::move(f);
    e.alinha = a;
    return e;
}

Elemento campo(double x, double y, double w, double h, std::string c, Fonte f, Alinha a, std::string picture = {}) {
    Elemento e = texto(x, y, w, h, {}, std::move(f), a);
    e.campo = std::move(c);
    e.picture = std::move(picture);
    return e;
}

Elemento caixa(double x, double y, double w, double h, long fundo, bool moldura) {
    Elemento e = texto(x, y, w, h, {}, arial(8));
    e.fundo = fundo;
    e.moldura = moldura;
    return e;
}

// The printed sales query: A4 portrait, 10 mm margins, 190 mm of printing width.
Modelo consultaVendas() {
    Modelo m;
    m.nome = "RELATORIOCONSULTAVENDAS";
    m.titulo = "Consulta de Vendas";
    m.dataset = "AVENDAS";
    constexpr double kLinhaTitulo = 6.5, kColunas = 7, kLinha = 4, kTotal = 6, kRespiro = 0.3;
    auto& cab = m.cabecalho.elementos;
    cab.push_back(texto(0, 0, 106, kLinhaTitulo, "[cNomeEmpresa]", arial(10, true)));
    cab.push_back(texto(106, 0, 84, kLinhaTitulo, "Emitido em [Date]", arial(8), Alinha::Direita));
    cab.push_back(texto(0, kLinhaTitulo, 140, kLinhaTitulo, "Consulta de Vendas - Data: [cDataVendas]", arial(8)));
    cab.push_back(texto(140, kLinhaTitulo, 50, kLinhaTitulo, "Página: [Page#] de [TotalPages#]", arial(8), Alinha::Direita));
    const double yColunas = 2 * kLinhaTitulo;
    cab.push_back(caixa(0, yColunas, 190, kColunas, kVerdeClaro, true));
    struct Col {
        double mm;
        const char *cabecalho, *campo, *picture;
        Alinha alinha;
    };
    const Col colunas[] = {
        {14, "Hora", "hora", "", Alinha::Esquerda},
        {34, "Número Controle", "controle", "", Alinha::Esquerda},
        {21, "Valor", "valor", "@E 999,999,999.99", Alinha::Direita},
        {31, "Bandeira", "bandeira", "", Alinha::Esquerda},
        {26, "NSU", "nsu", "999999999999999", Alinha::Direita},
        {23, "Tipo de Cartão", "tipocartao", "", Alinha::Esquerda},
        {20, "Rede", "rede", "", Alinha::Esquerda},
        {21, "Status", "status", "", Alinha::Centro},
    };
    double x = 0;
    for (const Col& c : colunas) {
        cab.push_back(texto(x + kRespiro, yColunas, c.mm - 2 * kRespiro, kColunas, c.cabecalho, arial(9, true), c.alinha));
        m.dados.elementos.push_back(campo(x + kRespiro, 0, c.mm - 2 * kRespiro, kLinha, c.campo, arial(8), c.alinha, c.picture));
        x += c.mm;
    }
    m.cabecalho.altura = yColunas + kColunas;
    m.dados.altura = kLinha;
    // The totals, boxed and right-aligned to the printing width.
    const double xRotulo = 190 - 41 - 37;
    auto& r = m.resumo.elementos;
    double y = 2;
    for (const auto& [rotulo, variavel] : {std::pair<const char*, const char*>{"Total de Vendas", "[cTotalVendas]"},
                                          {"Total de Cancelamentos", "[cTotalCancelamentos]"}}) {
        Elemento l = texto(xRotulo, y, 41, kTotal, rotulo, arial(9, true));
        l.fundo = kAmareloClaro;
        l.moldura = true;
        Elemento v = texto(xRotulo + 41, y, 37, kTotal, variavel, arial(9, true), Alinha::Direita);
        v.fundo = kAmareloClaro;
        v.moldura = true;
        r.push_back(l);
        r.push_back(v);
        y += kTotal;
    }
    m.resumo.altura = y;
    return m;
}

// A receipt: one monospaced line per receipt line, 40 columns fit the 72 mm of an 80 mm
// roll's page.
Modelo comprovante() {
    Modelo m;
    m.nome = "COMPROVANTE";
    m.titulo = "Comprovante";
    m.largura = 80;
    m.altura = 297;
    m.margem = 4;
    m.dataset = "ALINHAS";
    m.dados.altura = 3.6;
    m.dados.elementos.push_back(campo(0, 0, 72, 3.6, "linha", Fonte{"Courier New", 8, false}, Alinha::Esquerda));
    return m;
}

}  // namespace

const Modelo* modeloEmbutido(const std::string& cNome) {
    static const Modelo consulta = consultaVendas(), recibo = comprovante();
    const std::string n = Upper(Trim(cNome));
    if (n == consulta.nome) return &consulta;
    if (n == recibo.nome) return &recibo;
    return nullptr;
}

}  // namespace kel::relatorio
