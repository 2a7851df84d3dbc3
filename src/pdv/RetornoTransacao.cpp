#include "src/pdv/RetornoTransacao.h"

namespace kel::retorno {

const std::vector<std::string>& chaves() {
    static const std::vector<std::string> k = {
        NomeRede,   CNPJ,           CodigoAutorizacao, CodigoSAT, Data,       Hora,
        Bandeira,   PortadorCartao, ValidadeCartao,    NSU,       NSUPDV,     Parcelas,
        CodigoRede, CodigoBandeira, CodigoServico,     Controle,  NumeroCartao, BinCartao,
        TipoCartao, IdPix,          CupomCliente,      CupomLoja, CupomReduzido, CupomPromocional,
    };
    return k;
}

bool ehCupom(const std::string& chave) {
    return chave == CupomCliente || chave == CupomLoja || chave == CupomReduzido || chave == CupomPromocional;
}

bool tem(const RetornoTransacao& r, const std::string& chave) { return r.contains(chave); }

std::string texto(const RetornoTransacao& r, const std::string& chave) {
    const Valor* v = r.find(chave);
    return v ? v->texto() : std::string();
}

void setTexto(RetornoTransacao& r, const std::string& chave, const std::string& valor) { r.set(chave, Valor(valor)); }

std::vector<std::string> linhas(const RetornoTransacao& r, const std::string& chave) {
    std::vector<std::string> out;
    if (const Valor* v = r.find(chave))
        for (const Valor& e : v->lista()) out.push_back(e.texto());
    return out;
}

void setLinhas(RetornoTransacao& r, const std::string& chave, const std::vector<std::string>& l) {
    Lista lista;
    lista.reserve(l.size());
    for (const auto& s : l) lista.emplace_back(s);
    r.set(chave, Valor(std::move(lista)));
}

std::vector<std::string> linhasDoTexto(const std::string& texto) {
    std::vector<std::string> out;
    if (texto.empty()) return out;
    std::size_t ini = 0;
    for (;;) {
        std::size_t lf = texto.find('\n', ini);
        if (lf == std::string::npos) {
            out.push_back(texto.substr(ini));
            break;
        }
        out.push_back(texto.substr(ini, lf - ini));
        ini = lf + 1;
    }
    return out;
}

}  // namespace kel::retorno
