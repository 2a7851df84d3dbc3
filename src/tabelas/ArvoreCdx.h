// The tags of one bag file worked on in place. Pages are read when first needed and kept
// decoded; a change is made in memory and grava() writes back only the pages it touched: an
// insert changes the leaf on the key's path and the nodes above it, splitting them as
// needed, with new pages at the end of the file; a leaf left empty leaves the tree.
// Entries are ordered by key bytes, then by record number, and are unique.
//
// Thread contract: one table handle's, on its thread. Failure contract: a page that cannot
// be read, or is not a node of its tag, throws Danificada (the bag is then rebuilt); write
// failures are reported by grava().
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "src/tabelas/Cdx.h"

namespace kel::dbf::cdx {

class Danificada : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Paginas {
public:
    // The bag file (not owned) and its size; forgets every page.
    void abre(int fd, std::uint64_t tamanho);
    // Forgets every page and pending change (another writer changed the file).
    void esquece();
    No& no(std::uint32_t pagina, std::size_t largura, char enchimento);
    // A new page at the end of the file holding `no`.
    std::uint32_t novo(No no);
    void troca(std::uint32_t pagina, No no);
    void suja(std::uint32_t pagina);
    void poeRaiz(std::uint32_t cabecalho, std::uint32_t raiz);
    bool pendente() const { return !sujas_.empty() || !raizes_.empty(); }
    std::size_t sujas() const { return sujas_.size(); }
    // Writes the changed pages (neighbours in one write) and root pointers.
    Resultado grava();
    // Between operations: forgets unchanged leaves when more than `maximo` pages are kept.
    void limita(std::size_t maximo);
    std::uint64_t tamanho() const { return tamanho_; }

private:
    int fd_ = -1;
    std::uint64_t tamanho_ = 0;
    struct Entrada {
        std::unique_ptr<No> no;
        bool suja = false;
    };
    std::unordered_map<std::uint32_t, Entrada> nos_;
    std::vector<std::uint32_t> sujas_;  // each changed page once
    std::map<std::uint32_t, std::uint32_t> raizes_;  // tag header -> root
};

class Arvore {
public:
    Arvore(Paginas& paginas, std::uint32_t cabecalho, std::uint32_t raiz, std::size_t largura, char enchimento)
        : p_(paginas), cabecalho_(cabecalho), raiz_(raiz), largura_(largura), enchimento_(enchimento) {}

    // An entry: a leaf and the place in it; not valid past either end.
    struct Posicao {
        std::uint32_t folha = kNenhum;
        std::size_t i = 0;
        bool valida() const { return folha != kNenhum; }
    };
    Posicao primeiro();
    Posicao ultimo();
    Posicao seguinte(Posicao p);
    Posicao anterior(Posicao p);
    // The first entry whose key, cut to n bytes, is not below `prefixo` (with `alem`: above it).
    Posicao busca(const char* prefixo, std::size_t n, bool alem);
    // The first entry at or after (chave, registro).
    Posicao localiza(const char* chave, std::uint32_t registro);
    const char* chave(Posicao p);
    std::uint32_t registro(Posicao p);

    void insere(const char* chave, std::uint32_t registro);  // nothing when present
    void remove(const char* chave, std::uint32_t registro);  // nothing when absent

    std::size_t largura() const { return largura_; }
    std::uint32_t raiz() const { return raiz_; }

private:
    struct Passo {
        std::uint32_t pagina;
        std::size_t i;  // the child taken, in interior nodes; the entry, in the leaf
    };
    No& no(std::uint32_t pagina) { return p_.no(pagina, largura_, enchimento_); }
    template <class Antes>
    std::vector<Passo> desce(Antes antes);
    Posicao acerta(std::uint32_t folha, std::size_t i);
    std::uint32_t vizinha(std::uint32_t folha, bool direita);
    void ajustaAcima(const std::vector<Passo>& caminho, std::size_t nivel);
    void divide(const std::vector<Passo>& caminho, std::size_t nivel, bool noFim);
    void tiraFilho(const std::vector<Passo>& caminho, std::size_t nivel);

    Paginas& p_;
    std::uint32_t cabecalho_, raiz_;
    std::size_t largura_;
    char enchimento_;
};

}  // namespace kel::dbf::cdx
