/*
 * Picks the scenario file and reads it whole. An explicit path wins over the environment variable,
 * which wins over a file lying in the library's own folder.
 */
#include "platform/simulador/ArquivoCenario.h"

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/simulador/Diario.h"

namespace simulador {

std::string pastaDaBiblioteca(const void* simbolo) {
    Dl_info info{};
    if (dladdr(simbolo, &info) && info.dli_fname) {
        std::string p = info.dli_fname;
        auto b = p.rfind('/');
        if (b != std::string::npos) return p.substr(0, b);
    }
    return ".";
}

bool leArquivo(const std::string& caminho, std::string& conteudo) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    conteudo = ss.str();
    return true;
}

std::string arquivoCenario(const char* caminho, const char* variavel, const std::string& pasta, const char* nome) {
    std::string arq = caminho ? caminho : "";
    if (!arq.empty()) return arq;
    arq = doAmbiente(variavel, "");
    if (!arq.empty()) return arq;
    std::string aoLado = pasta;
    aoLado += "/";
    aoLado += nome;
    // Readability is tested for this last candidate alone. A named file that cannot be opened is
    // still returned, so leCenario journals it and answers -1 instead of falling back to the
    // defaults.
    return access(aoLado.c_str(), R_OK) == 0 ? aoLado : "";
}

}  // namespace simulador
