#include "src/scope/ComprovantesScope.h"

#include <algorithm>

#include "src/common/Util.h"

namespace kel {

namespace {

std::string& ultimaMensagemOperador() {
    static std::string s;
    return s;
}

std::string& ultimaMensagemConfirmacao() {
    static std::string s;
    return s;
}

std::string semNulos(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

void trocaTodos(std::string& s, const std::string& de, const std::string& para) {
    for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size()))
        s.replace(p, de.size(), para);
}

}  // namespace

namespace scope {
void setUltimaMensagemOperador(const std::string& cTexto) { ultimaMensagemOperador() = cTexto; }
void setUltimaMensagemConfirmacao(const std::string& cTexto) { ultimaMensagemConfirmacao() = cTexto; }
}  // namespace scope

std::string PEGAULTIMAMENSAGEMOPERADOR() { return ultimaMensagemOperador(); }
std::string PEGAULTIMAMENSAGEMCONFIRMACAO() { return ultimaMensagemConfirmacao(); }

int32_t PEGACUPOM(std::string& cCupomCliente, std::string& cCupomLoja, std::string& cCupomReduzido) {
    std::string cCabecalho;
    int32_t nVias = 0;
    const int32_t nRet =
        SCOPEOBTEMCUPONS(1024, cCabecalho, 2048, cCupomCliente, 2048, cCupomLoja, 2048, cCupomReduzido, nVias);
    cCupomCliente = semNulos(cCupomCliente);
    cCupomLoja = semNulos(cCupomLoja);
    cCupomReduzido = semNulos(cCupomReduzido);
    return nRet;
}

void PEGACUPOMPROMOCIONAL(std::string& cBuffer) {
    std::string cCabecalho(1024, ' ');
    int32_t nVias = 0;
    if (cBuffer.size() < 2048) cBuffer.resize(2048, ' ');
    SCOPEGETCUPOMPROMOCIONAL(1024, cCabecalho, 2048, cBuffer, nVias);
    // the library's text ends at its zero: the blanks after it (and what an earlier, longer
    // promotional receipt left there) are no part of it
    const std::size_t nFim = cBuffer.find('\0');
    if (nFim != std::string::npos) cBuffer.resize(nFim);
}

void COLOCAMENSAGEMTEF(std::string& cCupom, const std::string& cMensagem) {
    const std::string cInsere = "\r\n" + cMensagem;
    for (const char* cMarca : {"ITAUTEC SCOPE", "OKI BRASIL SCOPE", "NCR BRASIL SCOPE"}) trocaTodos(cCupom, cMarca, cInsere);
    const std::size_t nControle = cCupom.find("CONTROLE");
    if (nControle == std::string::npos || cCupom.find(cMensagem) != std::string::npos) return;
    const std::size_t nLf = cCupom.find('\n', nControle);
    const std::size_t nPos = nLf != std::string::npos ? nLf : (nControle > 0 ? nControle - 1 : 0);
    cCupom.insert(nPos, cInsere);
}

void PEGADADOSDATRANSACAO(RetornoTransacao& hRetorno, const std::string& cTipoCartao) {
    const int32_t nHandle = SCOPEOBTEMHANDLE(9).value_or(0);
    auto campo = [&](int32_t nMascara) {
        std::string b(1024, ' ');
        SCOPEOBTEMCAMPOEXT(nHandle, nMascara, 0, 0, b);
        return scope::textoDoBuffer(b);
    };
    auto campo2 = [&](int32_t nMascara) {
        std::string b(1024, ' ');
        SCOPEOBTEMCAMPOEXT2(nHandle, 0, 0, nMascara, 0, b);
        return scope::textoDoBuffer(b);
    };
    auto campo3 = [&](int32_t nMascara, std::size_t nTamanho) {
        std::string b(nTamanho, ' ');
        SCOPEOBTEMCAMPOEXT3(nHandle, 0, 0, 0, nMascara, 0, b);
        return scope::textoDoBuffer(b);
    };
    // the library is asked in this order; the record's keys follow their own order below
    const std::string cCartao = campo(0x1);
    const std::string cRede = campo(0x1000000);
    const std::string cNsuPdv = campo(0x4);
    const std::string cNsu = campo(0x4000);
    const std::string cAutorizacao = campo(0x100);
    const std::string cParcelas = campo(0x1000);
    const std::string cHora = campo(0x8);
    const std::string cData = campo(0x10);
    const std::string cControle = campo(0x200000);
    const std::string cValidade = campo(0x20);
    const std::string cBandeira = campo(0x800000);
    const std::string cCodigoBandeira = campo(0x40000);
    const std::string cCodigoRede = campo(0x400000);
    const std::string cCodigoServico = campo(0x80000);
    const std::string cSat = campo2(0x200);
    const std::string cCnpj = campo2(0x2000);
    const std::string cPortador = campo3(0x1, 26);
    const std::string cIdPix = campo3(0x4000, 1024);

    using namespace retorno;
    setTexto(hRetorno, Parcelas, APENASNUMEROS(cParcelas));
    setTexto(hRetorno, NumeroCartao, cCartao);
    setTexto(hRetorno, NomeRede, cRede);
    setTexto(hRetorno, NSU, cNsu.empty() ? cNsuPdv : cNsu);
    setTexto(hRetorno, CodigoAutorizacao, cAutorizacao);
    setTexto(hRetorno, Hora, cHora);
    setTexto(hRetorno, retorno::Data, cData);
    setTexto(hRetorno, Controle, cControle);
    setTexto(hRetorno, Bandeira, cBandeira);
    setTexto(hRetorno, CodigoSAT, cSat);
    setTexto(hRetorno, CNPJ, cCnpj);
    setTexto(hRetorno, PortadorCartao, cPortador);
    setTexto(hRetorno, ValidadeCartao, cValidade);
    setTexto(hRetorno, CodigoBandeira, cCodigoBandeira);
    setTexto(hRetorno, CodigoRede, cCodigoRede);
    setTexto(hRetorno, CodigoServico, cCodigoServico);
    setTexto(hRetorno, NSUPDV, cNsuPdv);
    setTexto(hRetorno, TipoCartao, cTipoCartao);
    setTexto(hRetorno, BinCartao, cCartao.substr(0, 6));
    if (!cIdPix.empty()) setTexto(hRetorno, IdPix, cIdPix);
}

}  // namespace kel
