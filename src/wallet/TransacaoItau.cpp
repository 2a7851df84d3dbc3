/*
 * Takes a PIX payment through Itaú, and refunds or reprints one, leaving the result in a
 * transaction record. A sale creates the charge, then shows its QR code and queries the bank until
 * it is paid, removed or given up. A charge given up is cancelled at the bank, and a payment found
 * while cancelling still counts as paid. Refund and reprint start from a fresh query of the
 * charge. Each operation obtains a token before its first request, and an untouched record tells
 * the caller that nothing was completed.
 */
#include "src/wallet/TransacaoItau.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "jsonparser/JsonParser.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Hash.h"
#include "src/common/Log.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/TelaCarteira.h"
#include "src/pdv/VendaPdv.h"
#include "src/wallet/ClienteItau.h"
#include "src/wallet/ClienteShipay.h"
#include "src/wallet/EsperaCarteira.h"
#include "src/wallet/QrCodeCarteira.h"
#include "util/Json.h"

namespace kel::itau {

namespace {

using shipay::numeroDe;
using shipay::textoDe;

constexpr std::int64_t kIntervaloConsultaMs = 2000;  // between two queries of the charge
const char* const kConcluida = "CONCLUIDA";
const char* const kExpirada = "REMOVIDA_PELO_PSP";
const char* const kRemovida = "REMOVIDA_PELO_USUARIO_RECEBEDOR";
// Exact texts the bank is sent, blanks included.
const char* const kCorpoCancela = "{ \"status\": \"REMOVIDA_PELO_USUARIO_RECEBEDOR\" }";

// Nenhum keeps the payment loop running. Cancela is not final: the cancelling step turns it into
// Pago when the bank reports the charge as paid.
enum class Desfecho { Nenhum, Pago, Cancela, Expirado };

std::string dois(int n) { return StrZero(n, 2); }

// A text of eleven characters or fewer comes back whole, which also keeps the subtraction from
// wrapping round.
std::string ultimos11(const std::string& s) { return s.size() > 11 ? s.substr(s.size() - 11) : s; }

std::string valorTela(double nValor) { return Trim(Transform(nValor, "@E 999,999.99")); }

// The amount as the charge takes it: a text with two decimals and a point ("12.50").
std::string valorCobranca(double nValor) {
    // Works on whole cents, so no binary fraction reaches the text: 1205 cents give 12 and 5, and
    // the two-digit format makes that "12.05", not "12.5".
    const long long c = centavos(nValor);
    char b[32];
    std::snprintf(b, sizeof b, "%lld.%02lld", c / 100, c % 100);
    return b;
}

const Mapa* mapaDe(const Mapa& m, const char* chave) {
    const Valor* v = m.find(chave);
    return v && v->isMapa() ? &v->mapa() : nullptr;
}

// The first element of "pix" when it is an object.
const Mapa* primeiroPix(const Mapa& m) {
    const Valor* v = m.find("pix");
    // An empty list is ruled out before its first element is touched. Callers read a null as a
    // charge with no payment in it.
    if (!v || !v->isLista() || v->lista().empty() || !v->lista()[0].isMapa()) return nullptr;
    return &v->lista()[0].mapa();
}

// Anything but an object gives an empty text, so comparing it with a status simply fails and
// callers need no separate check.
std::string status(const Valor& v) { return v.isMapa() ? textoDe(v.mapa().find("status")) : ""; }

// The charge's creation ("calendario"."criacao", YYYY-MM-DDThh:mm:ss...) as date and time; the
// clock's reading when the answer has none that reads so.
DataHora criacao(const Mapa& hCobranca) {
    const Mapa* cal = mapaDe(hCobranca, "calendario");
    const std::string c = cal ? textoDe(cal->find("criacao")) : "";
    // From "2024-03-05T14:07:09" the date becomes "20240305" and the time "14:07:09". A text too
    // short for either part leaves that part empty.
    const std::string d = c.size() >= 10 ? APENASNUMEROS(c.substr(0, 10)) : "";
    const std::string h = c.size() >= 19 ? c.substr(11, 8) : "";
    DataHora r;
    // These tests come before the conversions because std::stoi throws on a text without digits.
    // Two colons plus six digits account for all eight characters of the time.
    bool ok = d.size() == 8 && h.size() == 8 && h[2] == ':' && h[5] == ':' &&
              APENASNUMEROS(h).size() == 6;
    if (ok) {
        r.data = Data{std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)), std::stoi(d.substr(6, 2))};
        r.hora = std::stoi(h.substr(0, 2));
        r.minuto = std::stoi(h.substr(3, 2));
        r.segundo = std::stoi(h.substr(6, 2));
        // Well-formed but impossible readings, such as month 13 or hour 24, are dropped here and
        // the clock is used instead.
        ok = dataExiste(r.data) && r.hora < 24 && r.minuto < 60 && r.segundo < 60;
    }
    return ok ? r : relogio::agora();
}

