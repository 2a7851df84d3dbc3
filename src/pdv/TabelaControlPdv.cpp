#include "src/pdv/TabelaControlPdv.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "src/common/Alertas.h"
#include "src/common/Log.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/pdv/VendaPdv.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"

namespace kel {

namespace {

constexpr int kTentativasInclusao = 5;
constexpr int kPausaInclusaoMs = 500;
constexpr std::size_t kLarguraCodigo = 15;
constexpr std::size_t kLarguraControle = 20;
constexpr int kOrdemControle = 2;
constexpr int kOrdemCodigo = 3;

// The pending rows this run of the program wrote: (record number, control number).
std::vector<std::pair<std::uint32_t, std::string>>& pendentes() {
    static std::vector<std::pair<std::uint32_t, std::string>> p;
    return p;
}

dbf::Tabela* control() { return dbf::areas().area("CONTROL"); }

// The leading whole number of a text, as the xBase Val() reads it ("  12ab" -> 12, "X" -> 0).
long long val(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (v > 99999999999999999LL) break;  // 18 digits is past any field here
        v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

// 1 Sunday ... 7 Saturday.
int diaDaSemana(const Data& d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int a = d.ano - (d.mes < 3 ? 1 : 0);
    int m = std::clamp(d.mes, 1, 12);
    return (a + a / 4 - a / 100 + a / 400 + t[m - 1] + d.dia) % 7 + 1;
}

bool dataValida(const Data& d) {
    if (d.ano < 1 || d.mes < 1 || d.mes > 12 || d.dia < 1) return false;
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool bissexto = (d.ano % 4 == 0 && d.ano % 100 != 0) || d.ano % 400 == 0;
    int max = dias[d.mes - 1] + (d.mes == 2 && bissexto ? 1 : 0);
    return d.dia <= max;
}

// Runs `f` with the table's order and position put back afterwards.
template <class F>
auto preservandoPosicao(dbf::Tabela& t, F&& f) {
    const dbf::Tabela::Posicao p = t.posicao();
    struct Volta {
        dbf::Tabela& t;
        dbf::Tabela::Posicao p;
        ~Volta() {
            try {
                t.restaura(p);
            } catch (...) {
            }
        }
    } volta{t, p};
    return f();
}

void preencheLinha(dbf::Tabela& t, const RetornoTransacao& r, const std::string& cCentavos,
                   const std::string& cStatus, const std::string& codigo) {
    using namespace retorno;
    t.poeData("DATA", CONVERTEVALORPARADATA(r, retorno::Data));
    t.poeTexto("HORA", texto(r, Hora));
    t.poeTexto("CONTROLE", texto(r, Controle));
    t.poeDecimal("VALOR", dbf::Decimal{val(APENASNUMEROS(cCentavos)), 2});
    t.poeTexto("BANDEIRA", PadR(texto(r, Bandeira), 20));
    t.poeInteiro("NSU", val(texto(r, NSU)));
    t.poeTexto("REDE", texto(r, NomeRede));
    t.poeTexto("TIPOCARTAO", texto(r, TipoCartao));
    t.poeTexto("STATUS", cStatus);
    t.poeTexto("NSUHOST", texto(r, NSUPDV));
    t.poeTexto("CODAUT", PadR(codigo, kLarguraCodigo));
    t.poeTexto("BINCARTAO", texto(r, BinCartao));
    t.poeInteiro("PARCELAS", val(texto(r, Parcelas)));
    t.poeTexto("IDSHIPAY", texto(r, IdPix));
}

void falhaGravacao(const std::string& log) {
    GRAVALOG("FALHA NA GRAVAÇÃO DA TRANSAÇÃO NA TABELA DE VENDAS!", log);
    MSGALERT("Falha ao gravar esta venda na tabela de controle!\r\nEntre em contato com o Suporte da Tolvane.", log);
}

// Marks a committed row as accepted by ConnectyPay.
void marcaConnecty(dbf::Tabela& t, std::uint32_t registro) {
    t.vaiPara(registro);
    if (t.eof() || !t.trava()) return;
    t.poeTexto("CONNECTY", "S");
    t.confirma();
    t.destrava();
}

}  // namespace

std::uint32_t GRAVAVENDATABELACONTROL(const RetornoTransacao& hRetorno, const std::string& cCentavos,
                                      const std::string& cStatus) {
    const std::string log = "Nº controle: " + retorno::texto(hRetorno, retorno::Controle);
    const std::string codigo = RETORNACODIGOAUTORIZACAOGRAVAR(hRetorno);
    GRAVALOG("GRAVANDO TRANSAÇÃO NO RELATÓRIO DE VENDAS", log);

    dbf::Tabela* t = nullptr;
    bool incluiu = false;
    for (int i = 0; i < kTentativasInclusao && !incluiu; ++i) {
        if (i > 0) relogio::espera(kPausaInclusaoMs);
        t = control();
        try {
            incluiu = t && t->adiciona();
        } catch (const dbf::Erro&) {
            incluiu = false;
        }
    }
    if (!incluiu) {
        falhaGravacao(log);
        return 0;
    }

    std::uint32_t registro = 0;
    try {
        preencheLinha(*t, hRetorno, cCentavos, cStatus, codigo);
        // Committed before any outside call: a crash or a hung network call later never
        // leaves a blank or half-filled row behind, nor the row locked.
        t->confirma();
        registro = t->recno();
        t->destrava();
    } catch (const dbf::Erro&) {
        try {
            t->destrava();
        } catch (...) {
        }
        falhaGravacao(log);
        return 0;
    }
    if (cStatus == kStatusPendenteMulti) pendentes().emplace_back(registro, retorno::texto(hRetorno, retorno::Controle));

    auto& g = ganchosVenda();
    if (g.usaConnectyPay && g.usaConnectyPay() && g.enviaConnectyPay &&
        g.enviaConnectyPay(hRetorno, cCentavos, codigo)) {
        try {
            if (dbf::Tabela* c = control()) marcaConnecty(*c, registro);
        } catch (const dbf::Erro&) {
            // the row stays unmarked; the resend of unsent sales picks it up
        }
    }
    return registro;
}

std::string RETORNACODIGOAUTORIZACAOGRAVAR(const RetornoTransacao& hRetorno) {
    const std::string codigo = retorno::texto(hRetorno, retorno::CodigoAutorizacao);
    if (val(codigo) == 0 || CODIGOAUTORIZACAOCADASTRADO(codigo)) return NOVOCODIGOAUTORIZACAO();
    return codigo;
}

bool CODIGOAUTORIZACAOCADASTRADO(const std::string& cCodigo) {
    dbf::Tabela* t = control();
    if (!t) return false;
    return preservandoPosicao(*t, [&] {
        t->setOrdem(kOrdemCodigo);
        return t->busca(PadR(cCodigo, kLarguraCodigo));
    });
}

std::string NOVOCODIGOAUTORIZACAO() {
    const long long base = static_cast<long long>(diaDaSemana(relogio::agora().data)) * 100000;
    long long maior = 0;
    if (dbf::Tabela* t = control()) {
        maior = preservandoPosicao(*t, [&] {
            t->setOrdem(kOrdemCodigo);
            t->vaiFim();
            return t->eof() ? 0LL : val(t->texto("CODAUT"));
        });
    }
    // The greatest code as text is not the greatest as a number ("99" > "400001"), so the
    // candidate is checked against the table until no row has it.
    long long n = std::max(maior, base) + 1;
    while (CODIGOAUTORIZACAOCADASTRADO(std::to_string(n))) ++n;
    return PadR(std::to_string(n), kLarguraCodigo);
}

void MARCATRANSACAOCANCELADA(const std::string& cControle) {
    dbf::Tabela* t = control();
    if (!t) return;
    t->setOrdem(kOrdemControle);
    if (!t->busca(PadR(cControle, kLarguraControle))) return;
    if (!t->trava()) return;
    t->poeTexto("STATUS", kStatusCancelado);
    t->confirma();
    t->destrava();
}

void ATUALIZASTATUSVENDASPENDENTES(const std::string& cStatus) {
    std::vector<std::pair<std::uint32_t, std::string>> linhas;
    linhas.swap(pendentes());
    dbf::Tabela* t = control();
    if (!t || linhas.empty()) return;
    preservandoPosicao(*t, [&] {
        for (const auto& [registro, controle] : linhas) {
            t->vaiPara(registro);
            if (t->eof() || t->texto("STATUS") != kStatusPendenteMulti || RTrim(t->texto("CONTROLE")) != RTrim(controle))
                continue;
            if (!t->trava()) continue;
            t->poeTexto("STATUS", cStatus);
            t->destrava(registro);
        }
        t->confirma();
        return 0;
    });
}

Data CONVERTEVALORPARADATA(const RetornoTransacao& hRetorno, const std::string& cChave) {
    const std::string s = PEGAVALORREGISTRO(hRetorno, cChave);
    if (s.size() == 8 && APENASNUMEROS(s) == s) {
        Data d{std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2))};
        if (dataValida(d)) return d;
    }
    return hoje();
}

std::string PEGAVALORREGISTRO(const RetornoTransacao& hRetorno, const std::string& cChave) {
    return retorno::texto(hRetorno, cChave);
}

namespace venda {
void esquecePendentes() { pendentes().clear(); }
}  // namespace venda

}  // namespace kel
