// The journal of a simulated card library: one line a call ("Name(args) -> code => outputs")
// and its events ("# ..."), kept in memory and appended to a file when one is named, so that
// tests read what the caller did.
// Thread: the simulated libraries are single-threaded, as their callers are. Failure: a file
// that cannot be written loses its lines; the memory keeps them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simulador {

// `s` quoted, with line breaks, quotes, backslashes and control bytes escaped; past `max`
// bytes cut with "..." and the whole length in brackets.
std::string aspas(const std::string& s, std::size_t max = std::string::npos);

// The file the environment variable `variavel` names, else `padrao`.
std::string doAmbiente(const char* variavel, const std::string& padrao);

// Keeps `linha` in `diario` (the oldest tenth dropped when `maximo` lines are kept) and
// appends it to `arquivo` when one is named.
void guardaLinha(std::vector<std::string>& diario, std::size_t maximo, const std::string& arquivo,
                 const std::string& linha);

// The journal as one text, a line feed after each line.
std::string emTexto(const std::vector<std::string>& diario);

// Hands `texto` to the caller's buffer of `tam` bytes: as much as fits, NUL-terminated. The
// whole text's length, so that a caller can ask again with room enough.
int32_t copiaParaBuffer(const std::string& texto, char* buf, int32_t tam);

// The journal line of one call: its name, its arguments, its code and its outputs.
class Registro {
public:
    // How a simulator journals: where the finished line goes, how a code reads, how long a
    // quoted text may be.
    struct Forma {
        void (*anota)(const std::string& linha);
        std::string (*codigo)(int32_t codigo);
        std::size_t maxTexto;
    };

    Registro(const char* nome, const Forma& forma) : forma_(forma), l_(nome) { l_ += '('; }
    Registro& n(long long v) { return sep() << std::to_string(v); }
    Registro& c(int32_t v) { return sep() << forma_.codigo(v); }
    Registro& t(const char* v) { return sep() << (v ? aspas(v, forma_.maxTexto) : std::string("NULL")); }
    Registro& b(const std::string& rotulo) { return sep() << rotulo; }
    void saida(const std::string& s) {
        saida_ += saida_.empty() ? " => " : ", ";
        saida_ += s;
    }
    // Journals the line; the code, for the caller to answer.
    int32_t fim(int32_t codigo) {
        std::string linha = l_;
        linha += ") -> ";
        linha += forma_.codigo(codigo);
        linha += saida_;
        forma_.anota(linha);
        return codigo;
    }

private:
    Registro& sep() {
        if (args_++) l_ += ", ";
        return *this;
    }
    Registro& operator<<(const std::string& s) {
        l_ += s;
        return *this;
    }
    Forma forma_;
    std::string l_, saida_;
    int args_ = 0;
};

}  // namespace simulador