bool perguntaTentarNovamente(const std::string& cErro, const std::string& cTitulo) {
    return MSGYESNO(cErro + "\r\n\r\nDeseja tentar novamente?", cTitulo);
}

// One GET of the charge: the decoded answer, or the error text in `cErro`.
Valor consulta(QVIPHttp& oHttp, const char* cCabecalho, const std::string& cCaminho, std::string& cErro) {
    // The token is read from the shared login state at each call, so a renewal between two queries
    // is picked up. Callers spell the header name differently, which HTTP treats as the same name.
    oHttp.addHeader({cCabecalho, autenticacao().cBearer});
    const bool ok = oHttp.get(cCaminho);
    cErro = erroDaRequisicao(oHttp, ok);
    // An empty `cErro` means only that the request succeeded. The body may still not be an object,
    // so callers test for that themselves.
    return cErro.empty() ? QV_JSON_DECODE(oHttp.getResponse().getData()) : Valor();
}

}  // namespace

// Builds the record aside and moves it in at the end, so `hRetorno` is replaced whole and keeps
// nothing from an earlier use. A charge without a readable amount prints as zero, which is why the
// payment path fills the amount in first.
void MONTAHASHRETORNO(const Mapa& hCobranca, RetornoTransacao& hRetorno, bool lCancelada) {
    const std::string titulo = std::string("TRANSAÇÃO ITAU DIGITAL CASH ") + (lCancelada ? "CANCELADA" : "CONCLUÍDA");
    const std::string txid = textoDe(hCobranca.find("txid"));
    const DataHora d = criacao(hCobranca);
    const Mapa* valor = mapaDe(hCobranca, "valor");
    double original = 0;
    if (valor) numeroDe(valor->find("original"), original);
    // The shop's name is cut to 23 characters: with its 17-character label the line stays within
    // 40. The outer trim removes a blank left at the cut.
    const std::vector<std::string> cupom = {
        "",
        titulo,
        std::string(titulo.size(), '-'),
        "Estabelecimento: " + MaiusculasCp1252(RTrim(Trim(config::texto("CNXSRV", "RazaoSocial")).substr(0, 23))),
        "CNPJ...........: " + Trim(config::texto("CNXSRV", "CNPJ")),
        "Nº controle....: " + ultimos11(txid),
        "Data/hora......: " + DDMMAAAA(d.data) + " - " + dois(d.hora) + ":" + dois(d.minuto) + ":" + dois(d.segundo),
        "Valor..........: " + valorTela(original),
        "",
        "Id da transação no Itaú:",
        txid,
        "",
    };
    // A charge created on 5 March at 14:07:09 gives the date "0305", month first, and the time
    // "140709". Joined they form the NSU "0305140709".
    const std::string data = dois(d.data.mes) + dois(d.data.dia);
    const std::string hora = dois(d.hora) + dois(d.minuto) + dois(d.segundo);
    RetornoTransacao r;
    using namespace retorno;
    setTexto(r, Controle, ultimos11(txid));
    setTexto(r, retorno::Data, data);
    setTexto(r, Hora, hora);
    setTexto(r, IdPix, txid);
    setTexto(r, Bandeira, "PIX");
    setTexto(r, NomeRede, "ITAU");
    setTexto(r, Parcelas, "0");
    setTexto(r, NSU, data + hora);
    // Fields that this record has no value for are set to empty texts rather than left out, so
    // their keys are present.
    for (const char* k : {NSUPDV, NumeroCartao, CodigoAutorizacao, CodigoSAT, retorno::CNPJ, PortadorCartao,
                          ValidadeCartao, CodigoBandeira, CodigoRede, CodigoServico, BinCartao, TipoCartao})
        setTexto(r, k, "");
    for (const char* k : {CupomCliente, CupomLoja, CupomReduzido}) setLinhas(r, k, cupom);
    hRetorno = std::move(r);
}

