#include "src/pdv/RespostasPdv.h"

#include <utility>

#include "src/common/Configuracao.h"
#include "src/common/Parametros.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/pdv/ArquivoPdv.h"

namespace kel {

namespace {

// Record keys; Data is spelt retorno::Data, apart from the date type kel::Data.
using retorno::NomeRede;
using retorno::CNPJ;
using retorno::CodigoAutorizacao;
using retorno::CodigoSAT;
using retorno::Hora;
using retorno::Bandeira;
using retorno::PortadorCartao;
using retorno::ValidadeCartao;
using retorno::NSU;
using retorno::NSUPDV;
using retorno::Parcelas;
using retorno::CodigoRede;
using retorno::CodigoBandeira;
using retorno::CodigoServico;
using retorno::Controle;
using retorno::NumeroCartao;
using retorno::TipoCartao;
using retorno::IdPix;
using retorno::CupomCliente;
using retorno::CupomLoja;
using retorno::CupomReduzido;
using retorno::CupomPromocional;
using retorno::tem;
using retorno::texto;
using retorno::setTexto;
using retorno::linhas;
using retorno::setLinhas;
using retorno::linhasDoTexto;

constexpr std::size_t kColunas = 40;

// A value never carries a line break into the answer: the POS reads one field a line.
std::string semQuebras(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n') r += c;
    return r;
}

void linha(std::string& f, const std::string& chave, const std::string& valor) {
    f += chave;
    f += " = ";
    f += semQuebras(valor);
    f += "\r\n";
}

void linhaInteira(std::string& f, const std::string& texto) {
    f += semQuebras(texto);
    f += "\r\n";
}

std::string corta(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Characters [pos, pos+n) of a text that may be shorter.
std::string trecho(const std::string& s, std::size_t pos, std::size_t n) {
    return pos >= s.size() ? std::string() : s.substr(pos, n);
}

// The whole part of the text's leading number, zero-padded to `largura` digits; done on
// the digits themselves, since a 40-digit field exceeds any machine integer.
std::string zerosAEsquerda(const std::string& s, std::size_t largura) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    std::string dig;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') dig += s[i++];
    const std::size_t z = dig.find_first_not_of('0');
    dig = z == std::string::npos ? std::string() : dig.substr(z);
    if (dig.empty()) {
        dig = "0";
        neg = false;
    }
    const std::size_t w = largura - (neg ? 1 : 0);
    if (dig.size() < w) dig = std::string(w - dig.size(), '0') + dig;
    return neg ? "-" + dig : dig;
}

std::string dois(int n) { return StrZero(n, 2); }

std::string ddmmhhmmss(const DataHora& t) {
    return dois(t.data.dia) + dois(t.data.mes) + dois(t.hora) + dois(t.minuto) + dois(t.segundo);
}

std::string hhmmss(const DataHora& t) { return dois(t.hora) + dois(t.minuto) + dois(t.segundo); }

void substituiTodos(std::string& s, const std::string& de, const std::string& para) {
    for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size()))
        s.replace(p, de.size(), para);
}

// The three identity lines of the cancelled and concluded answers. 002-000 repeats the
// request's 001-000, not its own 002-000: a POS may rely on that.
void cabecalho(std::string& f, const Requisicao& req) {
    linha(f, "000-000", req.get("000-000"));
    linha(f, "001-000", req.get("001-000"));
    linha(f, "002-000", req.get("001-000"));
}

void grava(const std::string& conteudo) { GRAVAARQUIVOPDV("intpos.tmp", "001", conteudo); }

}  // namespace

// ---- receipt lines ----------------------------------------------------------------------

