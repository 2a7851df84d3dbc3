/*
 * Carries a finished card transaction from the library's numbered fields to the answer the POS
 * receives. RECEBEVALORESPARARETORNO reads the fields into the transaction record,
 * PREPARAARRAYPARAEMISSAODECOMPROVANTE turns the receipt texts into printable lines and appends
 * them to the receipts, and SITEF_PEGADADOSDATRANSACAO writes both into the return. The last step
 * reads the record's own copy of the fields, so the record must be filled before it. That copy
 * leaves out the typed card number, which is kept only in masked form.
 */
#include "src/sitef/TransacaoSitef.h"

#include <cmath>

#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/sitef/TabelasSitef.h"

namespace kel {

namespace {

long long numeroDe(const std::string& s) { return static_cast<long long>(Val(s)); }

// A number of a field, or `padrao` when the field is absent.
long long numeroDoCampo(const CamposSitef& c, const char* tipo, long long padrao = 0) {
    return c.contains(tipo) ? numeroDe(c.get(tipo)) : padrao;
}

// NULs go first, because a NUL at the end would keep Trim from reaching the blanks before it.
std::string textoLimpo(std::string s) {
    std::erase(s, '\0');
    return Trim(s);
}

// The search resumes behind the inserted text, so a replacement is not itself replaced. `de` must
// not be empty, or the loop would never end.
void substitui(std::string& s, const std::string& de, const std::string& para) {
    for (std::size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + para.size())) s.replace(i, de.size(), para);
}

std::string dois(int n) { return StrZero(n, 2); }

}  // namespace

namespace sitef {
// "1234567890123456" becomes "123456******3456". With 10 digits or fewer the first six are left
// out, since six and four together would show the whole number.
std::string mascaraCartao(const std::string& cNumero) {
    const std::string d = APENASNUMEROS(cNumero);
    if (d.empty()) return "";
    const std::string fim = d.size() > 4 ? d.substr(d.size() - 4) : d;
    return (d.size() > 10 ? d.substr(0, 6) : std::string()) + "******" + fim;
}
}  // namespace sitef

TransacaoSitef ARRAYTRANSACAOSITEF(double nValor, long long nX, long long nY) {
    TransacaoSitef t;
    t.valor = nValor;
    t.x = nX;
    t.y = nY;
    return t;
}

// Numbers read through numeroDoCampo become 0 when their field is absent, while the values behind
// a contains test keep what the record held before. `c` must not be a.campos itself, which is
// emptied before the copy.
void RECEBEVALORESPARARETORNO(TransacaoSitef& a, int nFuncaoCartao, const CamposSitef& c, long long& nNsu,
                              double nValor) {
    a.debitoCredito.assign(1, nFuncaoCartao == 2 ? 'D' : 'C');
    a.bin = numeroDoCampo(c, "136");
    a.parcelas = numeroDoCampo(c, "505");
    a.nsuSitef = numeroDoCampo(c, "133");
    nNsu = a.nsuSitef;
    a.nsuHost = numeroDoCampo(c, "134");
    // The field counts hundredths: "1250" gives a discount of 12.50.
    a.desconto = c.contains("4029") ? std::round(Val(c.get("4029"))) / 100.0 : 0;
    if (c.contains("950")) a.cnpj = Trim(c.get("950"));
    if (c.contains("951")) a.codigoBandeira = numeroDe(c.get("951"));
    if (c.contains("952")) a.autorizacao = Trim(c.get("952"));
    if (c.contains("131")) a.codigoRede = numeroDe(c.get("131"));
    a.controle = a.nsuHost;
    a.valor = nValor;
    if (c.contains("512")) a.cartaoDigitado = sitef::mascaraCartao(c.get("512"));
    a.campos = CamposSitef{};
    // Field 512 is the typed card number; skipping it leaves only the masked form in the record.
    for (const auto& [k, v] : c)
        if (k != "512") a.campos.set(k, v);
}

// "A\B" gives four lines: two empty ones, "A" and "B". An empty text gives three empty lines.
std::vector<std::string> TRANSFORMABUFFETEMARRAY(const std::string& cTexto) {
    std::string s = cTexto;
    // Both kinds of break end up as a single "\n", so the split below has only one separator to
    // look for.
    substitui(s, "\\", "\r\n");
    substitui(s, "\r\n", "\n");
    std::string t;
    for (char ch : s) {
        // The unsigned copy is needed because a plain char may be negative and would then never
        // equal 0xA5 or 0xA7. These two bytes must be replaced before the check below, which would
        // blank their whole line.
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0x1B) continue;
        t += b == 0xA5 ? 'A' : b == 0xA7 ? 'C' : ch;
    }
    std::vector<std::string> linhas;
    std::string atual;
    for (char ch : "\n\n" + t) {
        if (ch == '\n') {
            linhas.push_back(atual);
            atual.clear();
        } else {
            atual += ch;
        }
    }
    linhas.push_back(atual);
    for (auto& l : linhas)
        for (char ch : l) {
            const auto b = static_cast<unsigned char>(ch);
            // One byte outside printable ASCII empties the whole line, but the line keeps its
            // place. The break is required: clear() invalidates the iterators of the loop over it.
            if (b < 0x20 || b > 0x7E) {
                l.clear();
                break;
            }
        }
    return linhas;
}

