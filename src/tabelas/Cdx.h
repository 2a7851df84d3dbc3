// The FoxPro compound index bag (.cdx) as bytes: 512-byte pages, a tag directory that is
// itself a compact index over the tag names, and per tag a 1024-byte header, compact leaf
// nodes (bit-packed record number, duplicate and trailing counts, keys from the node's end)
// and interior nodes (the last key of each child with its record number and page, both
// big-endian). Here live the node codec, the headers, our seal and the whole-bag builder;
// the tree changed in place is ArvoreCdx.h.
//
// The seal sits in reserved bytes of the directory header, which other readers skip. It
// says whether the bag matches its table: written clean, with the table's row count, size
// and change time, only once every page is on the disk; "in use" while a writer may have
// pages in flight; and its generation is odd while a change is being written.
//
// Pure functions of their arguments but grava(), which writes a file; failures are results.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "src/tabelas/Resultado.h"

namespace kel::dbf::cdx {

inline constexpr std::size_t kPagina = 512;
inline constexpr std::size_t kCabecalho = 1024;  // a tag header, and the directory's
inline constexpr std::uint32_t kNenhum = 0xFFFFFFFFu;
inline constexpr std::size_t kLarguraNome = 10;  // keys of the tag directory

// One node with its keys restored to full width. Leaves keep the size they take encoded up
// to date as entries come and go, so that a change knows at once whether it still fits.
class No {
public:
    No(bool folha, std::size_t largura, char enchimento);

    bool folha() const { return folha_; }
    std::size_t largura() const { return largura_; }
    char enchimento() const { return enchimento_; }
    std::size_t quantos() const { return registros_.size(); }
    const char* chave(std::size_t i) const { return chaves_.data() + i * largura_; }
    std::uint32_t registro(std::size_t i) const { return registros_[i]; }
    std::uint32_t filho(std::size_t i) const { return filhos_[i]; }

    bool raiz = false;
    std::uint32_t esquerda = kNenhum, direita = kNenhum;

    // Leaves: the entry goes in before position i. Interior nodes: with its child.
    void insere(std::size_t i, const char* chave, std::uint32_t registro, std::uint32_t filho = kNenhum);
    void remove(std::size_t i);
    // Interior nodes: the last key under child i changed.
    void trocaChave(std::size_t i, const char* chave, std::uint32_t registro);
    // Entries [de, quantos()) move to a new node of the same kind.
    No parte(std::size_t de);

    std::size_t tamanho() const;  // bytes taken in the page
    bool cabe() const { return tamanho() <= kPagina; }
    // A leaf's size if entry (chave, registro) were appended at the end.
    std::size_t tamanhoCom(const char* chave, std::uint32_t registro) const;

private:
    std::size_t guardado(const char* anterior, const char* chave) const;  // key bytes a leaf stores
    void recalcula();

    bool folha_;
    std::size_t largura_;
    char enchimento_;
    std::vector<char> chaves_;
    std::vector<std::uint32_t> registros_;
    std::vector<std::uint32_t> filhos_;
    std::size_t guardados_ = 0;       // leaves: stored key bytes of all entries
    std::uint32_t maiorRegistro_ = 0;  // leaves: sets the width of an entry
    friend bool decodifica(const char*, std::size_t, char, No&);
    friend void codifica(const No&, char*);
};

// A page as a node of a tag of this key width; false when it is not one.
bool decodifica(const char* pagina, std::size_t largura, char enchimento, No& no);
// The node into a page of kPagina bytes. The node must fit (cabe()).
void codifica(const No& no, char* pagina);

struct CabecalhoTag {
    std::uint32_t raiz = 0;
    std::size_t largura = 0;
    std::uint8_t opcoes = 0;
    std::string expressao;
};
std::string montaCabecalho(const CabecalhoTag& c);  // kCabecalho bytes
// False when the bytes are not a tag header we can work with (ascending, no FOR clause).
bool leCabecalho(const char* bytes, CabecalhoTag& c);

struct Selo {
    char estado = 0;  // kLimpo, kEmUso, kSubstituido
    std::uint32_t geracao = 0;
    std::uint32_t registros = 0;          // rows of the table the tags cover
    std::uint64_t tamanhoTabela = 0;       // clean: the table file's size and change time
    std::int64_t alteracaoTabela = 0;      // (nanoseconds) when the seal was written
    static constexpr char kLimpo = 'L', kEmUso = 'U', kSubstituido = 'S';
};
inline constexpr std::size_t kPosicaoSelo = 16;
inline constexpr std::size_t kTamanhoSelo = 40;
std::string codificaSelo(const Selo& s);  // kTamanhoSelo bytes
// False when the bytes hold no seal of ours (a foreign or older bag) or a torn one.
bool decodificaSelo(const char* bytes, Selo& s);

struct TagBag {
    std::string nome;       // stored in upper case, at most 10 characters
    std::string expressao;  // key expression as given
    std::size_t largura = 0;               // bytes of one key as the file holds it
    char enchimento = ' ';                 // blank for text keys, 0 for date keys
    const char* chaves = nullptr;          // key of record r at chaves + r * largura
    std::vector<std::uint32_t> ordem;      // record numbers in key order
};

// The whole file, with `selo` in the directory header; deterministic for the same input.
// Invalido when the tags do not fit one directory page.
Resultado monta(const std::vector<TagBag>& tags, const Selo& selo, std::string& saida);
// Writes bytes as the whole bag through a temporary file in the same folder renamed over
// the target.
Resultado grava(const std::string& arquivo, const std::string& dados);

// The 8 bytes of a date key: the Julian day number as a big-endian double whose sign bit
// is flipped so that byte order is numeric order (blank date: day 0).
std::string chaveData(const std::string& aaaammdd);

}  // namespace kel::dbf::cdx
