// The record in which a back-end hands one finished operation (sale, PIX or wallet payment,
// cancellation, balance enquiry, top-up, bill payment, simulation, reprint) to the answer
// writer, the sales table and the ConnectyPay report.
//
// An insertion-ordered map: scalar keys hold texts, the four receipt keys hold lists of
// texts, one element per printed line. Lists are held by value, so each receipt key owns
// its own lines: a line that the answer writer adds to one receipt never shows in another,
// even when a producer gave two keys the same lines. A key a producer does not set is
// absent and reads as the empty text.
#pragma once
#include <string>
#include <vector>

#include "src/common/Valor.h"

namespace kel {

using RetornoTransacao = Mapa;

namespace retorno {

// The keys, in the record's order.
inline constexpr const char* NomeRede = "NomeRede";
inline constexpr const char* CNPJ = "CNPJ";
inline constexpr const char* CodigoAutorizacao = "CodigoAutorizacao";
inline constexpr const char* CodigoSAT = "CodigoSAT";
inline constexpr const char* Data = "Data";  // MMDD
inline constexpr const char* Hora = "Hora";  // hhmmss
inline constexpr const char* Bandeira = "Bandeira";
inline constexpr const char* PortadorCartao = "PortadorCartao";
inline constexpr const char* ValidadeCartao = "ValidadeCartao";
inline constexpr const char* NSU = "NSU";
inline constexpr const char* NSUPDV = "NSUPDV";
inline constexpr const char* Parcelas = "Parcelas";
inline constexpr const char* CodigoRede = "CodigoRede";
inline constexpr const char* CodigoBandeira = "CodigoBandeira";
inline constexpr const char* CodigoServico = "CodigoServico";
inline constexpr const char* Controle = "Controle";
inline constexpr const char* NumeroCartao = "NumeroCartao";
inline constexpr const char* BinCartao = "BinCartao";
inline constexpr const char* TipoCartao = "TipoCartao";  // "C", "D" or ""
inline constexpr const char* IdPix = "IdPix";            // only for PIX and wallet payments
inline constexpr const char* CupomCliente = "CupomCliente";
inline constexpr const char* CupomLoja = "CupomLoja";
inline constexpr const char* CupomReduzido = "CupomReduzido";
inline constexpr const char* CupomPromocional = "CupomPromocional";

// Every key above, in that order.
const std::vector<std::string>& chaves();
// True for the four receipt keys.
bool ehCupom(const std::string& chave);

bool tem(const RetornoTransacao& r, const std::string& chave);
// The text of a scalar key; "" when absent or not a text.
std::string texto(const RetornoTransacao& r, const std::string& chave);
void setTexto(RetornoTransacao& r, const std::string& chave, const std::string& valor);

// The lines of a receipt key (a copy); none when absent.
std::vector<std::string> linhas(const RetornoTransacao& r, const std::string& chave);
// Sets a receipt key to its own copy of the lines.
void setLinhas(RetornoTransacao& r, const std::string& chave, const std::vector<std::string>& l);
// A receipt text split at each LF; a line keeps a CR before its LF, a final LF leaves a
// last empty line, and the empty text gives no lines.
std::vector<std::string> linhasDoTexto(const std::string& texto);

}  // namespace retorno
}  // namespace kel