void ESCREVEIMPRESSAOCOMPROVANTE(std::string& nArquivo, const std::vector<std::string>& aLinhas,
                                 const std::string& cCampoQuantidade, const std::string& cPrefixo,
                                 const std::string& cLinhaExtra, bool lLargura40) {
    linha(nArquivo, cCampoQuantidade, std::to_string(aLinhas.size()));
    if (!cLinhaExtra.empty()) linhaInteira(nArquivo, cLinhaExtra);
    for (std::size_t i = 0; i < aLinhas.size(); ++i) {
        std::string indice = std::to_string(i + 1);
        if (indice.size() < 3) indice = std::string(3 - indice.size(), '0') + indice;
        const std::string limpa = semQuebras(aLinhas[i]);
        const std::string valor = lLargura40 ? PadR(limpa, kColunas) : corta(limpa, kColunas);
        linha(nArquivo, cPrefixo + "-" + indice, "\"" + valor + "\"");
    }
}

// ---- helpers ----------------------------------------------------------------------------

void TRATACAMPOSEEMBRANCO(RetornoTransacao& hRetorno, const std::string& cChave, char cCaractere, int nVezes) {
    const Valor* v = hRetorno.find(cChave);
    if (!v || (v->texto().empty() && !v->isLista()))
        setTexto(hRetorno, cChave, std::string(static_cast<std::size_t>(nVezes > 0 ? nVezes : 0), cCaractere));
}

void ESCREVERESGISTROSEEXISTIR(std::string& nArquivo, const std::string& cChave, const Requisicao& hRequisicao) {
    if (const std::string* v = hRequisicao.find(cChave)) linha(nArquivo, cChave, *v);
}

std::string CAMPO010ACBR(const std::string& cRede) {
    if (cRede.find("CIELO") != std::string::npos) return "VISA";
    if (cRede.find("REDECARD") != std::string::npos) return "REDECARD";
    return cRede;
}

std::string CODIGOTEF() {
    const double c = config::numero("CNXSRV", "StatusTef", "0");
    if (c == STATUSTEF_SCOPE() || c == STATUSTEF_CONNECTYPAYMATRIZ() || c == STATUSTEF_CONNECTYPAYFILIAL()) return "0";
    if (c == STATUSTEF_SITEF()) return "1";
    return "X";
}

std::string CODIGOBANDEIRA(const std::string& cBandeira) {
    // Tried in this order; the second SOROCRED row can never match, and the POS tables
    // were built against that, so the order stays as it is.
    static const std::vector<std::pair<std::string, std::string>> tabela = {
        {"VISA", "01"},        {"ELETRON", "01"},    {"ELECTRON", "01"},   {"MASTERCARD", "02"},
        {"AMERICAN EXPRESS", "03"}, {"AMEX", "03"},  {"SOROCRED", "04"},   {"DINERS", "05"},
        {"ELO", "06"},         {"AGIPLAN", "07"},    {"AURA", "08"},       {"CABAL", "09"},
        {"CREDSYSTEM", "10"},  {"ESPLANADA", "11"},  {"CREDZ", "12"},      {"SOROCRED", "13"},
        {"HIPERCARD", "14"},   {"HIPER", "14"},      {"DISCOVER", "15"},   {"AURORA", "16"},
        {"COOPERCRED", "17"},  {"SICRED", "18"},     {"AVISTA", "19"},     {"MAIS!", "20"},
        {"UNIONPAY", "21"},    {"ALELO", "22"},      {"GOODCARD", "23"},   {"JCB", "24"},
        {"SODEXO", "25"},      {"BONUS CBA", "26"},  {"SAPORE", "27"},     {"POLICARD", "28"},
        {"VEROCHEQUE", "29"},  {"GREENCARD", "30"},  {"VALECARD", "31"},   {"VRBENEFICIO", "32"},
        {"CONSTRUCARD (CEF)", "33"},
    };
    for (const auto& [nome, codigo] : tabela)
        if (cBandeira.find(nome) != std::string::npos) return codigo;
    return "99";
}

