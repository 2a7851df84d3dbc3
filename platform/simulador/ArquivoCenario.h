// Where a simulated card library finds its scenario file and how it loads it, journalling
// what it read: "# CENARIO padrão (tudo aprovado)", "# CENARIO ilegível: FILE",
// "# CENARIO FILE linha N: why" or "# CENARIO FILE".
// Thread: single-threaded, as the simulated libraries are. Failure: told by the answer; a
// scenario that cannot be used leaves the built-in defaults.
#pragma once
#include <cstdint>
#include <string>

namespace simulador {

// The folder of the shared library that holds `simbolo`; "." when it cannot be told.
std::string pastaDaBiblioteca(const void* simbolo);

// The whole file; false when it cannot be read.
bool leArquivo(const std::string& caminho, std::string& conteudo);

// The scenario to read: `caminho` when given, else the file the environment variable
// `variavel` names, else `nome` in `pasta` when it can be read; "" for the built-in defaults.
std::string arquivoCenario(const char* caminho, const char* variavel, const std::string& pasta, const char* nome);

// Reads `arquivo` ("" for the defaults) into `cen` with `interpreta` (0 when good, else the
// first bad line, `erro` saying why) and journals it through `anota`. 0 when good or
// defaulted, -1 when it cannot be read, else the bad line (and `cen` back to its defaults).
template <class C>
int32_t leCenario(const std::string& arquivo, C& cen, int (*interpreta)(const std::string&, C&, std::string&),
                  void (*anota)(const std::string&)) {
    if (arquivo.empty()) {
        anota("# CENARIO padrão (tudo aprovado)");
        return 0;
    }
    std::string conteudo, erro;
    if (!leArquivo(arquivo, conteudo)) {
        anota("# CENARIO ilegível: " + arquivo);
        return -1;
    }
    if (const int ruim = interpreta(conteudo, cen, erro)) {
        cen = C{};
        anota("# CENARIO " + arquivo + " linha " + std::to_string(ruim) + ": " + erro);
        return ruim;
    }
    anota("# CENARIO " + arquivo);
    return 0;
}

}  // namespace simulador
