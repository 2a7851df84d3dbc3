/*
 * Runs whole SiTef functions: card sales, management functions, cancellations, top-ups and bill
 * payments. The public entries lead to one of two runners, SITEF_INICIATRANSACAO for sales and
 * SITEF_MENUTRANSACOESGERENCIAIS for the rest. Both reset the interactive state, check the PIN
 * pad, start the function, run the continue loop and build the transaction and its receipts from
 * the fields it collected. The pending record is written between the start and the loop, and again
 * with the NSU at the end, so that a later program start can settle what an interrupted run left
 * behind.
 */
#include "src/sitef/OperacoesSitef.h"

#include <charconv>
#include <cmath>

#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/sitef/ConexaoSitef.h"
#include "src/sitef/ContinuaSitef.h"
#include "src/sitef/PendenteSitef.h"
#include "src/sitef/PredefinicoesSitef.h"
#include "src/sitef/SitefApi.h"
#include "src/sitef/TabelasSitef.h"

namespace kel {

namespace {

std::string horaDoRelogio() {
    const DataHora t = relogio::agora();
    return StrZero(t.hora, 2) + ":" + StrZero(t.minuto, 2) + ":" + StrZero(t.segundo, 2);
}

double arredonda2(double v) { return std::round(v * 100.0) / 100.0; }

// A function that never starts never reaches the loop that clears the presets its caller
// set: they go here, or they would answer the prompts of the next function.
bool pinPadPresente() {
    if (SITEF_VALIDAPRESENCAOPINPAD()) return true;
    sitef::limpaPredefinicoes();
    return false;
}

}  // namespace

namespace sitef {
// std::to_chars writes a decimal point whatever the locale, with two decimals: 12.5 gives "12.50".
std::string valorDaVenda(double nValor) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, arredonda2(nValor), std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}
}  // namespace sitef

// Does not advance the number, so management functions reuse the one of the last card sale. A
// stored 0 is replaced by 1, which is written back.
long long TEF_RETORNACONTADORATUAL() {
    const long long n = static_cast<long long>(config::numero("DADOS", "ContadorControleTEF", "0"));
    if (n != 0) return n;
    TEF_SETCONTADORATUAL(1);
    return 1;
}

// Advances and stores the number before it is used, so a sale that is then refused has still used
// up its number.
long long TEF_NOVOCONTADOR() {
    const long long n = static_cast<long long>(config::numero("DADOS", "ContadorControleTEF", "0")) + 1;
    TEF_SETCONTADORATUAL(n);
    return n;
}

void TEF_SETCONTADORATUAL(long long nNumero) {
    config::grava("DADOS", "ContadorControleTEF", std::to_string(nNumero));
    ATUALIZAMD5DOCONFIGURATEF_INI();
}

// Reading the counter may write it: on first use the number 1 is stored.
DadosRecebimentoSitef TEF_RETORNADADOSPARARECEBIMENTO() {
    return {TEF_RETORNACONTADORATUAL(), relogio::agora().data, "GERENCIADOR"};
}

bool INICIATRANSACAOSITEF(int nFuncao, double nValor, long long nCupom, const Data& dData, const std::string& cHora,
                          const std::string& cOperador) {
    const std::string cCupom = std::to_string(nCupom);
    // Only functions 2 and 3 send their amount; the others start with "0", and 310 has a start
    // call of its own that takes no amount.
    const bool venda = nFuncao == 2 || nFuncao == 3;
    const std::string cData = sitef::dataDaBiblioteca(dData);
    const RetornoSitef r =
        nFuncao == 310 ? SITEF_CORRESPONDENTEBANCARIOSITEFINTERATIVO(cCupom, cData, cHora, cOperador, "")
                       : SITEF_INICIAFUNCAOSITEFINTERATIVO(nFuncao, venda ? sitef::valorDaVenda(nValor) : "0", cCupom,
                                                           cData, cHora, cOperador, "");
    // a library that could not be loaded never counts as an accepted start
    if (r && (*r == 0 || *r == 10000)) return true;
    // -1 stands for a call that gave no result, so that this case also gets a text, a box and a
    // log line.
    const int codigo = r ? *r : -1;
    const std::string cTexto = SITEF_DESCRICAOERRODEINICIALIZACAOTRANSACAO(codigo);
    MSGSTOP(cTexto, "SITEF: " + std::to_string(codigo));
    GRAVALINHALOG(paths::junta(paths::programa(), "GP_SITEF.log"), cTexto);
    return false;
}