std::string PEGASTRINGTIPODAVENDA(int nTipo) {
    switch (nTipo) {
        case 10: return "VENDA CREDITO A VISTA";
        case 11:
        case 12: return "VENDA CREDITO PARCELADO";
        case 20: return "VENDA DEBITO A VISTA";
        case 21:
        case 24: return "VENDA DEBITO PRE";
        case 22: return "VENDA DEBITO PARCELADO";
        default: return "";
    }
}

bool CUPOMCONTEMSALDO(const std::vector<std::string>& aLinhas) {
    std::size_t p = 0;
    return CUPOMCONTEMSALDO(aLinhas, p);
}

bool CUPOMCONTEMSALDO(const std::vector<std::string>& aLinhas, std::size_t& nPosicao) {
    for (const char* termo : {"SALDO", "VALOR DISPONIVEL"})
        for (std::size_t i = 0; i < aLinhas.size(); ++i)
            if (aLinhas[i].find(termo) != std::string::npos) {
                nPosicao = i;
                return true;
            }
    return false;
}

void COLOCASALDOEMTODASVIAS(RetornoTransacao& hRetorno) {
    const std::vector<std::string> cliente = linhas(hRetorno, CupomCliente);
    std::size_t pos = 0;
    if (!CUPOMCONTEMSALDO(cliente, pos)) return;
    for (const char* chave : {CupomLoja, CupomReduzido}) {
        if (!tem(hRetorno, chave)) continue;
        std::vector<std::string> l = linhas(hRetorno, chave);
        if (CUPOMCONTEMSALDO(l)) continue;
        l.push_back(cliente[pos]);
        l.emplace_back();
        setLinhas(hRetorno, chave, l);
    }
}

void ANEXACUPOMPROMOCIONAL(RetornoTransacao& hRetorno) {
    const std::vector<std::string> promo = linhas(hRetorno, CupomPromocional);
    if (!tem(hRetorno, CupomCliente) || promo.empty()) return;
    for (const char* chave : {CupomReduzido, CupomCliente}) {
        if (!tem(hRetorno, chave)) continue;
        std::vector<std::string> l = linhas(hRetorno, chave);
        l.emplace_back();
        l.insert(l.end(), promo.begin(), promo.end());
        setLinhas(hRetorno, chave, l);
    }
}

