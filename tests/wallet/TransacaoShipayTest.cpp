// The Shipay sale against the loopback stand-in, with the recorded wallet screen and boxes:
// paid, partly paid, expired, closed by the operator, the off-line choice (try again, cancel
// off-line into `shipoff`, confirm off-line), midnight, the QR picture on the screen and on a
// PIN pad that shows pictures, the wallet list and its failures, and the bound of the wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "wallet/AmbienteShipay.h"

namespace kel::teste {
namespace {

using namespace kel::shipay;
using fakes::Consulta;

// An error with a readable body: the code and message end up in the text shown, in capitals on the
// wallet screen ("ERRO 500 - ERRO INTERNO") and as written in a box.
const char* const kErro500 = R"({"code":500,"message":"Erro interno"})";

// A test scripts everything first (the query answers, the operator's presses, the replies to
// boxes), then vende() runs the whole sale in one call, and the records are read afterwards. Time
// is the test clock `agora`, in milliseconds, so waits are checked to the exact second.
class TransacaoShipay : public AmbienteShipay {
protected:
    void SetUp() override {
        AmbienteShipay::SetUp();
        // Longer than the receipt can show: the first 23 characters, in capitals, after the 17 of
        // "Estabelecimento: " fill a line of 40, so "os Santos Ltda" is dropped.
        config::grava("CNXSRV", "RazaoSocial", config::formaTexto("Padaria Quente de Todos os Santos Ltda"));
        RECARREGARPARAMETROS();
    }
    // The amount is a string of cents: "1250" is 12,50. The start is noted here so that `agora -
    // t0` covers the sale alone, without the set-up.
    bool vende(RetornoTransacao& r, const std::string& id = "1234", const std::string& centavos = "1250") {
        t0 = agora;
        return PROCESSATRANSACAOSHIPAY(id, centavos, r);
    }
    // Counts from the start of the test, so a test with several sales takes the count beforehand
    // and compares the difference. The same holds for cancelamentos().
    std::size_t consultasFeitas() const { return shipay.requisicoes("GET", "//order/*").size(); }
    std::size_t cancelamentos() const { return shipay.requisicoes("DELETE", "//order/*").size(); }
    std::string estadoDoPedido(const std::string& id = "ord-1") const {
        auto p = shipay.pedido(id);
        return p ? p->estado : "(none)";
    }
    // The whole receipt, 13 lines with the blank ones counted. Tests that look at single lines
    // rely on this layout: 1 is the title, 5 the control number, 8 the amount and 11 the order id.
    // The wallet and "ord-1" are fixed, so it fits the first order of a test, paid by pix.
    static std::vector<std::string> cupom(const std::string& titulo, const std::string& controle,
                                          const std::string& hora, const std::string& valor) {
        return {"",
                titulo,
                std::string(titulo.size(), '-'),
                "Estabelecimento: PADARIA QUENTE DE TODOS",
                "CNPJ...........: 11.222.333/0001-81",
                "Nº controle....: " + controle,
                "Carteira.......: pix",
                "Data/hora......: 06/03/2024 - " + hora,
                "Valor..........: " + valor,
                "",
                "Id Shipay:",
                "ord-1",
                ""};
    }
    std::int64_t t0 = 0;
};

TEST_F(TransacaoShipay, PagoComReciboERegistro) {
    // The last answer decides the sale; the two before it each cost one more round of waiting.
    shipay.consultas({Consulta::de("pending"), Consulta::de("pending"), Consulta::de("approved")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));

    // The opening is recorded as title, wallet, amount and picture file. The wallet is shown in
    // capitals although the record keeps it as Shipay names it ("pix").
    EXPECT_EQ(carteira->vistos("abre"),
              (std::vector<std::string>{"abre|Zurivudovud EDO - Transação Shipay|PIX|12,50|" + qrPng()}));
    EXPECT_EQ(le(qrPng()), fakes::ShipayFalso::png()) << "the order's picture, decoded";
    EXPECT_EQ(carteira->situacoes(),
              (std::vector<std::string>{"AGUARDANDO PAGAMENTO...", "CONSULTANDO SHIPAY...", "AGUARDANDO PAGAMENTO...",
                                        "CONSULTANDO SHIPAY...", "AGUARDANDO PAGAMENTO...", "CONSULTANDO SHIPAY...",
                                        "PAGAMENTO EFETUADO."}));
    // The colours are numbers with red in the lowest byte: 65535 is 255 + 255 x 256, red and green
    // full, so yellow. In the same way 16776960 is cyan and 65280 is green.
    EXPECT_EQ(carteira->vistos("situacao|").front(), "situacao|AGUARDANDO PAGAMENTO...|65535");
    EXPECT_EQ(carteira->vistos("situacao|")[1], "situacao|CONSULTANDO SHIPAY...|16776960");
    EXPECT_EQ(carteira->vistos("situacao|").back(), "situacao|PAGAMENTO EFETUADO.|65280");
    EXPECT_EQ(carteira->vistos("legenda|"),
              (std::vector<std::string>{"legenda|ENCERRAR -- [F11]  (3 segundos)", "legenda|ENCERRAR -- [F11]  (2 segundos)",
                                        "legenda|ENCERRAR -- [F11]  (1 segundos)"}));
    EXPECT_EQ(carteira->vistos().back(), "fecha");
    // a query every two seconds, then the three seconds of the final status
    EXPECT_EQ(consultasFeitas(), 3u);
    // The first query comes after a wait, not at once: queries at 2, 4 and 6 s, then the
    // countdown, 6000 + 3000 = 9000.
    EXPECT_EQ(agora - t0, 9000);
    EXPECT_EQ(cancelamentos(), 0u);
    const auto q = shipay.requisicoes("GET", "//order/*");
    EXPECT_EQ(q[0].alvo, "//order/ord-1");
    EXPECT_EQ(q[0].cabecalho("authorization"), "Bearer " + shipay.tokenAcesso());

    std::vector<std::string> chaves;
    for (const auto& kv : r) chaves.push_back(kv.first);
    // The order of the fields is compared as well as their names, and every field is present even
    // when it has no value for a wallet payment, such as TipoCartao.
    EXPECT_EQ(chaves, (std::vector<std::string>{"Controle", "IdPix", "Bandeira", "Data", "Hora", "NomeRede", "Parcelas",
                                                 "NSU", "NSUPDV", "NumeroCartao", "CodigoAutorizacao", "CodigoSAT", "CNPJ",
                                                 "PortadorCartao", "ValidadeCartao", "CodigoBandeira", "CodigoRede",
                                                 "CodigoServico", "BinCartao", "TipoCartao", "CupomCliente", "CupomLoja",
                                                 "CupomReduzido"}));
    using namespace retorno;
    EXPECT_EQ(texto(r, Controle), "1234") << "the order's external_id";
    EXPECT_EQ(texto(r, IdPix), "ord-1");
    EXPECT_EQ(texto(r, Bandeira), "pix");
    // Qualified because Data is also the name of the date type used in these tests.
    EXPECT_EQ(texto(r, retorno::Data), "0306");
    // The moment of the approved answer, six seconds after the 14:30:00 start, and not the end of
    // the countdown at 14:30:09.
    EXPECT_EQ(texto(r, Hora), "143006");
    EXPECT_EQ(texto(r, NomeRede), "SHIPAY");
    EXPECT_EQ(texto(r, Parcelas), "0");
    // Built from the two fields above: month and day "0306" followed by the time "143006".
    EXPECT_EQ(texto(r, NSU), "0306143006");
    EXPECT_EQ(texto(r, TipoCartao), "");
    const auto esperado = cupom("TRANSAÇÃO SHIPAY CONCLUÍDA", "1234", "14:30:06", "12,50");
    // The customer's, the shop's and the short receipt carry the same text.
    for (const char* k : {CupomCliente, CupomLoja, CupomReduzido}) EXPECT_EQ(retorno::linhas(r, k), esperado) << k;
}

// Paid only when the whole amount was: a part payment keeps the screen waiting.
TEST_F(TransacaoShipay, PagamentoParcialContinuaEsperando) {
    // A partly paid answer must cost a full round like a pending one, so the payment is dated by
    // the third query, at 14:30:06.
    shipay.consultas({Consulta::parcial(), Consulta::parcial(), Consulta::de("approved")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    EXPECT_EQ(consultasFeitas(), 3u);
    EXPECT_EQ(retorno::texto(r, retorno::Hora), "143006");
    EXPECT_EQ(retorno::linhas(r, retorno::CupomCliente)[8], "Valor..........: 12,50");
}

// The ways a wait ends without a payment: no record, and an open order cancelled at Shipay.
TEST_F(TransacaoShipay, DesfechosSemPagamento) {
    // A cancel is sent only while the order is still open: the expired one gets none, the other
    // three get one each. The counts follow from the moment of the act: Encerrar on the first
    // waiting text comes before any query (0), closing on the second waiting text comes after one
    // (1).
    const struct {
        const char* nome;
        std::vector<Consulta> consultas;
        // Scripts the operator before the sale starts; null where the operator does nothing.
        std::function<void()> operador;
        std::vector<std::string> finais;  // the last status texts
        // Expected queries and DELETE requests of this case alone.
        std::size_t consultas_, cancelamentos_;
        const char* estado;
    } casos[] = {
        {"expirado", {Consulta::de("pending"), Consulta::de("expired")}, nullptr, {"CONSULTANDO SHIPAY...", "PEDIDO EXPIRADO."}, 2, 0,
         "expired"},
        {"Encerrar", {}, [this] { carteira->quando("AGUARDANDO PAGAMENTO...", BotaoCarteira::Encerrar); },
         {"AGUARDANDO PAGAMENTO...", "CANCELANDO...", "PAGAMENTO CANCELADO."}, 0, 1, "cancelled"},
        {"janela fechada", {Consulta::de("pending")},
         // closed after the first answer, as a window manager may close it
         [this] { carteira->fechaQuando("AGUARDANDO PAGAMENTO...", 2); },
         {"CANCELANDO...", "PAGAMENTO CANCELADO."}, 1, 1, "cancelled"},
        {"estrutura inválida, não tenta de novo", {Consulta::resposta(200, "[1,2]")},
         [this] { nao(); },
         {"FALHA NA OBTENÇÃO DOS DADOS", "CANCELANDO...", "PAGAMENTO CANCELADO."}, 1, 1, "cancelled"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        shipay.consultas(c.consultas);
        const std::size_t consultas0 = consultasFeitas(), cancelamentos0 = cancelamentos();
        const std::size_t pedidos0 = shipay.pedidos().size();
        if (c.operador) c.operador();
        RetornoTransacao r;
        EXPECT_FALSE(vende(r));
        EXPECT_TRUE(r.empty());
        const auto s = carteira->situacoes();
        // Needed before the tail is cut: stepping back further than the list is long would be
        // undefined.
        ASSERT_GE(s.size(), c.finais.size());
        EXPECT_EQ(std::vector<std::string>(s.end() - static_cast<long>(c.finais.size()), s.end()), c.finais);
        EXPECT_EQ(consultasFeitas() - consultas0, c.consultas_);
        EXPECT_EQ(cancelamentos() - cancelamentos0, c.cancelamentos_);
        EXPECT_EQ(estadoDoPedido("ord-" + std::to_string(pedidos0 + 1)), c.estado);
        // These orders were settled or cancelled with Shipay directly, so nothing may be left for
        // the off-line queue.
        EXPECT_TRUE(linhasShipoff().empty());
        carteira->confere();
    }
    const auto caixasTextos = caixasVistas();
    // Taken over all four cases together: only the malformed answer asks the operator anything.
    EXPECT_EQ(caixasTextos, (std::vector<std::string>{"Estrutura de dados da compra com formato inválido!\r\nDeseja tentar novamente?"}));
    EXPECT_EQ(caixas->caixas.back().titulo, "Falha ao obter status da compra");
}

// "Sim" on a malformed answer asks again at once, without the two seconds' pause.
TEST_F(TransacaoShipay, EstruturaInvalidaTentaDeNovoNaHora) {
    // Valid JSON, but without a status it counts as malformed, just as the array in the previous
    // test does.
    shipay.consultas({Consulta::resposta(200, R"({"order_id":"ord-1"})"), Consulta::de("approved")});
    sim();
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    EXPECT_EQ(consultasFeitas(), 2u);
    // Both queries fall two seconds after the start. With the usual pause between them the time
    // would be 143004.
    EXPECT_EQ(retorno::texto(r, retorno::Hora), "143002") << "the second query right after the first";
    EXPECT_EQ(caixasVistas().size(), 1u);
}

// Encerrar is pressed on the first waiting text, so the sale goes straight to the cancel. An
// answer of 200 is not enough to accept it: the status must say cancelled, refunded or
// refund_pending, and "pending" is treated as a failure like the 500.
TEST_F(TransacaoShipay, CancelamentoQueFalhaPerguntaSeTentaDeNovo) {
    const struct {
        const char* nome;
        std::vector<fakes::RespostaCrua> falhas;
        // 0 accepts the retry and 1 declines it. There is one reply for each box expected, so an
        // empty list means no question at all.
        std::vector<int> respostas;
        std::size_t cancelamentos_;
        const char* estado;
    } casos[] = {
        {"falha e tenta de novo", {{500, kErro500}}, {0}, 2, "cancelled"},
        {"falha e desiste", {{500, kErro500}, {200, R"({"status":"pending"})"}}, {0, 1}, 2, "pending"},
        // paid at the last moment: Shipay gives the money back, the cancel is done
        {"reembolsado", {{200, R"({"order_id":"x","status":"refunded"})"}}, {}, 1, "pending"},
        {"reembolso pendente", {{200, R"({"status":"refund_pending"})"}}, {}, 1, "pending"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->caixas.clear();
        const std::size_t cancelamentos0 = cancelamentos();
        // Taken before the sale, while the count does not yet include the order it will create.
        const std::string id = "ord-" + std::to_string(shipay.pedidos().size() + 1);
        for (const auto& f : c.falhas) shipay.falha("DELETE", "//order/*", f);
        for (int x : c.respostas) caixas->respostas.push_back(x);
        carteira->quando("AGUARDANDO PAGAMENTO...", BotaoCarteira::Encerrar);
        RetornoTransacao r;
        EXPECT_FALSE(vende(r));
        EXPECT_EQ(cancelamentos() - cancelamentos0, c.cancelamentos_);
        EXPECT_EQ(estadoDoPedido(id), c.estado);
        // The screen ends on this text in all four rows, including the one where the operator
        // declines a further attempt.
        EXPECT_EQ(carteira->situacoes().back(), "PAGAMENTO CANCELADO.");
        ASSERT_EQ(caixas->caixas.size(), c.respostas.size());
        for (const auto& cx : caixas->caixas) {
            EXPECT_EQ(cx.texto, "Falha ao cancelar pagamento atual! Tentar novamente?");
            EXPECT_EQ(cx.titulo, "Transação Shipay");
        }
    }
    caixasConferidas = true;
}

// A failed query offers the off-line choice; "Tentar novamente" goes back to waiting and
// the next answer that comes hides the choice again.
TEST_F(TransacaoShipay, ConsultaQueFalhaTentaDeNovoEPaga) {
    // Shortens the wait for an answer so that the slow case, held back for 1500 ms, passes the
    // limit.
    instalacao::define("HttpTempoLimite", "1");
    // The text on the screen depends on what came back: the code and message of a JSON error, the
    // bare HTTP status when the body is not JSON, or the timeout when no answer came in time.
    const struct {
        const char* nome;
        Consulta falha;
        const char* situacao;
    } casos[] = {
        {"erro 500", Consulta::resposta(500, kErro500), "ERRO 500 - ERRO INTERNO"},
        {"sem código", Consulta::resposta(503, "<html/>"), "ERRO DE COMUNICAÇÃO (503)"},
        {"lenta demais", Consulta::resposta(200, R"({"status":"pending"})", 1500), "TIMEOUT ATINGIDO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::size_t consultas0 = consultasFeitas();
        shipay.consultas({c.falha, Consulta::de("approved")});
        // The press is tied to the error text, so a wrong text would also leave the sale without
        // its operator.
        carteira->quando(c.situacao, BotaoCarteira::Tentar);
        RetornoTransacao r;
        ASSERT_TRUE(vende(r));
        EXPECT_EQ(consultasFeitas() - consultas0, 2u);
        auto s = carteira->situacoes();
        ASSERT_GE(s.size(), 5u);
        // The recorder also holds the earlier cases' texts; the last five cover the failure and
        // all that follows it.
        s.erase(s.begin(), s.end() - 5);
        EXPECT_EQ(s, (std::vector<std::string>{"CONSULTANDO SHIPAY...", c.situacao, "AGUARDANDO PAGAMENTO...",
                                                "CONSULTANDO SHIPAY...", "PAGAMENTO EFETUADO."}));
        auto offline = carteira->vistos("offline|");
        // The choice must come down again with the next good answer, or the paid screen would
        // still offer to cancel the sale.
        EXPECT_EQ(std::vector<std::string>(offline.end() - 2, offline.end()),
                  (std::vector<std::string>{"offline|on", "offline|off"}));
        EXPECT_EQ(carteira->situacoes().back(), "PAGAMENTO EFETUADO.");
        // 255 is full red, the lowest byte alone.
        EXPECT_EQ(carteira->vistos("situacao|" + std::string(c.situacao)).back(),
                  "situacao|" + std::string(c.situacao) + "|255");
    }
}

TEST_F(TransacaoShipay, CancelaOfflineGravaUmaLinhaPendente) {
    shipay.consultas({Consulta::resposta(500, kErro500)});
    carteira->quando("ERRO 500 - ERRO INTERNO", BotaoCarteira::Cancelar);
    RetornoTransacao r;
    EXPECT_FALSE(vende(r));
    EXPECT_TRUE(r.empty());
    // One row with the order's id, P for pending and the day of the sale. The sweep later sends
    // the DELETE for rows marked P and turns them into R.
    EXPECT_EQ(linhasShipoff(), (std::vector<std::string>{"ord-1|P|20240306"}));
    EXPECT_EQ(cancelamentos(), 0u) << "the queue cancels it at Shipay later";
    EXPECT_EQ(estadoDoPedido(), "pending");
    EXPECT_EQ(carteira->situacoes().back(), "VENDA OFF-LINE CANCELADA.");
    // The choice is taken down once it is made, leaving
    EXPECT_EQ(carteira->vistos("offline|"), (std::vector<std::string>{"offline|on", "offline|off"}))
        << "Encerrar alone for the countdown";
}

// Fechar Venda, also after an earlier answer that said "not paid yet", confirms the sale
// without Shipay, for the sale's amount.
TEST_F(TransacaoShipay, FinalizaOfflineConfirmaComOValorDaVenda) {
    // The partly paid answer comes first, so that the sale has already seen an amount from Shipay
    // when the next query fails.
    shipay.consultas({Consulta::parcial(), Consulta::resposta(500, kErro500)});
    carteira->quando("ERRO 500 - ERRO INTERNO", BotaoCarteira::Finalizar);
    RetornoTransacao r;
    ASSERT_TRUE(vende(r, "777", "123456"));
    EXPECT_EQ(carteira->situacoes().back(), "VENDA OFF-LINE CONFIRMADA.");
    EXPECT_EQ(carteira->vistos("situacao|").back(), "situacao|VENDA OFF-LINE CONFIRMADA.|65280");
    const auto l = retorno::linhas(r, retorno::CupomLoja);
    ASSERT_EQ(l.size(), 13u);
    EXPECT_EQ(l[1], "TRANSAÇÃO SHIPAY OFF-LINE CONFIRMADA");
    // One dash for each of the title's 36 characters.
    EXPECT_EQ(l[2], std::string(36, '-'));
    EXPECT_EQ(l[5], "Nº controle....: 777");
    // "123456" cents, the amount passed to the sale, and not the part that the earlier answer
    // reported as paid.
    EXPECT_EQ(l[8], "Valor..........: 1.234,56");
    EXPECT_EQ(retorno::texto(r, retorno::Controle), "777");
    // Known since the order was created, so a sale confirmed without Shipay can still be traced to
    // its order.
    EXPECT_EQ(retorno::texto(r, retorno::IdPix), "ord-1");
    // A confirmed sale must not be queued: the sweep would cancel an order the shop has accepted
    // as paid.
    EXPECT_TRUE(linhasShipoff().empty());
}

TEST_F(TransacaoShipay, ConsultasSeguemDepoisDaMeiaNoite) {
    // The clock's time of day drops to zero during the first wait. The queries must still come at
    // 00:00:01, 00:00:03 and 00:00:05, so waiting cannot rest on comparing times of day alone, and
    // the record takes the new day, 0307.
    comecaAs(23, 59, 59);
    shipay.consultas({Consulta::de("pending"), Consulta::de("pending"), Consulta::de("approved")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    EXPECT_EQ(consultasFeitas(), 3u);
    EXPECT_EQ(agora - t0, 9000) << "every two seconds across midnight";
    EXPECT_EQ(retorno::texto(r, retorno::Data), "0307");
    EXPECT_EQ(retorno::texto(r, retorno::Hora), "000005");
}

TEST_F(TransacaoShipay, QrCodeNoPinPadQueMostraFiguras) {
    // A PIN pad that reports it can show pictures, on a display of 240 by 320.
    pinPadScope("qrcode = sim\nlargura = 240\naltura = 320");
    shipay.consultas({Consulta::de("approved")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    const auto s = carteira->situacoes();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0], "AGUARDANDO PAGAMENTO...");
    // The picture is loaded after the first waiting text and before any query.
    EXPECT_EQ(s[1], "CARREGANDO QR CODE NO PINPAD...");
    // Encerrar is disabled during the load and given back after it, so a press cannot break into
    // the exchange with the PIN pad.
    EXPECT_EQ(carteira->vistos("encerrar|"), (std::vector<std::string>{"encerrar|off", "encerrar|on"}));
    const auto carga = eventos("ScopePPMMFileLoad(");
    ASSERT_EQ(carga.size(), 1u) << diario();
    EXPECT_NE(carga[0].find("\"QRCODE00\" tipo=49 \"" + qrPng() + "\""), std::string::npos) << carga[0];
    EXPECT_NE(carga[0].find("235x235"), std::string::npos) << "resized to the PIN pad's side: " << carga[0];
    // Read from the file itself: the picture on disk was resized to 235, within the narrower side
    // of 240, and not just announced with that size.
    int l = 0, a = 0;
    ASSERT_TRUE(qrcode::dimensoesPng(qrPng(), l, a));
    EXPECT_EQ(l, 235);
    EXPECT_EQ(conta("ScopePPMMDisplayImage("), 1);
    // taken off and the PIN pad closed once the wait is over
    const auto c = chamadas();
    // The search for the close starts at the delete, which proves the order of the two: the
    // picture has to be removed while the PIN pad is still open.
    const auto apaga = std::find(c.begin(), c.end(), "ScopePPMMFileDelete -> 0");
    ASSERT_NE(apaga, c.end()) << diario();
    EXPECT_NE(std::find(apaga, c.end(), "ScopePPClose -> 0"), c.end()) << diario();
}

TEST_F(TransacaoShipay, PinPadSemFigurasFicaSoNaTela) {
    pinPadScope("qrcode = nao");
    shipay.consultas({Consulta::de("approved")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    EXPECT_EQ(carteira->situacoes().front(), "AGUARDANDO PAGAMENTO...");
    EXPECT_EQ(carteira->situacoes()[1], "CONSULTANDO SHIPAY...");
    // The PIN pad is asked once what it can do, and its answer rules out the rest: no load,
    // nothing to delete, and no reason to disable Encerrar.
    EXPECT_EQ(conta("ScopePPGetInfoEx("), 1);
    EXPECT_EQ(conta("ScopePPMMFileLoad("), 0);
    EXPECT_EQ(conta("ScopePPMMFileDelete("), 0);
    EXPECT_TRUE(carteira->vistos("encerrar|").empty());
}

// An order without a usable picture shows none: never the code of an earlier payment.
TEST_F(TransacaoShipay, SemFiguraNaoMostraAAnterior) {
    // A PIN pad that can show pictures, so that a missing load is explained by the order's picture
    // and not by the device.
    pinPadScope("qrcode = sim\nlargura = 240\naltura = 320");
    // No text at all, a prefix with no data behind it, and data that does not give a usable
    // picture.
    for (const char* qr : {"", "data:image/png;base64,", "data:image/png;base64,aGVsbG8gd29ybGQ="}) {
        SCOPED_TRACE(qr);
        // Plants the file an earlier payment would have left, before each sale, so there is
        // something wrong to show.
        escreve(qrPng(), fakes::ShipayFalso::png());
        shipay.qrCode(qr);
        shipay.consultas({Consulta::de("approved")});
        limpaDiario();
        RetornoTransacao r;
        // A missing picture does not stop the sale; the payment can still be approved.
        ASSERT_TRUE(vende(r));
        EXPECT_EQ(carteira->abertura().cArquivoQrCode, "");
        // The old file is deleted as well as left out of the opening, so nothing that reads this
        // path later can find it.
        EXPECT_FALSE(existe(qrPng()));
        EXPECT_EQ(conta("ScopePPMMFileLoad("), 0) << "nothing for the PIN pad";
    }
}

// Without a usable wallet there is nothing to charge, so the sale ends on one box with no offer to
// retry, before an order or a screen exists.
TEST_F(TransacaoShipay, CarteirasQueNaoServemEncerramAVenda) {
    instalacao::define("HttpTempoLimite", "1");
    const struct {
        const char* nome;
        std::function<void(fakes::ShipayFalso&)> prepara;
        const char* texto;
    } casos[] = {
        {"nenhuma ativa", [](fakes::ShipayFalso& s) { s.carteiras({{"pix", false}}); },
         "Não há Carteiras Digitais disponíveis! Contate o suporte da Tolvane."},
        {"erro 500", [](fakes::ShipayFalso& s) { s.falha("GET", "//wallets", {500, kErro500}); }, "Erro 500 - Erro interno"},
        {"lenta demais", [](fakes::ShipayFalso& s) { s.falha("GET", "//wallets", {200, "{}", 1500}); },
         "Falha ao obter as Carteiras Digitais disponíveis: Timeout atingido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->caixas.clear();
        c.prepara(shipay);
        RetornoTransacao r;
        EXPECT_FALSE(vende(r));
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].icone, Icone::Parada);
        EXPECT_EQ(caixas->caixas[0].titulo, "Transação Shipay cancelada");
        EXPECT_EQ(caixas->caixas[0].texto, c.texto);
        // Gives the next case an active wallet again; otherwise the first case's empty list would
        // hide the failure being tested.
        shipay.carteiras({{"pix", true}});
    }
    EXPECT_TRUE(shipay.pedidos().empty());
    EXPECT_TRUE(carteira->vistos().empty()) << "no screen";
    caixasConferidas = true;
}

TEST_F(TransacaoShipay, VariasCarteirasOOperadorEscolhe) {
    shipay.carteiras({{"pix", true}, {"picpay", false}, {"mercadopago", true}});
    // Choices count from 1 over the list shown, so 2 is mercadopago, the inactive picpay having
    // been left out. The 0 below is for the second sale, where the operator leaves without
    // choosing.
    operador->responde(PassoOperador::Tipo::SELECIONA, "Selecione a Carteira Digital", 2);
    operador->responde(PassoOperador::Tipo::SELECIONA, "Selecione a Carteira Digital", 0);
    shipay.consultas({Consulta::de("approved")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    EXPECT_EQ(operador->vistos("SELECIONA|"),
              (std::vector<std::string>{"SELECIONA|Selecione a Carteira Digital|Carteira|pix;mercadopago"}));
    ASSERT_EQ(shipay.pedidos().size(), 1u);
    // The chosen wallet goes into the order and the record in Shipay's own spelling; only the
    // screen shows it in capitals.
    EXPECT_EQ(shipay.pedidos()[0].carteira, "mercadopago");
    EXPECT_EQ(retorno::texto(r, retorno::Bandeira), "mercadopago");
    EXPECT_EQ(carteira->abertura().cCarteira, "MERCADOPAGO");
    // left without a choice: no order
    RetornoTransacao r2;
    EXPECT_FALSE(vende(r2));
    EXPECT_EQ(shipay.pedidos().size(), 1u);
}

TEST_F(TransacaoShipay, SemValorOuDesligadoNaoPedeNada) {
    RetornoTransacao r;
    // A zero amount is refused with a box before Shipay is contacted, as the request count at the
    // end confirms for both sales.
    EXPECT_FALSE(vende(r, "1", "000"));
    EXPECT_EQ(caixasVistas(), (std::vector<std::string>{"Valor não informado!"}));
    EXPECT_EQ(caixas->caixas[0].titulo, "Transação Shipay cancelada");
    config::grava("SHIPAY", "Habilitado", "N");
    EXPECT_FALSE(vende(r));
    // The one box is still that of the first sale. With Shipay switched off the sale returns false
    // silently.
    EXPECT_EQ(caixas->caixas.size(), 1u) << "switched off: no box";
    EXPECT_TRUE(shipay.requisicoes().empty());
}

TEST_F(TransacaoShipay, LoginRecusadoEncerraAVenda) {
    shipay.chaves("outra", "chave", "qualquer");
    RetornoTransacao r;
    EXPECT_FALSE(vende(r));
    EXPECT_EQ(caixasVistas(), (std::vector<std::string>{"Não foi possível autenticar o PDV na Shipay!\r\nErro 401 - Unauthorized"}));
    // The sale stops at the failed login and does not go on to ask for the wallets.
    EXPECT_TRUE(shipay.requisicoes("GET", "//wallets").empty());
    recusasEsperadas = {"login: Unauthorized"};
}

TEST_F(TransacaoShipay, VendaSemIdentificacaoUsaODiaEOSegundo) {
    EXPECT_EQ(shipay::detail::idSemIdentificacao(DataHora{Data{2024, 3, 6}, 14, 30, 0, 0}), "1613652200");
    EXPECT_EQ(shipay::detail::idSemIdentificacao(DataHora{Data{2024, 3, 6}, 14, 30, 0, 600}), "1613652201") << "rounded";
    EXPECT_EQ(shipay::detail::idSemIdentificacao(DataHora{Data{1980, 1, 1}, 0, 0, 0, 0}), "0000000000");
    shipay.consultas({Consulta::de("approved")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r, ""));
    // The generated number goes out as the order's reference and comes back as the control number,
    // so the record and the order can be matched.
    EXPECT_EQ(shipay.pedidos()[0].ref, "1613652200");
    EXPECT_EQ(retorno::texto(r, retorno::Controle), "1613652200");
}

// An order id the service gives never changes the path of the queries and the cancel.
TEST_F(TransacaoShipay, IdDoPedidoCodificadoNasConsultas) {
    shipay.proximoIdPedido("ord/../wallets?x=1");
    shipay.consultas({Consulta::de("pending")});
    // The press waits for the second waiting text, which lets one query go out first; the test
    // needs both a GET and a DELETE.
    carteira->quando("AGUARDANDO PAGAMENTO...", BotaoCarteira::Encerrar, 2);
    RetornoTransacao r;
    EXPECT_FALSE(vende(r));
    const auto q = shipay.requisicoes("GET", "//order/*");
    ASSERT_EQ(q.size(), 1u);
    // Each / becomes %2F, the ? becomes %3F and the = becomes %3D, so the id stays a single path
    // segment. Sent raw, the ".." could lead to another path and the "?" would begin a query
    // string.
    EXPECT_EQ(q[0].alvo, "//order/ord%2F..%2Fwallets%3Fx%3D1");
    const auto d = shipay.requisicoes("DELETE", "//order/*");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].alvo, "//order/ord%2F..%2Fwallets%3Fx%3D1");
    // The encoding is undone on the other side: the order found and cancelled is the one with the
    // original id.
    EXPECT_EQ(estadoDoPedido("ord/../wallets?x=1"), "cancelled");
}

// An order that is neither paid nor expired is not waited for without end.
TEST_F(TransacaoShipay, EsperaTemLimite) {
    carteira->limite(1000000);
    RetornoTransacao r;
    EXPECT_FALSE(vende(r));
    EXPECT_GE(agora - t0, shipay::detail::kLimitePagamentoMs);
    // The margin of ten seconds leaves room for what follows the limit: the cancel and the
    // countdown of the final status.
    EXPECT_LT(agora - t0, shipay::detail::kLimitePagamentoMs + 10000);
    // The round that reaches the limit ends the wait instead of asking again, hence the minus one.
    // With a limit of 10000, for example, the queries would fall at 2, 4, 6 and 8 s: 10000 / 2000
    // - 1 = 4.
    EXPECT_EQ(consultasFeitas(), static_cast<std::size_t>(shipay::detail::kLimitePagamentoMs / 2000 - 1));
    // Giving up also closes the order at Shipay; left open, it could still be paid after the sale
    // had ended.
    EXPECT_EQ(cancelamentos(), 1u);
    EXPECT_EQ(estadoDoPedido(), "cancelled");
    EXPECT_EQ(carteira->situacoes().back(), "PAGAMENTO CANCELADO.");
    EXPECT_NE(logTransacoes().find("TRANSAÇÃO SHIPAY SEM PAGAMENTO"), std::string::npos);
}

// The wallet sale asks for the cheaper-option advice as a PIX payment.
TEST_F(TransacaoShipay, AvisoDeMenorCustoComoPix) {
    config::grava("PRN", "TaxasMenorCusto", "S");
    // Debit at 0.5 is cheaper than PIX at 1, so a sale treated as PIX has something cheaper to
    // suggest.
    config::grava("PRN", "TaxaDebito", config::formaNumero(0.5, 10, 2));
    config::grava("PRN", "TaxaPix", config::formaNumero(1, 10, 2));
    config::grava("PRN", "TipoPix", config::formaTexto("P"));
    // The rates must be reloaded into the parameters after they are written, before the sale
    // starts.
    RECARREGARPARAMETROS();
    shipay.consultas({Consulta::de("approved")});
    RetornoTransacao r;
    // The advice only informs: the sale goes on after the box and is paid by the wallet as usual.
    ASSERT_TRUE(vende(r));
    const auto c = caixasVistas();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NE(c[0].find("DÉBITO À VISTA"), std::string::npos);
    EXPECT_EQ(caixas->caixas[0].titulo, "Atenção!");
}

}  // namespace
}  // namespace kel::teste
