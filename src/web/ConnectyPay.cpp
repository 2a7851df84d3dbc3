#include "src/web/ConnectyPay.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "jsonparser/JsonParser.h"
#include "platform/win/Ini.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Hash.h"
#include "src/common/Instalacao.h"
#include "src/common/Log.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"
#include "src/common/Versao.h"
#include "src/scope/ScopeIni.h"
#include "src/tabelas/Dbf.h"
#include "src/web/ClienteHttp.h"

namespace kel {

namespace {

constexpr const char* kPrefixoTrace = "http_connectypay";
constexpr const char* kFalhaVenda = "Não foi possível enviar venda para o Connecty Pay!";
constexpr const char* kControleNaoEncontrado = "Numero de Controle nao encontrado.";
constexpr const char* kSemEndereco = "Endereço do Connecty Pay não configurado (instalacao.ini, ConnectyPayUrl)";
constexpr const char* kCodigoSitef = "295999";
constexpr const char* kAprovado = "APROVADO";
constexpr const char* kEstorno = "ESTORNO";
constexpr std::size_t kLarguraControle = 20;
constexpr std::size_t kLarguraCoditerm = 6;
constexpr int kOrdemDataHora = 1;
constexpr int kOrdemControle = 2;
dbf::Tabela* control() { return dbf::areas().area("CONTROL"); }

void registraErro(const std::string& cErro) {
    GRAVALINHALOG(paths::junta(paths::atual(), kArquivoErroConnectyPay), cErro);
}

// Today's trace file in the current folder.
std::string nomeTrace() {
    std::string r = kPrefixoTrace;
    r += DDMMAAAA(hoje(), "-");
    r += ".log";
    return paths::junta(paths::atual(), r);
}

// An amount in cents as currency units with a point and two decimals ("1234" -> "12.34").
std::string reaisComPonto(long long nCentavos) {
    const bool negativo = nCentavos < 0;
    const unsigned long long c = negativo ? 0ULL - static_cast<unsigned long long>(nCentavos)
                                          : static_cast<unsigned long long>(nCentavos);
    char b[32];
    std::snprintf(b, sizeof b, "%s%llu.%02llu", negativo ? "-" : "", c / 100, c % 100);
    return b;
}

// The leading number of a text in plain digits, leading zeros dropped ("000987" -> "987",
// "" -> "0"); exact for any length.
std::string digitosDoNumero(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    std::string r;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) r += s[i];
    return r.empty() ? "0" : r;
}

// The shop's soft descriptor in its section of scope.ini ("" when absent).
std::string estabelecimento() {
    const std::string secao = secaoEmpresaScopeIni(RETORNAEMPRESACONFIGURADA(), RETORNAFILIALCONFIGURADA());
    return win::ini::ler(ARQUIVOSCOPEINI(), secao, "SoftDescriptor").value_or("");
}

struct CamposVariaveis {
    std::string valorpgto, bincartao, tipotrans, nsuaut, codaut, bandeira, qtdparc;
};

// The sale record, members in the service's order, all texts.
Mapa vendaConnectyPay(const CamposVariaveis& c) {
    const std::string serie = RETORNANUMEROSERIEPOS();
    Mapa m;
    m.set("Estabelecimento", estabelecimento());
    m.set("Version", RETORNAVERSAOVARARIZIZAVIVIVOR());
    m.set("Nrserpos", serie);
    m.set("Valorpgto", c.valorpgto);
    m.set("Respag", kAprovado);
    m.set("Bincartao", c.bincartao);
    m.set("Tipotrans", c.tipotrans);
    m.set("Nsuaut", c.nsuaut);
    m.set("Codaut", c.codaut);
    m.set("Nomeinst", c.bandeira);
    m.set("Bandeira", c.bandeira);
    m.set("Qtdparc", c.qtdparc);
    m.set("Codsitef", kCodigoSitef);
    m.set("Coditerm", serie.substr(0, kLarguraCoditerm));
    return m;
}

std::string envelope(const Mapa& registro) {
    Mapa e;
    e.set("action", "DEBCRED");
    e.set("request", base64Codifica(QV_JSON_ENCODE(registro)));
    return QV_JSON_ENCODE(e);
}

// One posting; false with the reason in `cErro`. Only 200 and 201 accept.
bool posta(const std::string& cEnvelope, std::string& cErro) {
    ConexaoConnectyPay c;
    if (!INICIACONEXAOCONNECTYPAY(c, cErro)) return false;
    if (!c.http->post(kCaminhoConnectyPay, cEnvelope)) {
        cErro = c.http->getErrorMessage();
        return false;
    }
    const QVIPHttpResponse& r = c.http->getResponse();
    if (!r.isSuccess()) {
        // the transfer itself went well, so the message alone ("unknown error 0") would
        // hide what the service answered
        cErro = c.http->getErrorMessage() + " - HTTP " + std::to_string(r.getCode());
        return false;
    }
    return true;
}

// Runs `f` with the table's order and row put back afterwards, whatever happens.
template <class F>
void preservandoPosicao(dbf::Tabela& t, F&& f) {
    struct Volta {
        dbf::Tabela& t;
        dbf::Tabela::Posicao p;
        ~Volta() {
            try {
                t.restaura(p);
            } catch (...) {
            }
        }
    } volta{t, t.posicao()};
    f();
}

}  // namespace