void TEF_ADICIONAREGISTROTRANSACOES(ComprovantesSitef& a, std::vector<std::string> aCliente,
                                    std::vector<std::string> aLoja, const std::string& cTitulo, long long nNsu,
                                    double nValor, double nDiferenca, const std::string& cTexto, long long nCupom,
                                    const Data& dData, const std::string& cHora) {
    ComprovanteSitef e;
    e.linhasCliente = std::move(aCliente);
    e.linhasLoja = std::move(aLoja);
    e.titulo = cTitulo;
    e.nsuSitef = nNsu;
    e.valor = nValor;
    e.diferenca = nDiferenca;
    e.textoBruto = cTexto;
    e.cupom = nCupom;
    e.data = dData;
    e.hora = cHora;
    a.push_back(std::move(e));
}

// nValor goes in as the amount and comes out with the additional value added, so passing the same
// variable again adds to the raised amount.
void PREPARAARRAYPARAEMISSAODECOMPROVANTE(const CamposSitef& c, ComprovantesSitef& a, const std::string& cTitulo,
                                          const TransacaoSitef& t, double& nValor, double& nValorAdicional,
                                          double nValorComparacao, long long nCupom, const Data& dData,
                                          const std::string& cHora) {
    std::string bruto;
    std::vector<std::string> cliente, loja;
    if (c.contains("121")) {
        cliente = TRANSFORMABUFFETEMARRAY(c.get("121"));
        bruto += c.get("121");
    }
    nValorAdicional = c.contains("130") ? Val(c.get("130")) : 0;
    if (c.contains("122")) {
        loja = TRANSFORMABUFFETEMARRAY(c.get("122"));
        bruto += c.get("122");
    }
    // Taken before the additional value is added: with 100 against 90 and 5 additional, the
    // difference is 10 and the amount becomes 105.
    const double diferenca = nValor - nValorComparacao;
    nValor += nValorAdicional;
    TEF_ADICIONAREGISTROTRANSACOES(a, std::move(cliente), std::move(loja), cTitulo, t.nsuSitef, nValor, diferenca,
                                   bruto, nCupom, dData, cHora);
}

void SITEF_PEGADADOSDATRANSACAO(RetornoTransacao& r, const TransacaoSitef& t, const std::string& cTipoCartao,
                                const ComprovantesSitef& aComprovantes) {
    using namespace retorno;
    const CamposSitef& c = t.campos;
    // These three are written only when the library sent the field; otherwise the return keeps
    // what it had.
    if (c.contains("1003")) setTexto(r, PortadorCartao, textoLimpo(c.get("1003")));
    if (c.contains("1002")) setTexto(r, ValidadeCartao, textoLimpo(c.get("1002")));
    if (c.contains("953")) setTexto(r, CodigoSAT, textoLimpo(c.get("953")));
    setTexto(r, NomeRede, std::to_string(t.codigoRede));
    setTexto(r, Parcelas, std::to_string(t.parcelas));
    setTexto(r, NumeroCartao, t.cartaoDigitado.empty() ? "0" : t.cartaoDigitado);
    setTexto(r, NSUPDV, std::to_string(t.nsuSitef));
    setTexto(r, NSU, std::to_string(t.nsuHost));
    setTexto(r, CodigoAutorizacao, textoLimpo(t.autorizacao));
    setTexto(r, Controle, std::to_string(t.controle));
    setTexto(r, CNPJ, textoLimpo(t.cnpj));
    setTexto(r, BinCartao, std::to_string(t.bin));
    // Without a typed number, the masked one is built from two fields: "123456" and "7890" give
    // "123456******7890". It must follow the "0" set above, which it replaces.
    if (t.cartaoDigitado.empty() && c.contains("136") && c.contains("1190"))
        setTexto(r, NumeroCartao, textoLimpo(c.get("136")) + "******" + textoLimpo(c.get("1190")));
    setTexto(r, NomeRede, RETORNANOMEADQUIRENTE(static_cast<int>(t.codigoRede)));
    setTexto(r, Bandeira, RETORNANOMEBANDEIRA(static_cast<int>(t.codigoBandeira)));
    // One reading of the clock serves date and time, so they cannot fall on different sides of
    // midnight. 5 March gives "0305", without the year.
    const DataHora agora = relogio::agora();
    // Qualified because Data alone also names the date type.
    setTexto(r, retorno::Data, dois(agora.data.mes) + dois(agora.data.dia));
    setTexto(r, Hora, dois(agora.hora) + dois(agora.minuto) + dois(agora.segundo));
    setTexto(r, TipoCartao, cTipoCartao);
    setTexto(r, CodigoRede, std::to_string(t.codigoRede));
    setTexto(r, CodigoBandeira, "");
    setTexto(r, CodigoServico, "");
    std::vector<std::string> cliente, loja;
    // The lines of several receipts are joined in the order in which the receipts were added.
    for (const auto& e : aComprovantes) {
        cliente.insert(cliente.end(), e.linhasCliente.begin(), e.linhasCliente.end());
        loja.insert(loja.end(), e.linhasLoja.begin(), e.linhasLoja.end());
    }
    setLinhas(r, CupomCliente, cliente);
    setLinhas(r, CupomLoja, loja);
    // The store's lines serve as the reduced receipt, and the customer's only when there are none.
    setLinhas(r, CupomReduzido, loja.empty() ? cliente : loja);
}

}  // namespace kel
