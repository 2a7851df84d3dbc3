// The final answers to the POS: intpos.001 in the response folder, in four kinds
// (approved, cancelled, concluded, data capture), and the receipt-line writer they share.
// Each line is key + " = " + value + CR LF, in Windows-1252 bytes; every answer ends with
// "999-999 = 0". The field order of each kind is what the POS reads.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/RetornoTransacao.h"

namespace kel {

// Approved answer from a finished record. `nTipo` goes to 011-000 (a sale type, or 0 for
// administrative functions), `nOperacao` to 730-000, `nCampo731`/`nCampo732` to
// 731-000/732-000. `nVia`: 0 all receipt copies, 1 store, 2 client, anything else none of
// the via blocks. Completes `hRetorno` (fillers, cut texts, receipt lines); the sales table
// records those completed values.
void RESPONDESUCESSODATRANSACAO(const Requisicao& hRequisicao, RetornoTransacao& hRetorno, int nTipo,
                                int nOperacao, int nCampo731 = 0, int nCampo732 = 0, int nVia = 0);
// Cancelled answer: "77" failed or cancelled, "66" switched off, "88" refused while a
// multi-payment sale is open.
void RESPONDECANCELOUTRANSACAO(const Requisicao& hRequisicao, const std::string& cCodigo = "77");
// Concluded answer whose receipt is `cTexto` (lines separated by LF); 729-000 is "1" when
// `l729`, else "2".
void RESPONDETRANSACAOCONCLUIDA(const Requisicao& hRequisicao, const std::string& cTexto, bool l729);
// Data-capture answer: 007-000 holds the digits of `cDado`.
void ESCREVEARQUIVOCDP(const Requisicao& hRequisicao, const std::string& cDado, const std::string& cCodigo,
                       const std::string& cTexto);

// Appends the receipt lines to `nArquivo`: the count line, `cLinhaExtra` as a line of its
// own when not empty, then `cPrefixo`-NNN = "line" for each line, with CR and LF removed and
// the line cut to 40 columns (cut or padded to exactly 40 when `lLargura40`).
void ESCREVEIMPRESSAOCOMPROVANTE(std::string& nArquivo, const std::vector<std::string>& aLinhas,
                                 const std::string& cCampoQuantidade, const std::string& cPrefixo,
                                 const std::string& cLinhaExtra = "", bool lLargura40 = false);

// Helpers of the approved answer.
// Sets the key to `nVezes` times the character when it is absent or empty.
void TRATACAMPOSEEMBRANCO(RetornoTransacao& hRetorno, const std::string& cChave, char cCaractere, int nVezes);
// Appends the request's line for the key, when the request has it.
void ESCREVERESGISTROSEEXISTIR(std::string& nArquivo, const std::string& cChave, const Requisicao& hRequisicao);
// 010-000 for the ACBr component: "VISA" for Cielo, "REDECARD" for Redecard, else unchanged.
std::string CAMPO010ACBR(const std::string& cRede);
// 999-998: "0" Scope and both ConnectyPay codes, "1" SiTef, "X" anything else.
std::string CODIGOTEF();
// Two-digit brand code of a brand text; "99" when no name of the table occurs in it.
std::string CODIGOBANDEIRA(const std::string& cBandeira);
// The receipt text of a sale type; "" for the types that have none.
std::string PEGASTRINGTIPODAVENDA(int nTipo);
// Copies the client receipt's balance line (and an empty line) to the store and reduced
// receipts that lack one.
void COLOCASALDOEMTODASVIAS(RetornoTransacao& hRetorno);
// Appends an empty line and the promotional coupon to the reduced and client receipts.
void ANEXACUPOMPROMOCIONAL(RetornoTransacao& hRetorno);
// True when a line holds "SALDO" or, failing that, "VALOR DISPONIVEL"; `nPosicao` gets the
// index of the first such line.
bool CUPOMCONTEMSALDO(const std::vector<std::string>& aLinhas);
bool CUPOMCONTEMSALDO(const std::vector<std::string>& aLinhas, std::size_t& nPosicao);
// The instalment count printed on the client (else the store) receipt; "0" when none.
std::string PEGANUMERODEPARCELADOCUPOM(const RetornoTransacao& hRetorno);
bool BANDEIRAVR(double nCodigoBandeira);
// The instalment-debit sale that the POS books as sale type 12.
bool COMPRABARISULPARCELADA(double nRede, double nBandeira, double nServico, double nParcelas);
bool SERVICODEBITOPARCELADO(double nServico);

}  // namespace kel