std::string PEGANUMERODEPARCELADOCUPOM(const RetornoTransacao& hRetorno) {
    if (!tem(hRetorno, CupomCliente)) return "0";
    auto procura = [](const std::vector<std::string>& l, std::string& achado) {
        for (const auto& s : l) {
            if (s.find("NUMERO PARCELAS :") == std::string::npos) continue;
            const std::size_t a = s.find(':');
            const std::size_t b = s.find(':', a + 1);
            achado = Trim(s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
            return true;
        }
        return false;
    };
    std::string n;
    if (procura(linhas(hRetorno, CupomCliente), n)) return n;
    if (procura(linhas(hRetorno, CupomLoja), n)) return n;
    return "0";
}

bool BANDEIRAVR(double nCodigoBandeira) {
    return nCodigoBandeira == 253 || nCodigoBandeira == 254 || nCodigoBandeira == 255;
}

bool SERVICODEBITOPARCELADO(double nServico) { return nServico == 22 || nServico == 23 || nServico == 24; }

bool COMPRABARISULPARCELADA(double nRede, double nBandeira, double nServico, double nParcelas) {
    return nParcelas > 1 && nRede == 99 && nBandeira == 183 && SERVICODEBITOPARCELADO(nServico);
}

// ---- answers ----------------------------------------------------------------------------

void RESPONDECANCELOUTRANSACAO(const Requisicao& hRequisicao, const std::string& cCodigo) {
    const DataHora agora = relogio::agora();
    std::string f;
    cabecalho(f, hRequisicao);
    linha(f, "003-000", "0");
    linha(f, "004-000", "0");
    linha(f, "009-000", cCodigo);
    linha(f, "010-000", "dedicado");
    // "0" here and "00" in the concluded answer: a POS may compare these texts as they are.
    linha(f, "011-000", "0");
    linha(f, "015-000", ddmmhhmmss(agora));
    linha(f, "016-000", ddmmhhmmss(agora));
    linha(f, "028-000", "0");
    // Accented here, half-accented in the concluded answer, plain in the data-capture
    // answer: a POS may match each spelling as it is.
    linha(f, "030-000", "OPERAÇÃO CANCELADA");
    linha(f, "999-999", "0");
    grava(f);
}

void RESPONDETRANSACAOCONCLUIDA(const Requisicao& hRequisicao, const std::string& cTexto, bool l729) {
    const DataHora agora = relogio::agora();
    const std::vector<std::string> linhasTexto = linhasDoTexto(cTexto);
    std::string f;
    cabecalho(f, hRequisicao);
    linha(f, "003-000", "0");
    linha(f, "004-000", "0");
    linha(f, "009-000", "0");
    linha(f, "010-000", "dedicado");
    linha(f, "011-000", "00");
    linha(f, "012-000", "0");
    linha(f, "013-000", "0");
    linha(f, "015-000", ddmmhhmmss(agora));
    linha(f, "016-000", ddmmhhmmss(agora));
    linha(f, "022-000", DDMMAAAA(agora.data, ""));
    linha(f, "023-000", hhmmss(agora));
    linha(f, "027-000", "0");
    if (cTexto.empty())
        linha(f, "028-000", "0");
    else
        ESCREVEIMPRESSAOCOMPROVANTE(f, linhasTexto, "028-000", "029");
    linha(f, "030-000", "OPERAÇÃO CONCLUIDA");
    if (!cTexto.empty() && !config::flagS("PRN", "UtilizaSiTef"))
        ESCREVEIMPRESSAOCOMPROVANTE(f, linhasTexto, "712-000", "713");
    linha(f, "729-000", l729 ? "1" : "2");
    linha(f, "999-999", "0");
    grava(f);
}

void ESCREVEARQUIVOCDP(const Requisicao& hRequisicao, const std::string& cDado, const std::string& cCodigo,
                       const std::string& cTexto) {
    std::string f;
    ESCREVERESGISTROSEEXISTIR(f, "000-000", hRequisicao);
    ESCREVERESGISTROSEEXISTIR(f, "001-000", hRequisicao);
    ESCREVERESGISTROSEEXISTIR(f, "006-000", hRequisicao);
    linha(f, "007-000", APENASNUMEROS(cDado));
    linha(f, "009-000", cCodigo);
    linha(f, "030-000", cTexto);
    linha(f, "999-999", "0");
    grava(f);
}

void RESPONDESUCESSODATRANSACAO(const Requisicao& hRequisicao, RetornoTransacao& hRetorno, int nTipo,
                                int nOperacao, int nCampo731, int nCampo732, int nVia) {
    RetornoTransacao& r = hRetorno;
    const std::string pdv = config::ler("CNXSRV", "PDV");
    const bool acbr = config::flagS("PRN", "UtilizaACBR");
    const bool sitef = config::flagS("PRN", "UtilizaSiTef");
    const bool confirma = config::flagS("PRN", "EnviarCampo729") || tem(r, IdPix);
    const bool arroba = hRequisicao.get("900-000") == "@";
    const DataHora agora = relogio::agora();
    const bool pix = nTipo == 51 || nTipo == 52;

    TRATACAMPOSEEMBRANCO(r, NomeRede, 'X', 8);
    TRATACAMPOSEEMBRANCO(r, CNPJ, 'X', 14);
    TRATACAMPOSEEMBRANCO(r, CodigoAutorizacao, 'X', 6);
    TRATACAMPOSEEMBRANCO(r, CodigoSAT, 'X', 6);
    TRATACAMPOSEEMBRANCO(r, retorno::Data, '0', 4);
    TRATACAMPOSEEMBRANCO(r, Hora, '0', 6);
    TRATACAMPOSEEMBRANCO(r, Bandeira, 'X', 12);
    TRATACAMPOSEEMBRANCO(r, PortadorCartao, 'X', 15);
    TRATACAMPOSEEMBRANCO(r, ValidadeCartao, 'X', 5);

    std::string f;
    for (const char* k : {"000-000", "001-000", "002-000", "003-000", "004-000"}) ESCREVERESGISTROSEEXISTIR(f, k, hRequisicao);

    if (texto(r, retorno::Data) == "0000" && hRequisicao.get("000-000") == "ADM")
        setTexto(r, retorno::Data, dois(agora.data.mes) + dois(agora.data.dia));
    if (Val(texto(r, NSU)) == 0) setTexto(r, NSU, texto(r, NSUPDV));
    // Read without a default: the companion file's reader would otherwise write the empty
    // key back into it.
    const std::string letra = TEFCONFINI().Get("Parametros", "Campo013seLetra");
    if (!letra.empty() && Val(texto(r, CodigoAutorizacao)) == 0) setTexto(r, CodigoAutorizacao, letra);

    linha(f, "009-000", "0");

    std::string rede = texto(r, NomeRede);
    if (acbr) {
        rede = CAMPO010ACBR(rede);
    } else if (!arroba) {
        rede = corta(rede, kColunas);
        setTexto(r, NomeRede, rede);
    }
    linha(f, "010-000", rede);

    if (Trim(texto(r, Parcelas)).empty()) setTexto(r, Parcelas, PEGANUMERODEPARCELADOCUPOM(r));
    const bool debitoParcelado = COMPRABARISULPARCELADA(Val(texto(r, CodigoRede)), Val(texto(r, CodigoBandeira)),
                                                        Val(texto(r, CodigoServico)),
                                                        Val(APENASNUMEROS(texto(r, Parcelas))));
    linha(f, "011-000", debitoParcelado ? "12" : std::to_string(nTipo));

    if (config::flagS("PRN", "UtilizaNSUPdv") && BANDEIRAVR(Val(texto(r, CodigoBandeira))))
        linha(f, "012-000", zerosAEsquerda(texto(r, NSUPDV), kColunas));
    else
        linha(f, "012-000", corta(texto(r, NSU), kColunas));

    linha(f, "013-000", texto(r, CodigoAutorizacao));

    const std::string data = texto(r, retorno::Data);  // MMDD
    const std::string diaMes = trecho(data, 2, 2) + trecho(data, 0, 2);
    const std::string hora = texto(r, Hora);
    linha(f, "015-000", diaMes + hora);
    linha(f, "016-000", diaMes + hora);
    if (nCampo732 == 2) linha(f, "017-000", "1");
    if (nCampo732 == 3) linha(f, "017-000", "0");
    linha(f, "018-000", texto(r, Parcelas));
    linha(f, "022-000", diaMes + StrZero(agora.data.ano, 4));
    linha(f, "023-000", hora);
    if (nOperacao == 51) {
        linha(f, "025-000", corta(texto(r, NSU), kColunas));
        linha(f, "026-000", diaMes + hora);
    }
    linha(f, "027-000", dois(agora.data.ano % 100) + data + hora + texto(r, Controle));

    if (config::flagS("PRN", "ImprimirTipoVenda")) {
        const std::string tipo = PEGASTRINGTIPODAVENDA(nTipo);
        for (const char* chave : {CupomCliente, CupomLoja, CupomReduzido}) {
            if (!tem(r, chave)) continue;
            std::vector<std::string> l = linhas(r, chave);
            if (l.size() >= 3)
                l.insert(l.begin() + 2, tipo);
            else
                l.push_back(tipo);
            setLinhas(r, chave, l);
        }
    }

    if (sitef) {
        const std::vector<std::string> cliente = linhas(r, CupomCliente);
        std::vector<std::string> l = cliente;
        const std::vector<std::string> loja = linhas(r, CupomLoja);
        l.insert(l.end(), loja.begin(), loja.end());
        const std::string extra = tem(r, CupomCliente) && tem(r, CupomLoja)
                                      ? "028-001 = " + std::to_string(cliente.size())
                                      : std::string();
        ESCREVEIMPRESSAOCOMPROVANTE(f, l, "028-000", "029", extra, true);
    } else {
        ANEXACUPOMPROMOCIONAL(r);
        std::vector<std::string> copia;
        for (const char* chave : {CupomCliente, CupomLoja, CupomReduzido})
            if (tem(r, chave)) {
                copia = linhas(r, chave);
                break;
            }
        for (auto& s : copia) substituiTodos(s, "1a VIA - CLIENTE", "COMPROVANTE TEF");
        ESCREVEIMPRESSAOCOMPROVANTE(f, copia, "028-000", "029");
    }

    COLOCASALDOEMTODASVIAS(r);

    if (!arroba) setTexto(r, Bandeira, corta(texto(r, Bandeira), kColunas));
    linha(f, "030-000", "Imprimindo...");
    linha(f, "040-000", texto(r, Bandeira));
    if (tem(r, IdPix)) linha(f, "521-001", texto(r, IdPix));

    if (!sitef) {
        linha(f, "600-000", texto(r, CNPJ));
        linha(f, "601-000", CODIGOBANDEIRA(texto(r, Bandeira)));
        linha(f, "602-000", texto(r, CodigoAutorizacao));
        linha(f, "603-000", texto(r, CodigoSAT));
        linha(f, "604-000", texto(r, NSUPDV));
        // Any other nVia (a wallet reprint) leaves every via block out: the POS prints
        // the 029 lines alone then.
        if (tem(r, CupomReduzido) && nVia == 0) ESCREVEIMPRESSAOCOMPROVANTE(f, linhas(r, CupomReduzido), "710-000", "711");
        if (tem(r, CupomCliente) && (nVia == 0 || nVia == 2))
            ESCREVEIMPRESSAOCOMPROVANTE(f, linhas(r, CupomCliente), "712-000", "713");
        if (tem(r, CupomLoja) && (nVia == 0 || nVia == 1))
            ESCREVEIMPRESSAOCOMPROVANTE(f, linhas(r, CupomLoja), "714-000", "715");
    }

    linha(f, "718-000", pdv);
    linha(f, "729-000", confirma ? "1" : "2");
    linha(f, "730-000", std::to_string(nOperacao));
    linha(f, "731-000", debitoParcelado ? "1" : std::to_string(nCampo731));
    linha(f, "732-000", debitoParcelado ? "2" : std::to_string(nCampo732));
    linha(f, "737-000", "3");
    linha(f, "739-000", PadL(texto(r, CodigoRede), 3, '0'));
    if (!pix) {
        linha(f, "740-000", texto(r, NumeroCartao));
        linha(f, "745-000", texto(r, PortadorCartao));
        linha(f, "746-000", texto(r, ValidadeCartao));
    }
    if (nTipo == 50 || pix) {
        linha(f, "749-000", "8");
        linha(f, "750-000", "1");
    } else {
        linha(f, "749-000", "1");
    }
    for (const char* k : {"900-000", "900-001", "900-002", "900-003"}) ESCREVERESGISTROSEEXISTIR(f, k, hRequisicao);
    if (sitef) {
        linha(f, "950-000", texto(r, CNPJ));
        linha(f, "951-000", CODIGOBANDEIRA(texto(r, Bandeira)));
        linha(f, "952-000", texto(r, CodigoAutorizacao));
        linha(f, "953-000", texto(r, CodigoSAT));
        linha(f, "954-000", texto(r, NSUPDV));
    }
    if (!pix) linha(f, "999-997", texto(r, TipoCartao));
    linha(f, "999-998", CODIGOTEF());
    linha(f, "999-999", "0");
    grava(f);
}

}  // namespace kel
