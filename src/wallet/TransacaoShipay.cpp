/*
 * Takes one wallet sale from the amount check to the filled record. The entry function builds the
 * record in a local variable, creates the order and hands both to the payment loop; the caller's
 * record changes only if the loop filled the local one. The loop ends with one outcome, and the
 * switch after it does the closing work for it: a cancel request, a queue row or a receipt. A paid
 * answer and an off-line confirmation share one receipt builder, which reads a map with the field
 * names of Shipay's answers.
 */
#include "src/wallet/TransacaoShipay.h"

#include <algorithm>
#include <cmath>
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
#include "src/common/Texto.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/TelaCarteira.h"
#include "src/pdv/VendaPdv.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "src/wallet/ClienteShipay.h"
#include "src/wallet/EsperaCarteira.h"
#include "src/wallet/QrCodeCarteira.h"

namespace kel::shipay {

namespace {

constexpr std::int64_t kIntervaloConsultaMs = 2000;  // between two queries of the order
// The prefix is skipped by length and its text is not compared: 5 characters for "data:", 10 for
// "image/png;" and 7 for "base64," make 22.
constexpr std::size_t kPrefixoQrCode = 22;  // "data:image/png;base64,"
// The pause comes before each try but the first, so a table that keeps refusing costs at most 4 x
// 500 = 2000 ms of waiting besides the table calls.
constexpr int kTentativasShipoff = 5;
constexpr int kPausaShipoffMs = 500;
const char* const kTituloCancelada = "Transação Shipay cancelada";

// How the wait for payment ended; Nenhum keeps the loop running. Fechado stands for the operator's
// end, a window that went away, the time bound and a malformed answer the operator gave up on. It
// is the one outcome that sends a cancel to Shipay.
enum class Desfecho { Nenhum, Pago, Fechado, Expirado, CancelaOffline, ConfirmaOffline };

std::string dois(int n) { return StrZero(n, 2); }

std::string valorTela(double nValor) { return Trim(Transform(nValor, "@E 999,999.99")); }

// The order's QR picture: the PNG of the data URI's Base64 text, nothing without one.
std::string pngDoQrCode(const std::string& cQrCode) {
    // The size test also keeps substr from throwing, which it does when the start lies beyond the
    // end of the text.
    return cQrCode.size() > kPrefixoQrCode ? base64Decodifica(cQrCode.substr(kPrefixoQrCode)) : "";
}

// The off-line cancel's queue row ("P", today), locked while written. False when the table
// refused it every time.
bool gravaShipoff(const std::string& cIdPedido) {
    for (int i = 0; i < kTentativasShipoff; ++i) {
        if (i > 0) relogio::espera(kPausaShipoffMs);
        // The area is looked up again on each try, so a table that was missing on one try can
        // still be found on the next.
        dbf::Tabela* t = dbf::areas().area("SHIPOFF");
        try {
            if (!t || !t->adiciona()) continue;
            t->poeTexto("IDSHIPAY", cIdPedido);
            t->poeData("DATA", relogio::agora().data);
            t->poeTexto("STATUS", kShipoffPendente);
            t->confirma();
            t->destrava();
            return true;
        } catch (const dbf::Erro&) {
            // Unlocking can throw as well; that error is swallowed so that the remaining tries
            // still run.
            try {
                t->destrava();
            } catch (...) {
            }
        }
    }
    return false;
}

// False when either field is missing or not readable as a number, so an answer without both
// amounts does not count as paid. The comparison is exact: 50.00 paid of 80.00 is false, 80.00 of
// 80.00 is true.
bool valoresIguais(const Mapa& m, const char* a, const char* b) {
    double x = 0, y = 0;
    return numeroDe(m.find(a), x) && numeroDe(m.find(b), y) && x == y;
}

}  // namespace

namespace detail {
// 2 January 1980 at 00:01:30 gives "00001" and "00090", so "0000100090". Rounding up at the end of
// a day gives at most 86400, which still fits five digits. Two sales within the same second get
// the same identification.
std::string idSemIdentificacao(const DataHora& d) {
    const long long dias = d.data.juliano() - Data::juliano(1980, 1, 1);
    const long long segundos = std::llround(segundosDoDia(d));
    return StrZero(dias, 5) + StrZero(segundos, 5);
}
}  // namespace detail

void MONTAHASHRETORNO(const Mapa& hResposta, RetornoTransacao& hRetorno) {
    const std::string status = textoDe(hResposta.find("status"));
    // Any status but these two, a missing one included, gets the title "CANCELADA", so a caller
    // with a valid sale must pass "approved" or "confirmed".
    const std::string titulo = std::string("TRANSAÇÃO SHIPAY ") +
                               (status == "approved"    ? "CONCLUÍDA"
                                : status == "confirmed" ? "OFF-LINE CONFIRMADA"
                                                        : "CANCELADA");
    // One clock reading serves the receipt, the date, the hour and the NSU, so they cannot
    // disagree when the second changes in between.
    const DataHora d = relogio::agora();
    const std::string controle = textoDe(hResposta.find("external_id"));
    const std::string carteira = textoDe(hResposta.find("wallet"));
    const std::string idPedido = textoDe(hResposta.find("order_id"));
    double pago = 0;
    numeroDe(hResposta.find("paid_amount"), pago);
    // The company name is cut to 23 characters; with the 17 of its label the line has at most 40.
    const std::vector<std::string> cupom = {
        "",
        titulo,
        std::string(titulo.size(), '-'),
        "Estabelecimento: " + MaiusculasCp1252(RTrim(Trim(config::texto("CNXSRV", "RazaoSocial")).substr(0, 23))),
        "CNPJ...........: " + config::texto("CNXSRV", "CNPJ"),
        "Nº controle....: " + controle,
        "Carteira.......: " + carteira,
        "Data/hora......: " + DDMMAAAA(d.data) + " - " + dois(d.hora) + ":" + dois(d.minuto) + ":" + dois(d.segundo),
        "Valor..........: " + valorTela(pago),
        "",
        "Id Shipay:",
        idPedido,
        "",
    };
    // Month before day, unlike the receipt's own date line. The NSU below joins both texts: 5
    // March at 14:07:09 gives "0305" and "140709", so "0305140709". It comes from the local clock,
    // not from Shipay.
    const std::string data = dois(d.data.mes) + dois(d.data.dia);
    const std::string hora = dois(d.hora) + dois(d.minuto) + dois(d.segundo);
    RetornoTransacao r;
    using namespace retorno;
    setTexto(r, Controle, controle);
    setTexto(r, IdPix, idPedido);
    setTexto(r, Bandeira, carteira);
    setTexto(r, retorno::Data, data);
    setTexto(r, Hora, hora);
    setTexto(r, NomeRede, "SHIPAY");
    setTexto(r, Parcelas, "0");
    setTexto(r, NSU, data + hora);
    for (const char* k : {NSUPDV, NumeroCartao, CodigoAutorizacao, CodigoSAT, retorno::CNPJ, PortadorCartao,
                          ValidadeCartao, CodigoBandeira, CodigoRede, CodigoServico, BinCartao, TipoCartao})
        setTexto(r, k, "");
    for (const char* k : {CupomCliente, CupomLoja, CupomReduzido}) setLinhas(r, k, cupom);
    hRetorno = std::move(r);
}

// Writes hRetorno only for the outcomes Pago and ConfirmaOffline. The others leave it as it came,
// and the caller relies on that to tell a sale from none.
void AGUARDAPAGAMENTODACOMPRA(const Mapa& hPedido, double nValor, RetornoTransacao& hRetorno, int nTrace) {
    const std::string idPedido = textoDe(hPedido.find("order_id"));
    const std::string arquivo = paths::junta(paths::programa(), "QRCode.png");
    // Without a picture the sale goes on: the screen opens with no file and the PIN pad is not
    // tried.
    const bool figura = carteira::gravaQrCode(pngDoQrCode(textoDe(hPedido.find("qr_code"))), arquivo);

    AberturaTelaCarteira a;
    a.cLegenda = "Zurivudovud EDO - Transação Shipay";
    a.cCarteira = MaiusculasCp1252(textoDe(hPedido.find("wallet")));
    a.cValor = valorTela(nValor);
    a.cArquivoQrCode = figura ? arquivo : "";
    std::unique_ptr<TelaCarteira> tela = abreTelaCarteira(a);
    tela->mostraSituacao("AGUARDANDO PAGAMENTO...", corcarteira::Amarelo);
    std::int64_t inicio = relogio::msMonotonico();
    // Unlike inicio, which restarts with each wait, this stays fixed, so time spent on error
    // choices counts towards the 30 minutes (1,800,000 ms). An operator who chooses Tentar after
    // 31 minutes gets no further query: the next pass ends as Fechado.
    const std::int64_t abertura = inicio;

    const bool noPinPad = figura && carteira::mostraNoPinPad(*tela, arquivo);

    // A client apart from the caller's, because a retry after a failure replaces it. The path is
    // worked out once and serves the replacement too.
    std::unique_ptr<QVIPHttp> http = novoHttp(nTrace);
    const std::string caminho = caminhoPedido(*http, idPedido);
    Desfecho desfecho = Desfecho::Nenhum;
    Mapa ultima;
    // offline tells whether the off-line buttons are up; jaConsulta makes the next pass query at
    // once, without the two-second wait.
    bool offline = false, jaConsulta = false;
    // Restarts the interval after an answer, so the two seconds run from the end of a query, not
    // from its start.
    auto aguardando = [&] {
        tela->mostraSituacao("AGUARDANDO PAGAMENTO...", corcarteira::Amarelo);
        inicio = relogio::msMonotonico();
    };
    while (desfecho == Desfecho::Nenhum) {
        const BotaoCarteira b = jaConsulta ? BotaoCarteira::Nenhum : carteira::esperaAte(*tela, inicio, kIntervaloConsultaMs);
        jaConsulta = false;
        if (b == BotaoCarteira::Encerrar) desfecho = Desfecho::Fechado;
        // Cancelar and Finalizar matter here too: after Tentar the off-line buttons stay up until
        // a query succeeds, so they can be pressed during this wait.
        if (b == BotaoCarteira::Cancelar) desfecho = Desfecho::CancelaOffline;
        if (b == BotaoCarteira::Finalizar) desfecho = Desfecho::ConfirmaOffline;
        if (desfecho != Desfecho::Nenhum) break;
        if (!tela->aberta()) {
            desfecho = Desfecho::Fechado;
            break;
        }
        // an order nobody pays and that never expires is not waited for without end
        if (relogio::msMonotonico() - abertura >= detail::kLimitePagamentoMs) {
            GRAVALOG("TRANSAÇÃO SHIPAY SEM PAGAMENTO", "Id Shipay..: " + idPedido);
            desfecho = Desfecho::Fechado;
            break;
        }

        tela->mostraSituacao("CONSULTANDO SHIPAY...", corcarteira::Ciano);
        // Set before each query with the token held at that moment, not one kept from the start of
        // the loop.
        http->addHeader({"authorization", autenticacao().cAcesso});
        const bool ok = http->get(caminho);
        std::string erro;
        if (!ok)
            erro = oemParaAnsi(http->getErrorMessage());
        else if (!http->getResponse().isSuccess())
            erro = MENSAGEMERRO(*http);

        if (erro.empty()) {
            // The first good answer after a failure takes the off-line choices away again.
            if (offline) {
                tela->mostraOpcoesOffline(false);
                offline = false;
            }
            const Valor v = QV_JSON_DECODE(http->getResponse().getData());
            const Valor* status = v.isMapa() ? v.mapa().find("status") : nullptr;
            if (status) {
                const std::string s = textoDe(status);
                // paid only when the whole amount was: a part payment keeps the screen waiting
                if (s == "approved" && valoresIguais(v.mapa(), "paid_amount", "total_order")) {
                    desfecho = Desfecho::Pago;
                    ultima = v.mapa();
                } else if (s == "expired") {
                    desfecho = Desfecho::Expirado;
                } else {
                    // Reached by any other status, and by "approved" with amounts that differ.
                    aguardando();
                }
            } else {
                tela->mostraSituacao("FALHA NA OBTENÇÃO DOS DADOS", corcarteira::Vermelho);
                // Yes repeats the query immediately; No ends as Fechado, so the order is then
                // cancelled at Shipay.
                if (MSGYESNO("Estrutura de dados da compra com formato inválido!\r\nDeseja tentar novamente?",
                             "Falha ao obter status da compra"))
                    jaConsulta = true;
                else
                    desfecho = Desfecho::Fechado;
            }
            continue;
        }

        tela->mostraSituacao(MaiusculasCp1252(erro), corcarteira::Vermelho);
        tela->mostraOpcoesOffline(true);
        offline = true;
        BotaoCarteira escolha = BotaoCarteira::Nenhum;
        // Only these three buttons or the loss of the window end this loop. The 30-minute bound is
        // not tested here, so the choice may stay open for longer.
        while (escolha != BotaoCarteira::Tentar && escolha != BotaoCarteira::Cancelar &&
               escolha != BotaoCarteira::Finalizar) {
            if (!tela->aberta()) break;
            relogio::espera(carteira::kPassoMs);
            escolha = tela->botaoPressionado();
        }
        if (escolha == BotaoCarteira::Cancelar) {
            desfecho = Desfecho::CancelaOffline;
        } else if (escolha == BotaoCarteira::Finalizar) {
            desfecho = Desfecho::ConfirmaOffline;
        } else if (escolha == BotaoCarteira::Tentar) {
            http->end();
            http = novoHttp(nTrace);
            aguardando();
        } else {
            desfecho = Desfecho::Fechado;  // the screen went away
        }
    }

    // Done before the closing work, since the cancel below can wait on the network and on the
    // operator while the code would still be on show.
    if (noPinPad) carteira::tiraDoPinPad();

    switch (desfecho) {
        case Desfecho::Fechado: {
            tela->mostraSituacao("CANCELANDO...", corcarteira::Ciano);
            for (;;) {
                http->addHeader({"authorization", autenticacao().cAcesso});
                // A successful HTTP status is not enough: the answer must also name one of the
                // three states below. An answer that is no object gives an empty status and leads
                // to the question.
                if (http->delete_(caminho) && http->getResponse().isSuccess()) {
                    const Valor v = QV_JSON_DECODE(http->getResponse().getData());
                    const std::string s = v.isMapa() ? textoDe(v.mapa().find("status")) : "";
                    // paid at the last moment: Shipay gives the money back, the cancel is done
                    if (s == "cancelled" || s == "refunded" || s == "refund_pending") break;
                }
                if (!MSGYESNO("Falha ao cancelar pagamento atual! Tentar novamente?", "Transação Shipay")) break;
            }
            tela->mostraSituacao("PAGAMENTO CANCELADO.", corcarteira::Vermelho);
            break;
        }
        case Desfecho::Expirado:
            tela->mostraSituacao("PEDIDO EXPIRADO.", corcarteira::Vermelho);
            break;
        case Desfecho::CancelaOffline:
            if (!gravaShipoff(idPedido)) {
                // the order could still be paid: somebody must cancel it at Shipay
                GRAVALOG("FALHA AO GRAVAR CANCELAMENTO OFF-LINE SHIPAY", "Id Shipay..: " + idPedido);
                MSGALERT("Falha ao registrar o cancelamento off-line!\r\nId Shipay: " + idPedido +
                             "\r\nEntre em contato com o Suporte da Tolvane.",
                         "Transação Shipay");
            }
            tela->mostraSituacao("VENDA OFF-LINE CANCELADA.", corcarteira::Vermelho);
            break;
        case Desfecho::ConfirmaOffline: {
            // There is no answer from Shipay to use, so one is put together from the order: the
            // full sale value stands as the paid amount, and "order_ref" becomes the control
            // number under "external_id".
            Mapa m;
            m.set("status", Valor("confirmed"));
            m.set("paid_amount", Valor(nValor, 2));
            m.set("external_id", Valor(textoDe(hPedido.find("order_ref"))));
            m.set("order_id", Valor(idPedido));
            m.set("wallet", Valor(textoDe(hPedido.find("wallet"))));
            MONTAHASHRETORNO(m, hRetorno);
            tela->mostraSituacao("VENDA OFF-LINE CONFIRMADA.", corcarteira::Verde);
            break;
        }
        case Desfecho::Pago:
            tela->mostraSituacao("PAGAMENTO EFETUADO.", corcarteira::Verde);
            // The receipt comes from the last query's answer, so amount and wallet are those
            // Shipay reported, not those of the order.
            MONTAHASHRETORNO(ultima, hRetorno);
            break;
        case Desfecho::Nenhum:
            break;
    }

    if (offline) tela->mostraOpcoesOffline(false);
    carteira::contagemFinal(*tela);
    http->end();
}

bool PROCESSATRANSACAOSHIPAY(const std::string& cId, const std::string& cCentavos, RetornoTransacao& hRetorno) {
    const std::string digitos = APENASNUMEROS(cCentavos);
    const double nValor = RETORNAVALORNUMERICO(digitos);
    // Compared in whole cents, not as a double. Nothing has been requested yet, so stopping here
    // leaves no order behind.
    if (centavos(nValor) == 0) {
        MSGSTOP("Valor não informado!", kTituloCancelada);
        return false;
    }
    if (!AUTENTICACAOOK()) return false;
    VERIFICASEPOSSUIMELHORTAXA(digitos, false);
    const std::string id = cId.empty() ? detail::idSemIdentificacao(relogio::agora()) : cId;

    RetornoTransacao retorno;
    // Declared before the client, so it is destroyed after it and the handle's owner outlives its
    // user.
    TraceShipay trace;
    std::unique_ptr<QVIPHttp> http = novoHttp(trace.handle());
    http->addHeader({"authorization", autenticacao().cAcesso});
    const bool ok = http->get("/wallets");
    // Stays empty only when the request, its status and the wallet list are all good; each failure
    // ends in the one box below.
    std::string erro;
    std::vector<std::string> carteiras;
    if (!ok)
        erro = "Falha ao obter as Carteiras Digitais disponíveis: " + oemParaAnsi(http->getErrorMessage());
    else if (!http->getResponse().isSuccess())
        erro = MENSAGEMERRO(*http);
    else if (OBTEMCARTEIRASDIGITAIS(carteiras, http->getResponse().getData()).empty())
        erro = "Não há Carteiras Digitais disponíveis! Contate o suporte da Tolvane.";

    if (!erro.empty()) {
        MSGSTOP(erro, kTituloCancelada);
    } else {
        // Choices count from 1, so choice 2 is carteiras[1]. A single wallet is taken without
        // asking. Zero means none chosen, and max turns a negative result into it before the cast
        // to an unsigned type could make it huge.
        std::size_t escolha = 1;
        if (carteiras.size() > 1)
            escolha = static_cast<std::size_t>(std::max(0, SELECIONA("Selecione a Carteira Digital", "Carteira", carteiras)));
        if (escolha >= 1 && escolha <= carteiras.size()) {
            const Mapa pedido = PROCESSACOMPRA(*http, id, nValor, carteiras[escolha - 1]);
            if (!pedido.empty()) AGUARDAPAGAMENTODACOMPRA(pedido, nValor, retorno, trace.handle());
        }
    }
    http->end();
    // An empty record is the only sign of failure here, whether no wallet was chosen, no order was
    // created or the payment did not come.
    if (retorno.empty()) return false;
    hRetorno = std::move(retorno);
    return true;
}

}  // namespace kel::shipay
