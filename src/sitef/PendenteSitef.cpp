/*
 * Stores the payments still waiting for an outcome as text in one configuration key and finishes
 * them on the library. Readers split the key into records, and guardaPendente and descartaPendente
 * rebuild the whole list and write it back, so a change is always a read, a filter and a full
 * rewrite. SITEF_CONFIRMATRANSACAO ends the record it is given, then the others still kept, and
 * clears the key last. The coupon, date and time identify a payment throughout.
 */
#include "src/sitef/PendenteSitef.h"

#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Parametros.h"
#include "src/common/Util.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/sitef/ConexaoSitef.h"
#include "src/sitef/SitefApi.h"

namespace kel {

namespace {

void gravaDados(const std::string& chave, const std::string& valor) {
    config::grava("DADOS", chave, valor);
    ATUALIZAMD5DOCONFIGURATEF_INI();
}

// Empty pieces are kept, so a field's position never shifts: "5||x" gives "5", "" and "x". Even an
// empty text gives one piece.
std::vector<std::string> partes(const std::string& s) {
    std::vector<std::string> r;
    std::size_t a = 0;
    for (;;) {
        const std::size_t b = s.find('|', a);
        r.push_back(s.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) return r;
        a = b + 1;
    }
}

// "dd/mm/yyyy"; the empty date keeps its form with blanks.
std::string dataDoRegistro(const Data& d) { return d.vazia() ? "  /  /    " : DDMMAAAA(d); }

// Only the length and the two slashes are checked; a text of another shape gives the empty date.
Data dataDe(const std::string& t) {
    if (t.size() != 10 || t[2] != '/' || t[5] != '/') return {};
    return Data{static_cast<int>(Val(t.substr(6, 4))), static_cast<int>(Val(t.substr(3, 2))),
                static_cast<int>(Val(t.substr(0, 2)))};
}

std::string textoDoRegistro(const DadosVendaSitef& d) {
    return std::to_string(d.cupom) + "|" + dataDoRegistro(d.data) + "|" + d.hora + "|" + std::to_string(d.nsu);
}

DadosVendaSitef registroDe(const std::string& t) {
    auto p = partes(t);
    // A short or damaged record gets empty fields up to four, which keeps the indexing below
    // within bounds; extra fields are dropped.
    p.resize(4);
    return DadosVendaSitef{static_cast<long long>(Val(p[0])), dataDe(p[1]), p[2], static_cast<long long>(Val(p[3]))};
}

// The result always has at least one record, since even an empty text is parsed into one.
// TEF_GETARRAYDADOSVENDATRANSACAO relies on this when it takes front().
std::vector<DadosVendaSitef> registros() {
    std::vector<DadosVendaSitef> r;
    const std::string t = config::ler("DADOS", "DadosTransacaoSITEF", "|||");
    std::size_t a = 0;
    for (;;) {
        const std::size_t b = t.find(';', a);
        r.push_back(registroDe(t.substr(a, b == std::string::npos ? std::string::npos : b - a)));
        if (b == std::string::npos) return r;
        a = b + 1;
    }
}

void gravaRegistros(const std::vector<DadosVendaSitef>& v) {
    // An empty list is stored as the cleared record with coupon 0, which pendentes() filters out
    // again.
    if (v.empty()) {
        TEF_SETDADOSTRANSACAOSITEF();
        return;
    }
    std::string t;
    for (const auto& d : v) {
        if (!t.empty()) t += ';';
        t += textoDoRegistro(d);
    }
    gravaDados("DadosTransacaoSITEF", t);
}

// The NSU is left out on purpose of the comparison: a record saved again with another NSU then
// replaces the earlier one instead of standing beside it.
bool mesmoPagamento(const DadosVendaSitef& a, const DadosVendaSitef& b) {
    return a.cupom == b.cupom && a.data == b.data && a.hora == b.hora;
}

void finaliza(bool lConfirma, const DadosVendaSitef& d) {
    GRAVALOGROTINASITEF(std::string("Finalizando transação SITEF com status: ") +
                        (lConfirma ? "1 - CONFIRMADO" : "0 - CANCELADO"));
    SITEF_FINALIZATRANSACAOSITEFINTERATIVO(lConfirma ? 1 : 0, std::to_string(d.cupom), sitef::dataDaBiblioteca(d.data),
                                           d.hora);
}

}  // namespace

std::optional<DadosVendaSitef> TEF_RETORNAARRAYDADOSVENDA() {
    if (!ISPARAMETRIZADOTEF_SITEF()) return std::nullopt;
    return TEF_GETARRAYDADOSVENDATRANSACAO();
}

DadosVendaSitef TEF_GETARRAYDADOSVENDATRANSACAO() {
    const auto p = sitef::pendentes();
    // With nothing waiting, this falls back to the first stored record, which has coupon 0, so
    // callers must test the coupon.
    return p.empty() ? registros().front() : p.front();
}

void TEF_SETDADOSTRANSACAOSITEF(long long nCupom, const Data& dData, const std::string& cHora, long long nNsu) {
    gravaDados("DadosTransacaoSITEF",
               std::to_string(nCupom) + "|" + dataDoRegistro(dData) + "|" + cHora + "|" + std::to_string(nNsu));
}

void TEF_SETSTATUSTRANSACAO(int nStatus) {
    if (!ISPARAMETRIZADOTEF_SITEF()) return;
    const int atual = TEF_GETSTATUSTRANSACAO();
    // A refused step is dropped silently: from 0, asking for 2 leaves 0, and asking for 1 while at
    // 1 writes nothing.
    const bool permitido = nStatus == 0 || (nStatus == 1 && atual == 0) || (nStatus == 2 && atual == 1);
    if (permitido) gravaDados("TEFStatusTransacao", std::to_string(nStatus));
}

int TEF_GETSTATUSTRANSACAO() { return static_cast<int>(config::numero("DADOS", "TEFStatusTransacao", "0")); }

void SITEF_CONFIRMATRANSACAO(bool lConfirma, const std::optional<DadosVendaSitef>& aDados) {
    // Leaving here also keeps the stored status and records untouched.
    if (!aDados || aDados->cupom == 0) return;
    finaliza(lConfirma, *aDados);
    // the other payments of a multi-payment sale end with it
    for (const auto& d : sitef::pendentes())
        if (!mesmoPagamento(d, *aDados)) finaliza(lConfirma, d);
    TEF_SETSTATUSTRANSACAO(0);
    // The key is cleared only after every finish call, so a process that stops midway still has
    // the records on its next start.
    TEF_SETDADOSTRANSACAOSITEF();
}

namespace sitef {

std::vector<DadosVendaSitef> pendentes() {
    std::vector<DadosVendaSitef> r;
    for (const auto& d : registros())
        if (d.cupom != 0) r.push_back(d);
    return r;
}

void guardaPendente(const DadosVendaSitef& d) {
    std::vector<DadosVendaSitef> v;
    const auto& sessao = ganchosPdv().sessaoMultiTefEmAndamento;
    // Without an open session, or with the hook unset, the list starts empty and the new record is
    // the only one written. In a session, coupon 11 is added after a waiting coupon 10.
    if (sessao && sessao())
        for (const auto& e : pendentes())
            if (!mesmoPagamento(e, d)) v.push_back(e);
    v.push_back(d);
    gravaRegistros(v);
}

// This filters whether or not a session is open, so the other payments of a sale survive one
// refused card.
void descartaPendente(const DadosVendaSitef& d) {
    std::vector<DadosVendaSitef> v;
    for (const auto& e : pendentes())
        if (!mesmoPagamento(e, d)) v.push_back(e);
    gravaRegistros(v);
}

}  // namespace sitef

}  // namespace kel
