// The record of one SiTef function that ended well and its receipt entries, filled from the
// fields the continue loop kept (src/sitef/ContinuaSitef.h), and their mapping into the shared
// finished-transaction record (src/pdv/RetornoTransacao.h).
//
// The card number a customer typed (field 512) never enters the record: the record keeps its
// masked form (first six digits, six asterisks, last four) and its copy of the fields lacks
// 512, so the answer to the POS, the sales table and the trace see no full card number.
//
// Thread: GUI thread, like the loop that fills them. Failure: none; absent fields keep the
// record's creation values.
#pragma once
#include <string>
#include <vector>

#include "src/common/Valor.h"
#include "src/pdv/RetornoTransacao.h"
#include "src/sitef/ContinuaSitef.h"

namespace kel {

struct TransacaoSitef {
    long long x = 0, y = 0;           // carried for the caller
    double valor = 0;                 // the amount the function was started with
    long long bin = 0;                // field 136
    std::string debitoCredito = "C";  // "D" for a debit sale (function 2), else "C"
    CamposSitef campos;               // the function's fields, without the typed card number
    long long parcelas = 0;           // field 505
    long long controle = 0;           // the host NSU again
    long long nsuSitef = 0;           // field 133
    long long nsuHost = 0;            // field 134
    double desconto = 0;              // field 4029 / 100, two decimals
    std::string cnpj;                 // field 950, trimmed
    long long codigoBandeira = 0;     // field 951
    std::string autorizacao;          // field 952, trimmed
    long long codigoRede = 0;         // field 131
    std::string cartaoDigitado;       // field 512 masked; empty when absent
};

// One receipt entry of a function.
struct ComprovanteSitef {
    std::vector<std::string> linhasCliente, linhasLoja;  // from fields 121 and 122
    std::string titulo;      // "TEF" for sales, "RECARGA", "C.B.", or empty
    long long nsuSitef = 0;
    double valor = 0;        // the function's amount plus field 130
    double diferenca = 0;    // the amount less the caller's comparison amount
    std::string textoBruto;  // fields 121 then 122 as stored
    long long cupom = 0;
    Data data;
    std::string hora;
};
using ComprovantesSitef = std::vector<ComprovanteSitef>;

TransacaoSitef ARRAYTRANSACAOSITEF(double nValor = 0, long long nX = 0, long long nY = 0);

// The fill after the loop ended well; `nNsu` takes field 133 (0 when absent).
void RECEBEVALORESPARARETORNO(TransacaoSitef& aTransacao, int nFuncaoCartao, const CamposSitef& hCampos,
                              long long& nNsu, double nValor);
// Appends the function's receipt entry; `nValor` comes back increased by field 130, which
// also goes to `nValorAdicional`.
void PREPARAARRAYPARAEMISSAODECOMPROVANTE(const CamposSitef& hCampos, ComprovantesSitef& aComprovantes,
                                          const std::string& cTitulo, const TransacaoSitef& aTransacao,
                                          double& nValor, double& nValorAdicional, double nValorComparacao = 0,
                                          long long nCupom = 0, const Data& dData = {}, const std::string& cHora = "");
void TEF_ADICIONAREGISTROTRANSACOES(ComprovantesSitef& aComprovantes, std::vector<std::string> aCliente,
                                    std::vector<std::string> aLoja, const std::string& cTitulo = "",
                                    long long nNsu = 0, double nValor = 0, double nDiferenca = 0,
                                    const std::string& cTexto = "", long long nCupom = 0, const Data& dData = {},
                                    const std::string& cHora = "");
// The printable lines of a receipt text: "\" and CR LF become line breaks, 0xA5 "A", 0xA7
// "C", ESC dropped; two empty lines first; a line with any byte outside 0x20-0x7E is blanked.
std::vector<std::string> TRANSFORMABUFFETEMARRAY(const std::string& cTexto);

// The mapping into the finished-transaction record, with the card type "C", "D" or "".
void SITEF_PEGADADOSDATRANSACAO(RetornoTransacao& hRetorno, const TransacaoSitef& aTransacao,
                                const std::string& cTipoCartao, const ComprovantesSitef& aComprovantes);

namespace sitef {
// A typed card number as the record keeps it: first six digits, "******", last four; a
// number of ten digits or fewer keeps only its last four behind the asterisks.
std::string mascaraCartao(const std::string& cNumero);
}  // namespace sitef

}  // namespace kel
