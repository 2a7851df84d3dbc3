// Every key of the configuration store: section, the plain form its writers store, the
// width of text and number fields, whether it is enciphered, and the default that the
// configuration screen shows when the key is missing. There is no central default: each
// run-time reader passes its own at the call, and some readers of one key differ on purpose.
#pragma once
#include <string>
#include <vector>

namespace kel::chaves {

enum class Forma { Flag, Texto, Numero, NumeroCurto, ListaCodigos, Plano };

struct Chave {
    const char* secao;
    const char* nome;
    Forma forma;
    int largura;           // text or number width as the screen stores it; -1 when free
    int decimais;          // numbers only
    bool cifrada;
    const char* padraoTela;  // nullptr: the screen passes no default
};

// The whole catalogue, in the order of the file's sections.
const std::vector<Chave>& todas();
// The entry for a section and key (exact names), or nullptr.
const Chave* busca(const std::string& secao, const std::string& nome);

}  // namespace kel::chaves