bool SITEF_INICIATRANSACAO(int nFuncao, double nValor, double& nValorAdicional, long long& nNsu,
                           TransacaoSitef& aTransacao, const std::string& cTitulo, ComprovantesSitef& aComprovantes,
                           double nValorComparacao, long long nCupom, const Data& dData, const std::string& cHora,
                           const std::string& cOperador) {
    // Must come before the start, since the loop relies on this reset. The presets are not part of
    // this state and stay for the loop to use.
    INICIALIZAVARIAVEISSTATICAS();
    if (!pinPadPresente()) return false;
    const double valor = arredonda2(nValor);
    // The same digits-only time goes to the start, the pending record and the receipts: "14:05:09"
    // becomes "140509".
    const std::string hora = APENASNUMEROS(cHora);
    const std::string operador = Trim(cOperador);
    if (!INICIATRANSACAOSITEF(nFuncao, valor, nCupom, dData, hora, operador)) {
        GRAVALOGROTINASITEF("Cancelada Transação SiTef.");
        SITEF_CANCELATRANSACAO();
        return false;
    }
    GRAVALOGROTINASITEF("Iniciada Transação SiTef. Documento: " + std::to_string(nCupom));
    const DadosVendaSitef pendente{nCupom, dData, hora, 0};
    // Written before the loop with NSU 0, because the process may end while the customer is still
    // at the PIN pad; the next start finds the record and undoes the transaction.
    sitef::guardaPendente(pendente);
    CamposSitef campos;
    const bool ok = CONTINUATRANSACAOSITEF(nFuncao, nCupom, dData, hora, campos, valor);
    if (!ok) {
        sitef::descartaPendente(pendente);
        return false;
    }
    // Fills aTransacao and nNsu, which the receipts and the final pending record below need, so it
    // has to come first.
    RECEBEVALORESPARARETORNO(aTransacao, nFuncao, campos, nNsu, valor);
    double v = valor;
    PREPARAARRAYPARAEMISSAODECOMPROVANTE(campos, aComprovantes, cTitulo, aTransacao, v, nValorAdicional,
                                         nValorComparacao, nCupom, dData, hora);
    sitef::guardaPendente({nCupom, dData, hora, nNsu});
    return true;
}

bool SITEF_MENUTRANSACOESGERENCIAIS(int nFuncao, const std::string& cTipo, int nFuncaoCartao, double nValor,
                                    TransacaoSitef& aTransacao, ComprovantesSitef& aComprovantes,
                                    const std::string& cTitulo) {
    INICIALIZAVARIAVEISSTATICAS();
    if (!pinPadPresente()) return false;
    // 0 means no particular function and runs 200.
    if (nFuncao == 0) nFuncao = 200;
    const long long nCupom = TEF_RETORNACONTADORATUAL();
    const Data dData = relogio::agora().data;
    const std::string cOperador = "GERENCIADOR";
    // Hours and minutes only, "14:05", with the colon kept, unlike the time of a sale.
    const std::string cHora = horaDoRelogio().substr(0, 5);
    if (!INICIATRANSACAOSITEF(nFuncao, nValor, nCupom, dData, cHora, cOperador)) {
        SITEF_CANCELATRANSACAO();
        return false;
    }
    // A reprint moves no money, so it leaves no pending record to confirm or undo.
    const bool reimpressao = nFuncao == 112;
    // kept beside the payments of an open multi-payment sale, which must not be lost
    if (!reimpressao) sitef::guardaPendente({nCupom, dData, cHora, 0});
    CamposSitef campos;
    if (!CONTINUATRANSACAOSITEF(nFuncao, nCupom, dData, cHora, campos)) return false;
    long long nNsu = 0;
    RECEBEVALORESPARARETORNO(aTransacao, nFuncaoCartao, campos, nNsu, nValor);
    double v = nValor, adicional = 0;
    // top-up and bill payment: the amount (and the bill's NSU) come from their own fields
    if (cTipo == "R" || cTipo == "B") {
        // These fields hold cents without a decimal point: "1050" becomes 10.50. When the field is
        // absent, the caller's amount stays.
        const char* campoValor = cTipo == "R" ? "591" : "609";
        if (campos.contains(campoValor)) v = Val(Trim(campos.get(campoValor))) / 100.0;
        if (cTipo == "B" && campos.contains("614")) nNsu = static_cast<long long>(Val(Trim(campos.get("614"))));
    }
    PREPARAARRAYPARAEMISSAODECOMPROVANTE(campos, aComprovantes, cTitulo, aTransacao, v, adicional, 0, nCupom, dData,
                                         cHora);
    if (!reimpressao) sitef::guardaPendente({nCupom, dData, cHora, nNsu});
    return true;
}