ConexaoConnectyPay::~ConexaoConnectyPay() {
    // the handle goes before the trace file it writes into
    if (http) http->end();
    http.reset();
    if (fdTrace >= 0) ::close(fdTrace);
}

bool USACONNECTYPAY() { return config::flagS("CNXSRV", "UsaConnectyPay", " "); }
std::string RETORNAEMPRESACONFIGURADA() { return config::ler("CNXSRV", "Empresa"); }
std::string RETORNAFILIALCONFIGURADA() { return config::ler("CNXSRV", "Filial"); }
std::string RETORNANUMEROSERIEPOS() { return config::ler("CNXSRV", "NumeroSeriePOS", std::string(10, ' ')); }
std::string CONNECTYPAY_RETORNAHOSTAPI() { return Trim(instalacao::valor("ConnectyPayUrl", "")); }

std::string RETORNATIPOTRANSACAO(const std::string& cTipoCartao, double nParcelas) {
    return std::string(cTipoCartao == "C" ? "CREDITO" : "DEBITO") + (nParcelas > 1 ? " PARCELADO" : " A VISTA");
}

std::string RETORNANUMEROPARCELASTRATADO(const std::string& cTipoCartao, const std::string& cParcelas) {
    return cTipoCartao == "D" ? "0" : cParcelas;
}

bool INICIACONEXAOCONNECTYPAY(ConexaoConnectyPay& oConexao, std::string& cErro) {
    const std::string base = CONNECTYPAY_RETORNAHOSTAPI();
    if (base.empty()) {
        cErro = kSemEndereco;
        return false;
    }
    oConexao.fdTrace = web::abreTrace(nomeTrace());
    oConexao.http = std::make_unique<QVIPHttp>(base);
    if (oConexao.http->hasError()) {
        cErro = oConexao.http->getErrorMessage();
        return false;
    }
    // TLS peer and host verification stay as libcurl starts them: on.
    web::preparaJson(*oConexao.http, oConexao.fdTrace);
    return true;
}

std::string MONTAJSONVENDACONNECTYPAY(const RetornoTransacao& hVenda, const std::string& cCentavos,
                                      const std::string& cCodigoAutorizacao) {
    using namespace retorno;
    const std::string tipo = texto(hVenda, TipoCartao);
    const std::string parcelas = texto(hVenda, Parcelas);
    CamposVariaveis c;
    // the POS's text: any number of digits, rounded to whole cents without overflowing
    c.valorpgto = reaisComPonto(centavos(Val(cCentavos) / 100));
    c.bincartao = texto(hVenda, BinCartao);
    c.tipotrans = RETORNATIPOTRANSACAO(tipo, Val(parcelas));
    c.nsuaut = digitosDoNumero(texto(hVenda, NSU));
    c.codaut = cCodigoAutorizacao;
    c.bandeira = texto(hVenda, Bandeira);
    c.qtdparc = RETORNANUMEROPARCELASTRATADO(tipo, parcelas);
    return envelope(vendaConnectyPay(c));
}

