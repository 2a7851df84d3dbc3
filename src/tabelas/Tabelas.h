// The table layer: the registry of table definitions and the start-up routine that creates,
// opens, migrates and indexes every registered table. Tables live in the current folder
// under plain relative names; each stays open in its work area (dbf::areas()) under its
// upper-case name as alias ("CONTROL").
#pragma once
#include <string>
#include <vector>

#include "src/common/Valor.h"
#include "src/tabelas/Dbf.h"

namespace kel {

using EstruturaTabela = dbf::Estrutura;          // the field list
using IndicesTabela = std::vector<std::string>;  // the key expressions, tag n = name + n

struct DefinicaoTabela {
    EstruturaTabela campos;
    IndicesTabela chaves;
    bool operator==(const DefinicaoTabela&) const = default;
};
using EstruturaTabelas = OrderedMap<DefinicaoTabela>;  // table name (lower case) -> definition

void INICIAHASHESTRUTURATABELAS(const EstruturaTabelas& registro);
const EstruturaTabelas& RETORNAHASHESTRUTURATABELAS();
EstruturaTabela RETORNAESTRUTURATABELA(const std::string& tabela);
IndicesTabela RETORNAINDICES(const std::string& tabela);
std::string NOMETABELA(const std::string& tabela);  // tabela + ".dbf"

bool CRIATABELASIMPLIFICADO(const std::string& tabela);
bool ABRETABELA_SIMPLIFICADO(const std::string& arquivo, const std::string& alias, bool exclusivo);
bool CRIAOUABRETABELA_SIMPLIFICADO(const std::string& tabela, bool exclusivo);
bool TABELADESATUALIZADA(const std::string& tabela);
bool ATUALIZATABELA(const std::string& tabela);
void INDEXATABELA(const std::string& tabela);
bool ABRETABELASINICIALIZACAOSISTEMA(bool exclusivo);

}  // namespace kel