// Follows an open charge to its end in four stages: the picture, the query loop that picks an
// outcome, the cancelling if needed, and the receipt. `hRetorno` is filled only for a paid charge;
// otherwise it stays as it came, which the caller reads as no payment.
void AGUARDAPAGAMENTODACOMPRA(const Mapa& hCobranca, const std::string& cTxid, double nValor, RetornoTransacao& hRetorno,
                              int nTrace) {
    if (!AUTENTICACAOOK(true)) return;
    std::unique_ptr<QVIPHttp> http = novoHttp(nTrace);
    const std::string caminho = caminhoCobranca(*http, cTxid);
    const std::string arquivo = paths::junta(paths::programa(), "QRCode.png");
    bool figura = false;
    {
        std::string erro;
        const Valor v = consulta(*http, "Authorization", caminho + "/qrcode", erro);
        const std::string base64 = v.isMapa() ? textoDe(v.mapa().find("imagem_base64")) : "";
        // A picture that could not be obtained does not stop the sale: `figura` stays false, the
        // screen opens without a file name and the PIN pad is skipped.
        figura = carteira::gravaQrCode(base64Decodifica(base64), arquivo);
    }

    AberturaTelaCarteira a;
    a.cModelo = "TELAFLUXOITAU";
    a.cLegenda = "Zurivudovud EDO - Transação Itaú Digital Cash";
    // The same eleven characters are printed as the receipt's control number, so screen and paper
    // can be matched.
    a.cCarteira = ultimos11(cTxid);
    a.cValor = valorTela(nValor);
    a.cArquivoQrCode = figura ? arquivo : "";
    std::unique_ptr<TelaCarteira> tela = abreTelaCarteira(a);
    tela->mostraSituacao("AGUARDANDO PAGAMENTO...", corcarteira::Amarelo);
    // Two starting points are kept: `inicio` moves forward after an answer that leaves the charge
    // waiting, while `abertura` stays put and measures the whole wait against the payment limit.
    std::int64_t inicio = relogio::msMonotonico();
    const std::int64_t abertura = inicio;

    // Runs after both starting points are taken, so the time the PIN pad needs to load counts
    // towards the first query interval and the limit.
    const bool noPinPad = figura && carteira::mostraNoPinPad(*tela, arquivo);

    Desfecho desfecho = Desfecho::Nenhum;
    Mapa ultima = hCobranca;
    // Skips one wait, so that an operator who agrees to retry a malformed answer gets the new
    // query at once.
    bool jaConsulta = false;
    auto aguardando = [&] {
        tela->mostraSituacao("AGUARDANDO PAGAMENTO...", corcarteira::Amarelo);
        // The interval restarts when the answer has been handled, not when the query was sent, so
        // a slow request or an open question box does not cause a burst of queries.
        inicio = relogio::msMonotonico();
    };
    while (desfecho == Desfecho::Nenhum) {
        const BotaoCarteira b = jaConsulta ? BotaoCarteira::Nenhum : carteira::esperaAte(*tela, inicio, kIntervaloConsultaMs);
        jaConsulta = false;
        // Checked right after the wait, so closing the screen leads to the cancelling step without
        // another query first.
        if (b == BotaoCarteira::Encerrar || !tela->aberta()) {
            desfecho = Desfecho::Cancela;
            break;
        }
        // past the charge's life the bank can no longer be paid: the wait does not go on
        if (relogio::msMonotonico() - abertura >= detail::kLimitePagamentoMs) {
            GRAVALOG("TRANSAÇÃO ITAU SEM PAGAMENTO", "Id Itau..: " + cTxid);
            desfecho = Desfecho::Cancela;
            break;
        }
        tela->mostraSituacao("CONSULTANDO ITAÚ...", corcarteira::Ciano);
        // The wait can outlast a token, so it is checked before each query. Without one the status
        // cannot be known, and the charge is treated as given up.
        if (!AUTENTICACAOOK(true)) {
            desfecho = Desfecho::Cancela;
            break;
        }
        std::string erro;
        const Valor v = consulta(*http, "Authorization", caminho, erro);
        if (erro.empty()) {
            // A missing "status" is a malformed answer and goes to the operator, whereas a status
            // other than the two tested below keeps the wait going.
            const Valor* s = v.isMapa() ? v.mapa().find("status") : nullptr;
            if (s) {
                const std::string st = textoDe(s);
                if (st == kConcluida) {
                    desfecho = Desfecho::Pago;
                    ultima = v.mapa();
                } else if (st == kExpirada) {
                    // The bank has already removed the charge, so the cancelling step is skipped
                    // and no receipt is made.
                    desfecho = Desfecho::Expirado;
                } else {
                    aguardando();
                }
            } else {
                tela->mostraSituacao("FALHA NA OBTENÇÃO DOS DADOS", corcarteira::Vermelho);
                if (MSGYESNO("Estrutura de dados da compra com formato inválido!\r\nDeseja tentar novamente?",
                             "Falha ao obter status da compra"))
                    jaConsulta = true;
                else
                    desfecho = Desfecho::Cancela;
            }
            continue;
        }
        tela->mostraSituacao("PROBLEMA NA COMUNICAÇÃO!", corcarteira::Vermelho);
        if (perguntaTentarNovamente(erro, "Falha ao obter atualização da situação da compra"))
            aguardando();
        else
            desfecho = Desfecho::Cancela;
    }

    // Done before the cancelling requests, so the customer no longer has the code on the PIN pad
    // while the charge is being withdrawn.
    if (noPinPad) carteira::tiraDoPinPad();

    if (desfecho == Desfecho::Cancela) {
        tela->mostraSituacao("CANCELANDO...", corcarteira::Ciano);
        for (;;) {
            if (!AUTENTICACAOOK(true)) break;  // no token: the charge is left to expire
            http->addHeader({"Authorization", autenticacao().cBearer});
            http->addHeader({"Content-Type", "application/json"});
            const bool ok = http->patch(caminho, kCorpoCancela);
            // A successful HTTP answer is not enough: the charge has to read as removed. Anything
            // else falls through to a fresh query that finds out what became of it.
            if (ok && http->getResponse().isSuccess() && status(QV_JSON_DECODE(http->getResponse().getData())) == kRemovida)
                break;
            // refused: the customer may have paid just now; a paid charge is never dropped
            std::string erro;
            const Valor v = consulta(*http, "Authorization", caminho, erro);
            const std::string st = erro.empty() ? status(v) : "";
            if (st == kConcluida) {
                GRAVALOG("TRANSAÇÃO ITAU PAGA AO CANCELAR", "Id Itau..: " + cTxid);
                // Changing the outcome here makes the block after the loop issue the receipt as
                // for a normal payment. The map can be taken without a check, since a status is
                // only ever read from an object.
                desfecho = Desfecho::Pago;
                ultima = v.mapa();
                break;
            }
            // Removed by either side, the charge can no longer be paid, so the goal is reached
            // even though the cancel request was not confirmed.
            if (st == kExpirada || st == kRemovida) break;
            if (!MSGYESNO("Falha ao cancelar pagamento atual! Tentar novamente?", "Transação Itaú")) break;
        }
        if (desfecho == Desfecho::Cancela) tela->mostraSituacao("PAGAMENTO CANCELADO.", corcarteira::Vermelho);
    }
    if (desfecho == Desfecho::Expirado) tela->mostraSituacao("PEDIDO EXPIRADO.", corcarteira::Vermelho);
    if (desfecho == Desfecho::Pago) {
        tela->mostraSituacao("PAGAMENTO EFETUADO.", corcarteira::Verde);
        // the receipt names the charge and its amount even when the answer left them out
        if (textoDe(ultima.find("txid")).empty()) ultima.set("txid", Valor(cTxid));
        const Mapa* valor = mapaDe(ultima, "valor");
        double original = 0;
        if (!valor || !numeroDe(valor->find("original"), original)) {
            // Replaces the whole "valor" object with the amount of the sale, written as the charge
            // carries it, for example "12.50", so the receipt reads it back like a bank answer.
            Mapa m;
            m.set("original", Valor(valorCobranca(nValor)));
            ultima.set("valor", Valor(m));
        }
        MONTAHASHRETORNO(ultima, hRetorno, false);
    }

    carteira::contagemFinal(*tela);
    http->end();
}