std::string MONTAJSONESTORNOCONNECTYPAY() {
    dbf::Tabela* t = control();
    if (!t || t->eof()) return "";
    const std::string tipo = t->texto("TIPOCARTAO");
    CamposVariaveis c;
    c.valorpgto = reaisComPonto(centavos(t->numero("VALOR")));
    c.bincartao = t->texto("BINCARTAO");
    c.tipotrans = kEstorno;
    c.nsuaut = digitosDoNumero(t->texto("NSU"));
    c.codaut = t->texto("CODAUT");
    c.bandeira = t->texto("BANDEIRA");
    c.qtdparc = tipo == "D" ? "0" : StrZero(t->inteiro("PARCELAS"), 2);
    return envelope(vendaConnectyPay(c));
}

bool CONNECTYPAY_ENVIATRANSACAO(const RetornoTransacao& hVenda, const std::string& cCentavos,
                                const std::string& cCodigoAutorizacao) {
    std::string cErro;
    if (posta(MONTAJSONVENDACONNECTYPAY(hVenda, cCentavos, cCodigoAutorizacao), cErro)) return true;
    registraErro(cErro);
    MSGALERT(kFalhaVenda);
    return false;
}

void ESTORNATRANSACAOCONNECTYPAY(const std::string& cControle) {
    dbf::Tabela* t = control();
    if (!t) {
        registraErro(kControleNaoEncontrado);
        return;
    }
    preservandoPosicao(*t, [&] {
        t->setOrdem(kOrdemControle);
        // padded to the field: a shorter number must not match a longer one that begins with it
        if (!t->busca(PadR(cControle, kLarguraControle))) {
            registraErro(kControleNaoEncontrado);
            return;
        }
        std::string cErro;
        if (!posta(MONTAJSONESTORNOCONNECTYPAY(), cErro)) registraErro(cErro);
    });
}

RetornoTransacao CONNECTYPAY_MONTAHASHDADOSVENDA() {
    RetornoTransacao h;
    dbf::Tabela* t = control();
    if (!t || t->eof()) return h;
    retorno::setTexto(h, retorno::BinCartao, t->texto("BINCARTAO"));
    retorno::setTexto(h, retorno::TipoCartao, t->texto("TIPOCARTAO"));
    retorno::setTexto(h, retorno::Bandeira, t->texto("BANDEIRA"));
    retorno::setTexto(h, retorno::Parcelas, std::to_string(t->inteiro("PARCELAS")));
    retorno::setTexto(h, retorno::NSU, std::to_string(t->inteiro("NSU")));
    return h;
}

void CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO(const Data& dInicio, const Data& dFim, int& nContador) {
    dbf::Tabela* t = control();
    if (!t) return;
    // The rows are chosen first and each is read again before it is posted: a failure's
    // alert serves window messages, and a sale served meanwhile moves the table.
    std::vector<std::uint32_t> registros;
    preservandoPosicao(*t, [&] {
        t->setOrdem(kOrdemDataHora);
        t->busca(dInicio, true);
        for (; !t->eof(); t->pula(1)) {
            const Data d = t->data("DATA");
            if (d < dInicio || dFim < d) break;
            if (Trim(t->texto("CONNECTY")).empty()) registros.push_back(t->recno());
        }
    });
    for (std::uint32_t r : registros) {
        t->vaiPara(r);
        if (t->eof() || !Trim(t->texto("CONNECTY")).empty()) continue;
        // locked before the posting: a row someone else holds is not sent twice
        const bool jaTravada = t->travado(r);
        if (!t->trava()) continue;
        const RetornoTransacao venda = CONNECTYPAY_MONTAHASHDADOSVENDA();
        const std::string cCentavos = std::to_string(centavos(t->numero("VALOR")));
        const std::string cCodigo = t->texto("CODAUT");
        if (CONNECTYPAY_ENVIATRANSACAO(venda, cCentavos, cCodigo)) {
            ++nContador;
            try {
                t->vaiPara(r);
                if (t->trava()) {
                    t->poeTexto("CONNECTY", "S");
                    t->confirma();
                }
            } catch (const dbf::Erro&) {
                // the row stays unmarked and goes again with the next resend
            }
        }
        if (!jaTravada) t->destrava(r);
    }
    try {
        t->confirma();
    } catch (const dbf::Erro&) {
        // every mark was committed with its row
    }
}

}  // namespace kel
