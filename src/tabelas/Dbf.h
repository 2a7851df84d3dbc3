// The table engine: FoxPro-compatible DBF files with compound CDX index bags.
// Text in the tables is Windows-1252 bytes. Rows marked deleted are hidden from every
// move (top, bottom, skip, seek); only a goto by record number reaches them.
//
// Durability: the header's record count is the commit point of an append. New rows are
// written and synced before the count that covers them, so a crash loses at most rows not
// yet counted, never an earlier one; bytes beyond the counted rows are ignored. A shared
// table counts each new row as soon as it is written; an exclusive one (a migration, a
// rebuild) counts them at confirma() or fecha().
//
// Orders live in the index bag and are changed in place: a row written (confirma(),
// destrava(), any move) changes only the tag entries whose key changed, on the pages of
// their path (ArvoreCdx.h). Opening adopts the bag when its seal says it matches the
// table (clean, with the same row count, size and change time, or kept by a writer still
// alive); any other bag is rebuilt whole from the rows, never trusted. While a handle
// changes the bag the seal says "in use", so a crash at any point makes the next opener
// rebuild it. A bag that cannot be written keeps its changes in memory, retried at every
// later write, and the orders stay right for this handle.
//
// Sharing with other processes: a shared open holds a shared flock on the table file, an
// exclusive open an exclusive one; row locks, the append lock and the bag lock are byte-range
// locks of the open file (OFD locks), so two handles conflict even inside one process.
//
// Thread contract: a handle is used by one thread at a time (the program's GUI thread);
// other handles, in this process or others, coordinate through the locks above. Failure
// contract: cria, abre, criaTag and gravaIndices return a Resultado; a write or read the disk
// refuses during a move or a commit throws Erro; so does a field that does not exist.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/common/Valor.h"
#include "src/tabelas/Resultado.h"

namespace kel::dbf {

// A fault that ends the operation: a write the disk refused, a field that does not exist.
class Erro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Campo {
    std::string nome;  // up to 10 characters; stored in upper case
    char tipo = 'C';   // C, N, D, L; other types of foreign tables are read as raw text
    int largura = 0;
    int decimais = 0;
    bool operator==(const Campo&) const = default;
};
using Estrutura = std::vector<Campo>;

// An exact decimal number: unidades / 10^casas.
struct Decimal {
    long long unidades = 0;
    int casas = 0;
    double paraDouble() const;
    bool operator==(const Decimal&) const = default;
};

// Field codec, shared with the migration.
// The text of a number right-aligned in `largura` with `decimais` decimals; asterisks
// (and *coube = false) when it does not fit.
std::string formataNumero(const Decimal& v, int largura, int decimais, bool* coube = nullptr);
// Reads a stored number, rounded half away from zero to `decimais`; blanks read as 0.
// False (and 0) for text that is not a number.
bool leNumero(const std::string& bruto, int decimais, Decimal& v);
// A stored value of field `de` as the stored value of field `para` (cut, re-scaled or
// converted through its text; blank when it cannot be converted).
std::string converteCampo(const Campo& de, const std::string& bruto, const Campo& para);

class Tabela;

// A table opened, or the failure that kept it closed.
struct Aberta {
    std::unique_ptr<Tabela> tabela;
    Resultado resultado;
    explicit operator bool() const { return tabela != nullptr; }
    Tabela* operator->() const { return tabela.get(); }
    Tabela& operator*() const { return *tabela; }
};

class Tabela {
public:
    // Creates the table file (through a temporary name and a rename): Invalido for a bad
    // structure, Erro for a failed write.
    static Resultado cria(const std::string& arquivo, const Estrutura& campos);
    // Opens the table shared or exclusive: NaoEncontrado, EmUso, Danificado or Erro.
    static Aberta abre(const std::string& arquivo, bool exclusivo);

    ~Tabela();
    Tabela(const Tabela&) = delete;
    Tabela& operator=(const Tabela&) = delete;

    // Writes the pending row, syncs the file and writes the index bag's pending pages.
    // Throws Erro when the disk refuses a write of the table (a bag that cannot be written
    // is kept as gravaIndices() says).
    void confirma();
    // Writes what is pending, releases every lock and closes the file; the bag is sealed
    // clean when no other writer keeps it.
    void fecha();

