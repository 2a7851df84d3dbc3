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
constexpr int kOrdemStatus = 4;
constexpr std::size_t kDigitosMaximos = 18;  // what a long long holds whatever the digits

// The pending rows this run of the program wrote: (record number, control number).
std::vector<std::pair<std::uint32_t, std::string>>& pendentes() {
    static std::vector<std::pair<std::uint32_t, std::string>> p;
    return p;
}

// The rows an earlier run left pending are settled once, at the first report of the back-end.
bool& anterioresAcertadas() {
    static bool b = false;
    return b;
}

bool daSessaoAtual(std::uint32_t registro) {
    for (const auto& [r, controle] : pendentes())
        if (r == registro) return true;
    return false;
}

dbf::Tabela* control() { return dbf::areas().area("CONTROL"); }

// Val() as a whole number for the numeric fields, its fraction dropped. A number wider
// than any field stays too wide for it, without overflowing.
long long inteiro(const std::string& s) {
    constexpr double kLimite = 1e18;
    return static_cast<long long>(std::clamp(Val(s), -kLimite, kLimite));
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
    t.poeDecimal("VALOR", dbf::Decimal{inteiro(APENASNUMEROS(cCentavos)), 2});
    t.poeTexto("BANDEIRA", PadR(texto(r, Bandeira), 20));
    t.poeInteiro("NSU", inteiro(texto(r, NSU)));
    t.poeTexto("REDE", texto(r, NomeRede));
    t.poeTexto("TIPOCARTAO", texto(r, TipoCartao));
    t.poeTexto("STATUS", cStatus);
    t.poeTexto("NSUHOST", texto(r, NSUPDV));
    t.poeTexto("CODAUT", PadR(codigo, kLarguraCodigo));
    t.poeTexto("BINCARTAO", texto(r, BinCartao));
    t.poeInteiro("PARCELAS", inteiro(texto(r, Parcelas)));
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
    if (inteiro(codigo) == 0 || CODIGOAUTORIZACAOCADASTRADO(codigo)) return NOVOCODIGOAUTORIZACAO();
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
    const long long base = static_cast<long long>(relogio::agora().data.diaDaSemana()) * 100000;
    long long maior = 0;
    if (dbf::Tabela* t = control()) {
        maior = preservandoPosicao(*t, [&] {
            t->setOrdem(kOrdemCodigo);
            t->vaiFim();
            return t->eof() ? 0LL : inteiro(t->texto("CODAUT"));
        });
    }
    // The greatest code as text is not the greatest as a number ("99" > "400001"), so the
    // candidate is checked against the table until no row has it.
    long long n = std::max(maior, base) + 1;
    while (CODIGOAUTORIZACAOCADASTRADO(std::to_string(n))) ++n;
    return PadR(std::to_string(n), kLarguraCodigo);
}

VendaControle DADOSVENDACONTROLE(const std::string& cControle) {
    VendaControle v;
    dbf::Tabela* t = control();
    if (!t || Trim(cControle).empty()) return v;
    t->setOrdem(kOrdemControle);
    if (!t->busca(PadR(cControle, kLarguraControle))) return v;
    v.lEncontrada = true;
    v.nValor = t->numero("VALOR");
    v.cRede = RTrim(t->texto("REDE"));
    v.cIdPix = RTrim(t->texto("IDSHIPAY"));
    v.dData = t->data("DATA");
    v.cTipoCartao = Trim(t->texto("TIPOCARTAO"));
    v.nNsu = static_cast<long long>(t->numero("NSU"));
    return v;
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

bool valorDeVendaValido(const std::string& cValor) {
    if (cValor.empty() || !std::all_of(cValor.begin(), cValor.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::size_t i = cValor.find_first_not_of('0');
    if (i == std::string::npos || cValor.size() - i > kDigitosMaximos) return false;
    const dbf::Decimal reais{std::stoll(cValor.substr(i)), 2};
    for (const dbf::Campo& c : DEFINEESTRUTURATABELACONTROL()) {
        if (c.nome != "VALOR") continue;
        bool coube = false;
        dbf::formataNumero(reais, c.largura, c.decimais, &coube);
        return coube;
    }
    return false;
}

int ACERTAVENDASPENDENTESANTERIORES(bool lDesfeita) {
    if (anterioresAcertadas()) return 0;
    dbf::Tabela* t = control();
    if (!t) return 0;
    const char* status = lDesfeita ? kStatusDesfeito : kStatusAutorizado;
    std::string log = std::string("Transação TEF anterior desfeita: ") + (lDesfeita ? "SIM" : "NAO");
    int n = 0;
    try {
        preservandoPosicao(*t, [&] {
            // collected first: a row whose status changes moves within the status tag
            std::vector<std::uint32_t> linhas;
            t->setOrdem(kOrdemStatus);
            for (bool achou = t->busca(kStatusPendenteMulti);
                 achou && !t->eof() && t->texto("STATUS") == kStatusPendenteMulti; t->pula(1))
                if (!daSessaoAtual(t->recno())) linhas.push_back(t->recno());
            for (std::uint32_t registro : linhas) {
                t->vaiPara(registro);
                if (t->eof() || t->texto("STATUS") != kStatusPendenteMulti || !t->trava()) continue;
                t->poeTexto("STATUS", status);
                t->destrava(registro);
                log += "\r\nNº controle: " + RTrim(t->texto("CONTROLE")) + " - STATUS \"" + status + "\"";
                ++n;
            }
            t->confirma();
            return 0;
        });
    } catch (const dbf::Erro& e) {
        // what was not settled is looked at again at the back-end's next report
        GRAVALOG("FALHA AO ACERTAR AS VENDAS PENDENTES DA EXECUÇÃO ANTERIOR", log + "\r\n" + e.what());
        return n;
    }
    anterioresAcertadas() = true;
    if (n > 0) GRAVALOG("VENDAS PENDENTES DA EXECUÇÃO ANTERIOR ACERTADAS", log);
    return n;
}

Data CONVERTEVALORPARADATA(const RetornoTransacao& hRetorno, const std::string& cChave) {
    const std::string s = PEGAVALORREGISTRO(hRetorno, cChave);
    if (s.size() == 8 && APENASNUMEROS(s) == s) {
        Data d{std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2))};
        if (d.valida()) return d;
    }
    return hoje();
}

std::string PEGAVALORREGISTRO(const RetornoTransacao& hRetorno, const std::string& cChave) {
    return retorno::texto(hRetorno, cChave);
}

namespace venda {
void esquecePendentes() {
    pendentes().clear();
    anterioresAcertadas() = false;
}
}  // namespace venda

}  // namespace kel
