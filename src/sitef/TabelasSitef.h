// SiTef's code and name tables: the operator's texts for the library's configuration and
// function results, and the names of the networks and card brands that go into a
// transaction's result (and from there into the POS answer and the sales table). Texts are
// Windows-1252 bytes, as the operator and the POS see them. Plain data: any thread; the
// network table is built on its first lookup.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace kel {

using TabelaSitef = std::vector<std::pair<int, std::string>>;

// The configuration text of a code; "Erro não catalogado, informe ao suporte técnico." for
// a code without a row.
std::string SITEF_DESCRICAOERRODEINICIALIZACAO(int nCodigo);
// The function text of a code; without a row: "Operação negada pelo autorizador." above 0,
// else the uncatalogued text.
std::string SITEF_DESCRICAOERRODEINICIALIZACAOTRANSACAO(int nCodigo);
// The configuration text, or the function text when the configuration table lacks the code
// (what the start-up supervisor shows for a failed start).
std::string PEGAMENSAGEMERROSITEF(int nCodigo);
// The two text tables, built afresh on every call, in their order.
TabelaSitef RETORNAHASHERROSINICIALIZACAO();
TabelaSitef RETORNAHASHERROSINICIALIZACAOTRANSACAO();
// The network name of a code, or "OUTRA/NAO DEFINIDA".
std::string RETORNANOMEADQUIRENTE(int nCodigo);
// The brand name of the first row with the code, padded with blanks to 20 characters; 20 "X"
// for a code without a row.
std::string RETORNANOMEBANDEIRA(int nCodigo);
// The brand rows, in their order.
TabelaSitef ARRAYTABELASDISPONIVEIS();

}  // namespace kel