// Creates the charge and waits for its payment. `hRetorno` is written only when the payment
// completed, so a caller's record survives a refusal, a failure or a cancelled sale.
bool PROCESSATRANSACAOITAU(const std::string& cId, const std::string& cCentavos, RetornoTransacao& hRetorno) {
    // Separators are dropped, so "12,50" and "1250" are the same amount from here on.
    const std::string digitos = APENASNUMEROS(cCentavos);
    const double nValor = RETORNAVALORNUMERICO(digitos);
    if (centavos(nValor) == 0) {
        MSGSTOP("Valor não informado!", "Transação Itaú cancelada");
        return false;
    }
    if (!AUTENTICACAOOK(false)) return false;
    VERIFICASEPOSSUIMELHORTAXA(digitos, false);
    std::string txid = cId;
    // Rewrites the id in place. The request path, the wait and the receipt have to use this form,
    // not `cId`, because the charge exists at the bank under it.
    OBTEMTRANSACAOFORMATADA(txid);

    Mapa calendario, valor;
    calendario.set("expiracao", Valor("3600"));
    valor.set("original", Valor(valorCobranca(nValor)));
    Json j;
    j.setUtilizaAcento(true);  // the PIX key goes as it is ("+55...", e-mail keys)
    j.add("calendario", Valor(calendario));
    j.add("valor", Valor(valor));
    j.add("chave", Valor(config::texto("ITAUCASH", "ChavePix")));
    const std::string corpo = j.toString();

    // A local record, still empty after the wait unless the charge was paid; that emptiness is the
    // only sign of failure passed back.
    RetornoTransacao retorno;
    TraceItau trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    const std::string caminho = caminhoCobranca(*http, txid);
    std::optional<Mapa> cobranca;
    for (;;) {
        http->addHeader({"Authorization", autenticacao().cBearer});
        http->addHeader({"Content-Type", "application/json"});
        // The path and body are fixed before the loop, so a retry after a lost answer addresses
        // the same charge instead of opening a second one.
        const bool ok = http->put(caminho, corpo);
        std::string erro = erroDaRequisicao(*http, ok);
        if (erro.empty()) {
            const Valor v = QV_JSON_DECODE(http->getResponse().getData());
            if (v.isMapa()) {
                cobranca = v.mapa();
                break;
            }
            // A success whose body is not an object gets an error text of its own, so it reaches
            // the same retry question as a failed request.
            erro = "Erro de comunicação (" + std::to_string(http->getResponse().getCode()) + ")";
        }
        if (!perguntaTentarNovamente(erro, "Falha ao processar compra no Itaú")) break;
    }
    // The wait opens its own HTTP object but writes to this trace, which therefore has to stay
    // open until it returns.
    if (cobranca) AGUARDAPAGAMENTODACOMPRA(*cobranca, txid, nValor, retorno, trace.handle());
    http->end();
    if (retorno.empty()) return false;
    hRetorno = std::move(retorno);
    return true;
}

