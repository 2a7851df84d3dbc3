// One day's sales as rows (`LinhaVenda`), read from table `control` latest first, and the
// sales browse seen from the core: the refund, the reprint and the reports ask the operator
// for a sale through it. Plain C++, Windows-1252 text, no Qt: the program installs the Qt
// browse (src/dialogs/OperadorQt.h), tests install a recorded one; without one the operator
// leaves, after a line to standard error.
// Thread: GUI thread only (the tables' work areas and the modal browse live there).
// Failure: a `control` that is not open reads as a day without sales; leaving the browse is
// an answer.
#pragma once
#include <memory>
#include <string>

#include "src/common/Data.h"
#include "src/common/Restaura.h"
#include "src/common/Valor.h"

namespace kel {

namespace dbf {
class Tabela;
}

// Positions (1-based) of a `LinhaVenda`.
namespace venda_linha {
inline constexpr int Hora = 1, Controle = 2, Valor = 3, Bandeira = 4, Nsu = 5, TipoCartao = 6, Rede = 7,
                     Status = 8, NsuHost = 9, IdCompra = 10;
}
using LinhaVenda = Lista;  // ten positions

std::string RETORNADESCRICAOSTATUS(const std::string& cStatus);
std::string RETORNADESCRICAOTIPOCARTAO(const std::string& cTipo);
LinhaVenda LINHAPADRAOVENDAS();
// The row of the table's current record.
LinhaVenda LINHAVENDA(const dbf::Tabela& t);
// Position n of a row as text ("" when missing or not text).
const std::string& textoLinha(const LinhaVenda& l, int n);

// Refills aLinhas (the same list) with the day's rows of `control` (work area "CONTROL"),
// latest first; with lTodas false only the rows with a wallet payment id. A day without
// rows gives the blank row alone.
void VARARIZIZAVIVIVOR_CARREGAVENDASDBF(const Data& dData, Lista& aLinhas, bool lTodas = true);

// The purchase-id line under the grid for a row: hidden when the row has no wallet id.
struct LinhaIdCompra {
    bool visivel = false;
    std::string rotulo;  // "ID da Compra " + network + ":"
    std::string id;
};
LinhaIdCompra idCompraDaLinha(const LinhaVenda& l);

// How the sales browse was closed, with the row current then and the date its rows were
// loaded for (not the date the spinner shows: the operator may move it without reloading).
struct ConsultaVendas {
    int nResultado = 2;  // 1 reprint the row, 2 left, 7 manual reprint
    LinhaVenda linha;
    Data dCarregada;
};

class BrowseVendas {
public:
    virtual ~BrowseVendas() = default;
    // The modal "Consulta de Vendas" over today's sales (all, or wallet sales only; then
    // the manual button is disabled).
    virtual ConsultaVendas consulta(bool lTodas) = 0;
    // The same browse over all sales for a refund: 1 select the row, 7 manual refund, 2
    // left. A browse that draws no buttons of its own serves it as consulta(true).
    virtual ConsultaVendas consultaEstorno() { return consulta(true); }
    // The modal "Consulta de Vendas" of the sales report over the day's sales, from which
    // the operator prints them; closing it is its only answer.
    virtual void consultaRelatorio(const Data& dData) = 0;
};

BrowseVendas& browseVendas();
void instalaBrowseVendas(std::shared_ptr<BrowseVendas> b);  // nullptr: the one without an operator
Restaura trocaBrowseVendas(std::shared_ptr<BrowseVendas> b);

// The sale picked for a reprint or a refund.
struct VendaEscolhida {
    std::string cControle;   // trimmed
    std::string cNsuHost;    // trimmed
    std::string cData;       // DDMMYYYY of the rows shown
    std::string cValor;      // "123.45"
    std::string cRede;
    std::string cIdPagamento;  // wallet payment id, "" for card sales
};
// Runs the browse; false when the operator left. Reprint: the row's data; manual: control,
// host NSU, date and value empty, network and payment id kept as they were.
bool REIMPRESSAO_BROWSESELECAOTRANSACAO(VendaEscolhida& v, bool lTodas = true);
// The sale a refund works on; false when the operator left. Selected: the row's control
// number (trimmed), amount, network and wallet payment id. Manual: all empty and amount 0,
// so that the back-end asks the operator (never a wallet's refund).
bool BROWSEESTORNOTRANSACOES(double& nValor, std::string& cControle, std::string& cRede, std::string& cIdPix);

}  // namespace kel