    const std::string& arquivo() const { return arquivo_; }
    bool exclusiva() const { return exclusiva_; }
    const Estrutura& estrutura() const { return campos_; }
    std::size_t nCampos() const { return campos_.size(); }
    // Position of a field (names compare without regard to case), or -1.
    int indice(const std::string& nome) const;

    // Rows and moves.
    std::uint32_t ultimoRegistro() const { return total_; }  // rows in the file, deleted included
    std::uint32_t recno() const { return recno_; }           // ultimoRegistro() + 1 past the end
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool achou() const { return achou_; }
    bool excluido() const;
    void vaiTopo();
    void vaiFim();
    void pula(long n = 1);
    void vaiPara(std::uint32_t registro);

    // Orders. Order 0 is the natural (record) order; tags count from 1 in creation order.
    // Makes a tag over every row from a key expression of plain fields, dtos(<date>) and
    // '+' joins, in the bag file `bag` (a handle uses one bag; naming another drops the
    // tags of the first). The tag becomes the current order. A bag that matches the table
    // and holds the tag with this expression is adopted as it is; otherwise the bag is
    // rebuilt with the handle's tags, by gravaIndices() or the first use of an order.
    // Invalido for an expression the engine does not understand.
    Resultado criaTag(const std::string& bag, const std::string& tag, const std::string& expressao);
    // Writes what the bag still lacks: the whole bag when it must be rebuilt, else the
    // pages changed since the last write. Erro with the detail when the disk refuses it.
    Resultado gravaIndices();
    std::vector<std::string> tags() const;
    int ordem() const { return ordem_; }
    bool setOrdem(int n);                    // false (order unchanged) when there is no such tag
    bool setOrdem(const std::string& tag);  // by name, without regard to case
    // The current row's key in the current order ("" in natural order).
    std::string chave() const;
    // Seek in the current order. The key matches every row whose key begins with it (in a
    // date tag the key is a whole date, "YYYYMMDD"). Found: on the first (or with `ultimo`,
    // the last) such row. Not found: past the end, or with `suave` on the first row whose
    // key is greater. Natural order: nothing found.
    bool busca(const std::string& chave, bool suave = false, bool ultimo = false);
    bool busca(const Data& data, bool suave = false, bool ultimo = false);

    struct Posicao {
        int ordem = 0;
        std::uint32_t recno = 0;
    };
    Posicao posicao() const { return {ordem_, recno_}; }
    void restaura(const Posicao& p);

    // Fields of the current row; past the end every field reads blank. An unknown name or
    // position throws Erro.
    std::string texto(std::size_t i) const;  // as stored (character fields padded)
    std::string texto(const std::string& nome) const { return texto(pos(nome)); }
    Decimal decimal(std::size_t i) const;
    Decimal decimal(const std::string& nome) const { return decimal(pos(nome)); }
    double numero(std::size_t i) const { return decimal(i).paraDouble(); }
    double numero(const std::string& nome) const { return numero(pos(nome)); }
    long long inteiro(std::size_t i) const;  // the integer part
    long long inteiro(const std::string& nome) const { return inteiro(pos(nome)); }
    Data data(std::size_t i) const;  // empty date when blank or invalid
    Data data(const std::string& nome) const { return data(pos(nome)); }
    bool logico(std::size_t i) const;
    bool logico(const std::string& nome) const { return logico(pos(nome)); }
    Valor valor(std::size_t i) const;  // text, number (with the field's decimals), date or logical
    Valor valor(const std::string& nome) const { return valor(pos(nome)); }

    // Writes into the current row. A shared table needs the row locked (adiciona() locks the
    // new row). False when nothing could be written (no row, row not locked) or, for numbers,
    // when the value did not fit and asterisks were stored. chave() follows at once; the row
    // moves within its tags when it is written (any move, destrava(), confirma()).
    bool poeTexto(std::size_t i, const std::string& v);  // cut or padded to the width
    bool poeTexto(const std::string& nome, const std::string& v) { return poeTexto(pos(nome), v); }
    bool poeDecimal(std::size_t i, const Decimal& v);
    bool poeDecimal(const std::string& nome, const Decimal& v) { return poeDecimal(pos(nome), v); }
    bool poeNumero(std::size_t i, double v);  // rounded half away from zero to the decimals
    bool poeNumero(const std::string& nome, double v) { return poeNumero(pos(nome), v); }
    bool poeInteiro(std::size_t i, long long v) { return poeDecimal(i, Decimal{v, 0}); }
    bool poeInteiro(const std::string& nome, long long v) { return poeInteiro(pos(nome), v); }
    bool poeData(std::size_t i, const Data& v);
    bool poeData(const std::string& nome, const Data& v) { return poeData(pos(nome), v); }
    bool poeLogico(std::size_t i, bool v);
    bool poeLogico(const std::string& nome, bool v) { return poeLogico(pos(nome), v); }
    bool poeValor(std::size_t i, const Valor& v);
    bool poeValor(const std::string& nome, const Valor& v) { return poeValor(pos(nome), v); }
    // The first n fields of the other table's current row, by position, converted to this
    // table's fields.
    bool copiaDe(const Tabela& origem, std::size_t n);
    // Marks the current row deleted (it then disappears from every move).
    bool exclui();

