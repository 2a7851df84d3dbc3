#include "src/common/PilhaChamadas.h"

#include <cctype>

namespace kel {

namespace {

std::vector<NivelChamada>& pilha() {
    thread_local std::vector<NivelChamada> p;
    return p;
}

std::string nomeDoArquivo(const char* caminho) {
    std::string s = caminho ? caminho : "";
    const auto barra = s.find_last_of('/');
    return barra == std::string::npos ? s : s.substr(barra + 1);
}

}  // namespace

MarcaChamada::MarcaChamada(const char* arquivo, const char* funcao, int linha) {
    pilha().push_back({arquivo, funcao, linha});
}

MarcaChamada::~MarcaChamada() { pilha().pop_back(); }

std::vector<NivelChamada> PILHACHAMADAS() { return {pilha().rbegin(), pilha().rend()}; }

std::string TEXTOPILHACHAMADAS() {
    std::string r;
    for (const NivelChamada& n : PILHACHAMADAS()) {
        std::string f = n.funcao ? n.funcao : "";
        for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r += "\r\n" + nomeDoArquivo(n.arquivo) + " => " + f + "(" + std::to_string(n.linha) + ")";
    }
    return r;
}

}  // namespace kel