// Asks the bank to return the full amount of one payment, using the token the caller has already
// obtained. Only the answer "DEVOLVIDO" counts as refunded; every false result comes with a text
// in `cErro` for the operator.
bool ESTORNOUPAGAMENTO(const Mapa& hPix, const std::string& cIdDevolucao, std::string& cErro, int nTrace) {
    cErro.clear();
    // the paid amount goes into the body as it came: only a plain decimal number may
    const std::string valor = textoDe(hPix.find("valor"));
    double n = 0;
    // "1.234,50" fails on its comma, "1.2.3" passes the character test but is no number, and
    // "0.00" is stopped by the last condition. The character test also keeps quotes out of the
    // body, which is assembled by hand.
    if (valor.empty() || valor.find_first_not_of("0123456789.") != std::string::npos || !numeroDe(hPix.find("valor"), n) ||
        n <= 0) {
        cErro = "Formato do pagamento inválido";
        return false;
    }
    std::unique_ptr<QVIPHttp> http = novoHttp(nTrace);
    http->addHeader({"authorization", autenticacao().cBearer});
    http->addHeader({"Content-Type", "application/json"});
    const std::string corpo = "{ \"valor\": \"" + valor + "\" }";
    const bool ok = http->put(caminhoDevolucao(*http, textoDe(hPix.find("endToEndId")), cIdDevolucao), corpo);
    cErro = erroDaRequisicao(*http, ok);
    const std::string st = cErro.empty() ? status(QV_JSON_DECODE(http->getResponse().getData())) : "";
    http->end();
    if (!cErro.empty()) return false;
    if (st == "DEVOLVIDO") return true;
    cErro = "Status inválido ou estono mal-sucedido";
    return false;
}