// For callers that need only the outcome: the transaction data and the receipts are dropped.
bool SITEF_MENUTRANSACOESGERENCIAIS(int nFuncao, const std::string& cTipo) {
    TransacaoSitef t = ARRAYTRANSACAOSITEF();
    ComprovantesSitef c;
    return SITEF_MENUTRANSACOESGERENCIAIS(nFuncao, cTipo, 0, 0, t, c);
}

// An unknown or empty card type gives the general function 200. These are the three functions that
// textoDaResposta treats as cancellations.
int RETORNAFUNCAOAPARTIRDOTIPODOCARTAO(const std::string& cTipoCartao) {
    if (cTipoCartao == "D") return 211;
    if (cTipoCartao == "C") return 210;
    return 200;
}

bool CANCELATRANSACAOSITEF(double nValor, const Data& dData, const std::string& cDocumento,
                           const std::string& cTipoCartao, TransacaoSitef& aTransacao,
                           ComprovantesSitef& aComprovantes) {
    // Day, month, year without separators: 5 March 2024 gives "05032024". An empty date, like a
    // zero amount below, is passed as "".
    const std::string cData = dData.vazia() ? "" : StrZero(dData.dia, 2) + StrZero(dData.mes, 2) + StrZero(dData.ano, 4);
    std::string cValor;
    if (nValor != 0) {
        char buf[64];
        // Without a precision, std::to_chars writes the shortest text that reads back as the same
        // value: 12.5 gives "12.5", not "12.50".
        const auto r = std::to_chars(buf, buf + sizeof buf, nValor);
        cValor.assign(buf, r.ptr);
    }
    SITEF_SETDADOSCANCELAMENTO(cValor, cData, cDocumento);
    const bool ok = SITEF_MENUTRANSACOESGERENCIAIS(RETORNAFUNCAOAPARTIRDOTIPODOCARTAO(cTipoCartao), "V", 0, 0,
                                                   aTransacao, aComprovantes);
    // Blanked after success and failure alike, so that this sale's data cannot answer a later
    // cancellation.
    SITEF_SETDADOSCANCELAMENTO("", "", "");
    return ok;
}

namespace {
// hRetorno is replaced only after success; on failure the caller's value stays as it was.
bool funcaoComValores(int nFuncao, const std::string& cTipo, const std::string& cTitulo, RetornoTransacao& hRetorno) {
    TransacaoSitef t = ARRAYTRANSACAOSITEF();
    ComprovantesSitef c;
    if (!SITEF_MENUTRANSACOESGERENCIAIS(nFuncao, cTipo, 0, 0, t, c, cTitulo)) return false;
    hRetorno = RetornoTransacao{};
    SITEF_PEGADADOSDATRANSACAO(hRetorno, t, "", c);
    return true;
}
}  // namespace

// The "R" makes the amount come from field 591, since 0 is passed as the amount.
bool RECARGASITEF(RetornoTransacao& hRetorno) { return funcaoComValores(300, "R", "RECARGA", hRetorno); }

// "B" takes the amount from field 609 and the NSU from 614; function 310 selects the separate
// start call.
bool PAGAMENTOCONTASITEF(RetornoTransacao& hRetorno) { return funcaoComValores(310, "B", "C.B.", hRetorno); }

namespace sitef {
bool vendaCartao(int nFuncao, double nValor, const std::string& cTipoCartao, RetornoTransacao& hRetorno) {
    TransacaoSitef t = ARRAYTRANSACAOSITEF();
    ComprovantesSitef c;
    double adicional = 0;
    long long nsu = 0;
    // Each sale takes a new number, which identifies it in the start call and in the pending
    // record.
    const long long cupom = TEF_NOVOCONTADOR();
    if (!SITEF_INICIATRANSACAO(nFuncao, nValor, adicional, nsu, t, "TEF", c, nValor, cupom, relogio::agora().data,
                               horaDoRelogio(), "001"))
        return false;
    SITEF_PEGADADOSDATRANSACAO(hRetorno, t, cTipoCartao, c);
    return true;
}
}  // namespace sitef

}  // namespace kel
