// Inside the table engine: key expressions, a handle's tags and the state of its index bag,
// shared by Dbf.cpp (rows) and OrdensDbf.cpp (orders and the bag). Not for other callers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/tabelas/ArvoreCdx.h"
#include "src/tabelas/Dbf.h"

namespace kel::dbf {

// Lock bytes of the table file, far past any data: one byte per row below the append lock.
inline constexpr std::uint64_t kTravaInclusao = 0x7FFFFFFEull;
// Held (exclusive, waiting) by a handle while it reads or changes the bag of a shared table.
inline constexpr std::uint64_t kTravaBag = 0x7FFFFFFFull;
// Held shared by every handle that keeps the bag "in use"; free means no such writer lives.
inline constexpr std::uint64_t kTravaVivos = 0x80000000ull;
inline constexpr std::uint32_t kLote = 4096;  // rows read at a time when scanning

// Key expressions: field names, dtos(<date field>) and '+' joins.
struct Termo {
    std::size_t campo;
    bool dtos;
};
struct Expressao {
    std::vector<Termo> termos;
    bool data = false;        // a lone date field: a date key
    std::size_t largura = 0;  // in memory ("YYYYMMDD" for a date)
};
bool compila(const std::string& texto, const Estrutura& campos, Expressao& e, std::string& erro);
// A date as a date field stores it: "YYYYMMDD", or 8 blanks for the empty date.
std::string textoData(const Data& d);

struct Tabela::Tag {
    std::string nome, expressao;
    Expressao expr;
    std::unique_ptr<cdx::Arvore> arvore;  // null until the bag holds the tag as it is

    std::size_t larguraArquivo() const { return expr.data ? 8 : expr.largura; }
    char enchimento() const { return expr.data ? '\0' : ' '; }
    // The key of a record as chave() shows it.
    void calcula(const char* registro, const std::vector<std::size_t>& desl, const Estrutura& campos, char* saida) const;
};

// A handle's bag file and what it knows of it.
struct Tabela::Bag {
    struct TagNoArquivo {
        std::string nome;
        std::uint32_t cabecalho;  // offset of its header
        cdx::CabecalhoTag c;
    };
    int fd = -1;
    cdx::Paginas paginas;
    cdx::Selo selo;            // as this handle last wrote or read it
    bool atual = false;        // the file matched the table when it was opened
    std::vector<TagNoArquivo> noArquivo;
    bool reconstruir = false;  // the file must be written whole from the rows
    bool emUso = false;        // the seal on the disk says "in use", synced
    bool vivo = false;         // we hold kTravaVivos
    std::uint32_t cobertos = 0;  // rows whose keys the tags hold
};

// For the length of one operation on the orders: on a shared table, the bag lock and the
// bag brought up to date with what other writers did.
class Tabela::UsoBag {
public:
    explicit UsoBag(Tabela& t);
    ~UsoBag();
    UsoBag(const UsoBag&) = delete;
    UsoBag& operator=(const UsoBag&) = delete;
    bool ativo() const { return ativo_; }  // the handle has tags

private:
    Tabela& t_;
    bool ativo_ = false, travado_ = false;
};

}  // namespace kel::dbf
