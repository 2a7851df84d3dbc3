/*
 * Turns the day's records of work area CONTROL into ten-position rows for the sales browse, and
 * turns the row the operator picks there into the data a reprint or a refund needs. Loading walks
 * the table backwards and puts its position back; picking runs whichever browse is installed and
 * reads its result code, 1 for a row, 7 for manual, anything else as left. The installed browse is
 * one shared pointer that both installers keep non-null, so callers use it without a test.
 */
#include "src/dialogs/VendasDia.h"

#include <charconv>
#include <cstdio>

#include "src/common/Util.h"
#include "src/tabelas/Dbf.h"

namespace kel {

std::string RETORNADESCRICAOSTATUS(const std::string& cStatus) {
    if (cStatus == "N") return "NEGADO";
    if (cStatus == "C") return "CANCELADO";
    if (cStatus == "P") return "PENDENTE MULTI-TEF";
    if (cStatus == "D") return "DESFEITO";
    // Whatever is not one of the four codes, an empty status included, reads as authorized.
    return "AUTORIZADO";
}

std::string RETORNADESCRICAOTIPOCARTAO(const std::string& cTipo) {
    if (cTipo == "D") return "Débito";
    if (cTipo == "C") return "Crédito";
    return "";
}

LinhaVenda LINHAPADRAOVENDAS() {
    // The types match those of a real row, and the empty last position makes idCompraDaLinha hide
    // its line for this row.
    return {Valor(std::string(8, ' ')),  Valor(std::string(20, ' ')), Valor(0.0, 2), Valor(std::string(20, ' ')),
            Valor(0),                    Valor(std::string()),        Valor(std::string(8, ' ')),
            Valor(std::string(10, ' ')), Valor(std::string(15, ' ')), Valor(std::string())};
}

LinhaVenda LINHAVENDA(const dbf::Tabela& t) {
    return {Valor(Transform(t.texto("HORA"), "@R 99:99:99")),
            Valor(t.texto("CONTROLE")),
            t.valor("VALOR"),
            Valor(t.texto("BANDEIRA")),
            t.valor("NSU"),
            Valor(RETORNADESCRICAOTIPOCARTAO(Trim(t.texto("TIPOCARTAO")))),
            Valor(Trim(t.texto("REDE"))),
            Valor(RETORNADESCRICAOSTATUS(Trim(t.texto("STATUS")))),
            Valor(t.texto("NSUHOST")),
            Valor(Trim(t.texto("IDSHIPAY")))};
}

const std::string& textoLinha(const LinhaVenda& l, int n) {
    // The static empty string gives the returned reference something to point to when the position
    // is missing; otherwise the reference lives only as long as the row does.
    static const std::string vazio;
    if (n < 1 || n > static_cast<int>(l.size())) return vazio;
    return l[n - 1].texto();
}

void VARARIZIZAVIVIVOR_CARREGAVENDASDBF(const Data& dData, Lista& aLinhas, bool lTodas) {
    aLinhas.clear();
    dbf::Tabela* t = dbf::areas().area("CONTROL");
    if (t) {
        // the day's walk leaves the table where its other users had it
        const auto volta = t->posicao();
        // The walk below only steps back, so the search has to land on the day's last record for
        // the whole day to be read.
        if (t->setOrdem("control1") && t->busca(dData, false, true)) {
            while (!t->bof() && !t->eof() && t->data("DATA") == dData) {
                if (lTodas || !Trim(t->texto("IDSHIPAY")).empty()) aLinhas.emplace_back(LINHAVENDA(*t));
                t->pula(-1);
            }
        }
        t->restaura(volta);
    }
    // Also reached when the table is not open or the wallet filter dropped every sale, so the list
    // has at least one row afterwards.
    if (aLinhas.empty()) aLinhas.emplace_back(LINHAPADRAOVENDAS());
}

LinhaIdCompra idCompraDaLinha(const LinhaVenda& l) {
    const std::string& id = textoLinha(l, venda_linha::IdCompra);
    if (Trim(id).empty()) return {};
    return {true, "ID da Compra " + textoLinha(l, venda_linha::Rede) + ":", id};
}

namespace {

class SemOperador : public BrowseVendas {
public:
    ConsultaVendas consulta(bool) override {
        std::fprintf(stderr, "[sem operador] BROWSECONSULTAVENDAS\n");
        // The default result is 2, which both selection functions below report as left.
        return {};
    }
    void consultaRelatorio(const Data&) override { std::fprintf(stderr, "[sem operador] BROWSECONSULTAVENDAS\n"); }
};

std::shared_ptr<BrowseVendas>& instalado() {
    static std::shared_ptr<BrowseVendas> b = std::make_shared<SemOperador>();
    return b;
}

std::string ddmmaaaa(const Data& d) {
    char s[16];
    // The remainders keep the fields at two, two and four digits: 5 March 2024 gives "05032024".
    std::snprintf(s, sizeof s, "%02d%02d%04d", static_cast<int>(d.dia) % 100, static_cast<int>(d.mes) % 100,
                  static_cast<int>(d.ano) % 10000);
    return s;
}

std::string valorDecimal(double v) {
    char s[64];
    // to_chars ignores the locale, so the separator is a point; it writes no terminator, hence the
    // length from r.ptr.
    auto r = std::to_chars(s, s + sizeof s, v, std::chars_format::fixed, 2);
    return std::string(s, r.ptr);
}

}  // namespace

BrowseVendas& browseVendas() { return *instalado(); }
void instalaBrowseVendas(std::shared_ptr<BrowseVendas> b) {
    instalado() = b ? std::move(b) : std::make_shared<SemOperador>();
}
Restaura trocaBrowseVendas(std::shared_ptr<BrowseVendas> b) {
    return troca(instalado(), b ? std::move(b) : std::make_shared<SemOperador>());
}

bool REIMPRESSAO_BROWSESELECAOTRANSACAO(VendaEscolhida& v, bool lTodas) {
    const ConsultaVendas c = browseVendas().consulta(lTodas);
    if (c.nResultado == 1) {
        const LinhaVenda& l = c.linha;
        v.cControle = Trim(textoLinha(l, venda_linha::Controle));
        v.cNsuHost = Trim(textoLinha(l, venda_linha::NsuHost));
        v.cData = ddmmaaaa(c.dCarregada);
        // The size test guards the index: position 3 is element 2, and a shorter row gives "0.00".
        v.cValor = valorDecimal(l.size() >= 3 ? l[venda_linha::Valor - 1].numero() : 0.0);
        v.cRede = textoLinha(l, venda_linha::Rede);
        v.cIdPagamento = textoLinha(l, venda_linha::IdCompra);
        return true;
    }
    if (c.nResultado == 7) {
        v.cControle.clear();
        v.cNsuHost.clear();
        v.cData.clear();
        v.cValor.clear();
        return true;
    }
    return false;
}

bool BROWSEESTORNOTRANSACOES(double& nValor, std::string& cControle, std::string& cRede, std::string& cIdPix) {
    const ConsultaVendas c = browseVendas().consultaEstorno();
    if (c.nResultado == 1) {
        const LinhaVenda& l = c.linha;
        cControle = Trim(textoLinha(l, venda_linha::Controle));
        nValor = l.size() >= 3 ? l[venda_linha::Valor - 1].numero() : 0.0;
        cRede = textoLinha(l, venda_linha::Rede);
        cIdPix = textoLinha(l, venda_linha::IdCompra);
        return true;
    }
    if (c.nResultado == 7) {
        // Clearing the network as well keeps a value left by the caller from sending a manual
        // refund down the wallet branch of PROCESSACANCELAMENTO.
        nValor = 0;
        cControle.clear();
        cRede.clear();
        cIdPix.clear();
        return true;
    }
    return false;
}

}  // namespace kel