    // Appends a blank row, locked, and makes it current. A shared table takes the append
    // lock until the row is written; false when another holder has it.
    bool adiciona();
    // Row locks (always granted on an exclusive table). Locking keeps the other locks.
    bool trava();
    bool trava(std::uint32_t registro);
    bool travado(std::uint32_t registro) const;
    void destrava();  // writes the pending row and releases every lock
    void destrava(std::uint32_t registro);

private:
    struct Tag;
    struct Bag;
    class UsoBag;
    struct Indices;  // the work on the orders and the bag (OrdensDbf.cpp)
    Tabela();
    std::size_t pos(const std::string& nome) const;
    void carrega(std::uint32_t r);
    bool carregaVisivel(std::uint32_t r);  // loads the row; false when it is hidden
    void posicionaFim();
    void escreve();  // the pending row to disk, and its keys to the tags
    void atualizaContagem();
    bool podeGravar() const;
    void gravaCampo(std::size_t i, const std::string& bruto);
    void integraNovos();
    bool travaByte(std::uint64_t offset, bool travar, bool esperar = false, bool exclusiva = true);
    void soltaTravaInclusao();
    void leituraDireta(std::uint32_t r, char* destino) const;
    std::uint32_t contagemNoDisco() const;
    // In the current order; the row found (a record number, or 0) is left loaded.
    std::uint32_t primeiro();
    std::uint32_t ultimo();
    std::uint32_t seguinte(std::uint32_t r);
    std::uint32_t anterior(std::uint32_t r);
    void mudaChaves(bool novo, bool grava);
    void fechaBag();
    Resultado garanteBag();
    Resultado gravaPaginas();

    std::string arquivo_;
    int fd_ = -1;
    bool exclusiva_ = false;
    std::uint8_t versao_ = 0x03;
    Estrutura campos_;
    std::vector<std::size_t> deslocamento_;  // of each field in the record
    std::uint32_t cabecalho_ = 0, tamRegistro_ = 0;
    std::uint32_t total_ = 0;    // rows known, the pending new one included
    std::uint32_t noDisco_ = 0;  // rows counted in the file's header
    std::uint32_t gravados_ = 0; // rows written to the file (beyond the count until committed)
    std::vector<char> buf_;
    std::vector<char> original_;  // the current row as its tag entries have it
    std::uint32_t recno_ = 1;
    bool eof_ = true, bof_ = true, achou_ = false;
    bool sujo_ = false, novo_ = false, travaInclusao_ = false;
    std::set<std::uint32_t> travas_;

    std::vector<std::unique_ptr<Tag>> tags_;
    int ordem_ = 0;
    // The tag entry by which the current row was reached: a walk goes on from that entry,
    // so that it ends even over a bag that names a row twice.
    struct Cursor {
        int ordem = 0;
        std::uint32_t recno = 0;
        std::string chave;
    } cursor_;
    std::string bag_;
    std::unique_ptr<Bag> b_;
};

// Work areas: the open tables by alias (compared without regard to case).
class Areas {
public:
    // Keeps the table under the alias; a table already open under it is closed first.
    Tabela& abre(const std::string& alias, std::unique_ptr<Tabela> t);
    Tabela* area(const std::string& alias);
    void fecha(const std::string& alias);
    void fechaTodas();
    std::vector<std::string> aliases() const;

private:
    std::vector<std::pair<std::string, std::unique_ptr<Tabela>>> areas_;
};
Areas& areas();

}  // namespace kel::dbf
