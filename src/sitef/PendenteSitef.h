// The SiTef transaction that waits for the POS's confirmation or undo, kept in the
// configuration store ([DADOS] DadosTransacaoSITEF, enciphered) so that it survives the
// process, with its status key, and the confirmation that finishes it on the library.
// Every write of these keys refreshes the store's checksum. GUI thread only.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "src/common/Valor.h"

namespace kel {

// {coupon, date, time text exactly as sent to the library, SiTef NSU}.
struct DadosVendaSitef {
    long long cupom = 0;
    Data data;
    std::string hora;
    long long nsu = 0;
    bool operator==(const DadosVendaSitef&) const = default;
};

// The key holds one record per payment still waiting, joined by ";" (a multi-payment sale
// keeps each of its payments until the POS ends the session); one record is the plain form.

// The first pending record, or none when SiTef is not the configured back-end.
std::optional<DadosVendaSitef> TEF_RETORNAARRAYDADOSVENDA();
// The first pending record whatever the back-end; a missing key reads {0, empty date, "", 0}.
DadosVendaSitef TEF_GETARRAYDADOSVENDATRANSACAO();
// Writes the record, replacing every record kept, as coupon + "|" + dd/mm/yyyy + "|" + time + "|" + NSU; with no
// arguments it clears it ("0|  /  /    |      |0").
void TEF_SETDADOSTRANSACAOSITEF(long long nCupom = 0, const Data& dData = {}, const std::string& cHora = "      ",
                                long long nNsu = 0);
// [DADOS] TEFStatusTransacao: 0 at any time, 1 only from 0, 2 only from 1; nothing is
// written when SiTef is not the configured back-end.
void TEF_SETSTATUSTRANSACAO(int nStatus);
int TEF_GETSTATUSTRANSACAO();
// Confirms (true) or undoes the pending transaction on the library, and every other record
// kept with it, then sets the status to 0 and clears the key whatever the library answered.
// A record with coupon 0 (or none) does nothing.
void SITEF_CONFIRMATRANSACAO(bool lConfirma, const std::optional<DadosVendaSitef>& aDados);

namespace sitef {
// Every record kept, in the order written; cleared records (coupon 0) are left out.
std::vector<DadosVendaSitef> pendentes();
// Keeps the record of a payment: it replaces the record of the same coupon, date and time;
// the records of other payments stay only while a multi-payment session is open.
void guardaPendente(const DadosVendaSitef& d);
// Drops the record of that coupon, date and time (a payment that was not approved).
void descartaPendente(const DadosVendaSitef& d);
}  // namespace sitef

}  // namespace kel