// Refunds the charge's first payment. Each round queries the charge again before sending anything,
// so if a refund went through but its answer was lost, the retry finds the return listed and does
// not send another.
bool PROCESSACANCELAMENTOITAU(RetornoTransacao& hRetorno, const std::string& cTxid, const std::string& cIdRequisicao) {
    if (!AUTENTICACAOOK(false)) return false;
    std::string idDevolucao = cIdRequisicao;
    // Formatted once, outside the loop, so every attempt names the same return at the bank.
    OBTEMTRANSACAOFORMATADA(idDevolucao);
    TraceItau trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    const std::string caminho = caminhoCobranca(*http, cTxid);
    bool resultado = false;
    for (;;) {
        std::string erro;
        const Valor v = consulta(*http, "authorization", caminho, erro);
        if (erro.empty()) {
            const Mapa* pix = v.isMapa() && v.mapa().find("status") ? primeiroPix(v.mapa()) : nullptr;
            if (pix && pix->find("endToEndId")) {
                // The presence of the key is enough, whatever it holds. The function then answers
                // false and leaves the record untouched.
                if (pix->find("devolucoes")) {
                    MSGALERT("Pagamento selecionado já foi estornado!", "Estorno de transação Itaú");
                    break;
                }
                if (status(v) == kConcluida) {
                    // On failure the reason is left in `erro`, which the retry question below
                    // shows.
                    if (ESTORNOUPAGAMENTO(*pix, idDevolucao, erro, trace.handle())) {
                        // Built from the charge as it was read before the refund, so the receipt
                        // carries the charge's creation date and original amount under the
                        // cancelled title.
                        MONTAHASHRETORNO(v.mapa(), hRetorno, true);
                        resultado = true;
                        break;
                    }
                } else {
                    erro = "Status do pagamento inválido para estorno";
                }
            } else {
                erro = "Formato do pagamento inválido";
            }
        }
        if (!MSGYESNO(erro + "\r\nTentar novamente?", "Falha no estorno de pagamento Itaú")) break;
    }
    http->end();
    return resultado;
}

// Rebuilds the receipt from the charge as the bank has it now. A charge with no payment is refused
// as malformed, and the record stays untouched when the operator stops trying.
void PROCESSAREIMPRESSAOITAU(RetornoTransacao& hRetorno, const std::string& cTxid) {
    if (!AUTENTICACAOOK(false)) return;
    TraceItau trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    const std::string caminho = caminhoCobranca(*http, cTxid);
    for (;;) {
        std::string erro;
        const Valor v = consulta(*http, "authorization", caminho, erro);
        if (erro.empty()) {
            if (const Mapa* pix = v.isMapa() ? primeiroPix(v.mapa()) : nullptr) {
                // The title follows the payment: one with a "devolucoes" entry is printed as
                // cancelled, the rest as concluded.
                MONTAHASHRETORNO(v.mapa(), hRetorno, pix->find("devolucoes") != nullptr);
                break;
            }
            erro = "Formato do pagamento inválido";
        }
        if (!MSGYESNO(erro + "\r\nTentar novamente?", "Falha na obtenção de pagamento Itaú")) break;
    }
    http->end();
}

}  // namespace kel::itau
