// The Itau sale against the loopback stand-in, with the recorded wallet screen and boxes:
// paid (the record dated by the charge), expired, closed by the operator, a charge paid just
// as it was closed, failed queries and cancels, the charge's creation and its failures, the
// QR picture on the screen and on a PIN pad, and the bound of the wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "itau/AmbienteItau.h"

namespace kel::teste {
namespace {

using namespace kel::itau;
using fakes::ConsultaItau;

// Its detail is what the boxes quote after the HTTP status, as in "Erro 500 - Erro interno".
const char* const kErro500 = R"({"status":500,"detail":"Erro interno"})";

// Runs whole sales on a simulated clock. A test scripts the bank's answers and the operator's
// actions first, because the sale blocks until it ends; afterwards it reads the requests, the
// statuses shown, the boxes and the elapsed time. Request counts accumulate over a test, so tests
// that sell several times take a baseline before each sale.
class TransacaoItau : public AmbienteItau {
protected:
    // Starts one sale, by default control number 1234 for 1250 cents, that is 12.50. The clock is
    // noted just before the call, so agora - t0 afterwards is the simulated time the sale took.
    bool vende(RetornoTransacao& r, const std::string& id = "1234", const std::string& centavos = "1250") {
        t0 = agora;
        return PROCESSATRANSACAOITAU(id, centavos, r);
    }
    std::size_t consultas() const { return itau.requisicoes("GET", "cob").size(); }
    std::size_t cancelamentos() const { return itau.requisicoes("PATCH", "cob").size(); }
    std::string estado(const std::string& t = txid("00000001234")) const {
        auto c = itau.cobranca(t);
        return c ? c->estado : "(none)";
    }
    // The last n statuses in the order shown, or all of them if there are fewer. With seven
    // statuses and n = 2 the first five are dropped. The cast keeps the subtraction from the
    // iterator signed.
    std::vector<std::string> ultimasSituacoes(std::size_t n) const {
        auto s = carteira->situacoes();
        if (s.size() > n) s.erase(s.begin(), s.end() - static_cast<long>(n));
        return s;
    }
    std::int64_t t0 = 0;
};

TEST_F(TransacaoItau, PagoComReciboDatadoPelaCobranca) {
    // The queries are answered in this order, one each: still open, still open, paid.
    itau.consultas({ConsultaItau::de("ATIVA"), ConsultaItau::de("ATIVA"), ConsultaItau::de("CONCLUIDA")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    const std::string id = txid("00000001234");

    // the charge as the bank takes it; the PIX key with its "+" intact
    const auto put = itau.requisicoes("PUT", "cob");
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0].alvo, "/api/pix_recebimentos/v2/cob/" + id);
    EXPECT_EQ(put[0].cabecalho("Authorization"), "Bearer " + itau.ultimoToken());
    EXPECT_EQ(put[0].cabecalho("Content-Type"), "application/json");
    // The body is searched for fragments rather than compared whole, so the order of its members
    // is free. The quotes belong to the fragments: key, amount and 3600 all have to be sent as
    // JSON texts.
    EXPECT_NE(put[0].corpo.find("\"+5511987654321\""), std::string::npos) << put[0].corpo;
    EXPECT_NE(put[0].corpo.find("\"12.50\""), std::string::npos) << put[0].corpo;
    EXPECT_NE(put[0].corpo.find("\"3600\""), std::string::npos) << put[0].corpo;
    EXPECT_EQ(itau.requisicoes("GET", "qrcode").size(), 1u);
    EXPECT_EQ(itau.requisicoes("POST", "token").size(), 1u) << "the wait reuses the sale's token";

    EXPECT_EQ(carteira->abertura().cModelo, "TELAFLUXOITAU");
    // The screen gets the padded control number, the amount with a decimal comma, and the path of
    // the picture, so the QR code has to be fetched and written to disk before the screen opens.
    EXPECT_EQ(carteira->vistos("abre"),
              (std::vector<std::string>{"abre|Zurivudovud EDO - Transação Itaú Digital Cash|00000001234|12,50|" + qrPng()}));
    EXPECT_EQ(le(qrPng()), fakes::ShipayFalso::png());
    // The waiting status comes first and returns between queries, so each query is preceded by a
    // wait, the first one included.
    EXPECT_EQ(carteira->situacoes(),
              (std::vector<std::string>{"AGUARDANDO PAGAMENTO...", "CONSULTANDO ITAÚ...", "AGUARDANDO PAGAMENTO...",
                                        "CONSULTANDO ITAÚ...", "AGUARDANDO PAGAMENTO...", "CONSULTANDO ITAÚ...",
                                        "PAGAMENTO EFETUADO."}));
    EXPECT_EQ(carteira->vistos("situacao|")[1], "situacao|CONSULTANDO ITAÚ...|16776960");
    EXPECT_EQ(carteira->vistos("situacao|").back(), "situacao|PAGAMENTO EFETUADO.|65280");
    EXPECT_EQ(carteira->vistos("legenda|").size(), 3u);
    EXPECT_EQ(consultas(), 3u);
    // Three queries at 2, 4 and 6 seconds, then 3 more seconds: 3 x 2000 + 3000 = 9000.
    EXPECT_EQ(agora - t0, 9000) << "a query every two seconds, then the three seconds of the final status";
    EXPECT_EQ(cancelamentos(), 0u);

    std::vector<std::string> chaves;
    for (const auto& kv : r) chaves.push_back(kv.first);
    // The keys are compared in the order the record yields them, so a missing, extra or moved key
    // fails even if its value is empty, as NSUPDV is.
    EXPECT_EQ(chaves, (std::vector<std::string>{"Controle", "Data", "Hora", "IdPix", "Bandeira", "NomeRede", "Parcelas",
                                                 "NSU", "NSUPDV", "NumeroCartao", "CodigoAutorizacao", "CodigoSAT", "CNPJ",
                                                 "PortadorCartao", "ValidadeCartao", "CodigoBandeira", "CodigoRede",
                                                 "CodigoServico", "BinCartao", "TipoCartao", "CupomCliente", "CupomLoja",
                                                 "CupomReduzido"}));
    using namespace retorno;
    EXPECT_EQ(texto(r, Controle), "00000001234");
    EXPECT_EQ(texto(r, retorno::Data), "0305") << "the charge's creation, not the clock (06/03 14:30)";
    EXPECT_EQ(texto(r, Hora), "091542");
    EXPECT_EQ(texto(r, IdPix), id);
    EXPECT_EQ(texto(r, Bandeira), "PIX");
    EXPECT_EQ(texto(r, NomeRede), "ITAU");
    EXPECT_EQ(texto(r, Parcelas), "0");
    // The date and the time of the charge joined: 0305 and 091542.
    EXPECT_EQ(texto(r, NSU), "0305091542");
    EXPECT_EQ(texto(r, NSUPDV), "");
    // The whole receipt, twelve lines counting the blank ones at both ends. Other tests pick the
    // title by its index 1, so a line added above it would break them too.
    const std::vector<std::string> cupom = {"",
                                            "TRANSAÇÃO ITAU DIGITAL CASH CONCLUÍDA",
                                            std::string(37, '-'),
                                            "Estabelecimento: PADARIA QUENTE DE TODOS",
                                            "CNPJ...........: 11.222.333/0001-81",
                                            "Nº controle....: 00000001234",
                                            "Data/hora......: 05/03/2024 - 09:15:42",
                                            "Valor..........: 12,50",
                                            "",
                                            "Id da transação no Itaú:",
                                            id,
                                            ""};
    // The three receipts are identical; the reduced one is not shortened.
    for (const char* k : {CupomCliente, CupomLoja, CupomReduzido}) EXPECT_EQ(retorno::linhas(r, k), cupom) << k;
}

// The ways a wait ends without a payment: no record, and a charge left open removed at the bank.
TEST_F(TransacaoItau, DesfechosSemPagamento) {
    // One row per way out. consultas scripts the answers, operador prepares what the operator does
    // and may be null, and finais lists only the last statuses, since the earlier ones depend on
    // how long the wait ran.
    const struct {
        const char* nome;
        std::vector<ConsultaItau> consultas;
        std::function<void()> operador;
        std::vector<std::string> finais;
        // Both numbers are per row. A charge the bank has already removed needs no cancel (2
        // queries, 0 cancels). Encerrar during the first wait gives 0 queries and 1 cancel. A
        // failed query that is not retried also ends in a cancel, so the charge cannot be paid
        // later.
        std::size_t consultas_, cancelamentos_;
        const char* estado;
    } casos[] = {
        {"expirada", {ConsultaItau::de("ATIVA"), ConsultaItau::de("REMOVIDA_PELO_PSP")}, nullptr,
         {"CONSULTANDO ITAÚ...", "PEDIDO EXPIRADO."}, 2, 0, "REMOVIDA_PELO_PSP"},
        {"Encerrar", {}, [this] { carteira->quando("AGUARDANDO PAGAMENTO...", BotaoCarteira::Encerrar); },
         {"AGUARDANDO PAGAMENTO...", "CANCELANDO...", "PAGAMENTO CANCELADO."}, 0, 1, "REMOVIDA_PELO_USUARIO_RECEBEDOR"},
        {"janela fechada", {ConsultaItau::de("ATIVA")}, [this] { carteira->fechaQuando("AGUARDANDO PAGAMENTO...", 2); },
         {"CANCELANDO...", "PAGAMENTO CANCELADO."}, 1, 1, "REMOVIDA_PELO_USUARIO_RECEBEDOR"},
        {"estrutura inválida, não tenta de novo", {ConsultaItau::resposta(200, "[1,2]")}, [this] { nao(); },
         {"FALHA NA OBTENÇÃO DOS DADOS", "CANCELANDO...", "PAGAMENTO CANCELADO."}, 1, 1, "REMOVIDA_PELO_USUARIO_RECEBEDOR"},
        {"comunicação, não tenta de novo", {ConsultaItau::resposta(500, kErro500)}, [this] { nao(); },
         {"PROBLEMA NA COMUNICAÇÃO!", "CANCELANDO...", "PAGAMENTO CANCELADO."}, 1, 1, "REMOVIDA_PELO_USUARIO_RECEBEDOR"},
    };
    // Numbers the sales, so that each row creates a charge of its own and does not meet the state
    // an earlier row left.
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->caixas.clear();
        itau.consultas(c.consultas);
        // Taken after the script is set and before the sale, so the differences below belong to
        // this row alone.
        const std::size_t consultas0 = consultas(), cancelamentos0 = cancelamentos();
        if (c.operador) c.operador();
        const std::string id = std::to_string(++n);
        RetornoTransacao r;
        EXPECT_FALSE(vende(r, id));
        EXPECT_TRUE(r.empty());
        EXPECT_EQ(ultimasSituacoes(c.finais.size()), c.finais);
        // Takes the last field of the final status entry, from its last bar on:
        // "situacao|PAGAMENTO CANCELADO.|255" gives "|255". Each row ends with this same value,
        // whereas a paid sale ends with 65280.
        EXPECT_EQ(carteira->vistos("situacao|").back().substr(carteira->vistos("situacao|").back().rfind('|')), "|255");
        EXPECT_EQ(consultas() - consultas0, c.consultas_);
        EXPECT_EQ(cancelamentos() - cancelamentos0, c.cancelamentos_);
        // Rebuilds the padded control number: ten zeros and one digit make eleven characters. This
        // holds for up to nine rows; a two-digit number would need one zero less.
        EXPECT_EQ(estado(txid(std::string(10, '0') + id)), c.estado);
        carteira->confere();
    }
    // the cancel's body, byte for byte
    const auto patch = itau.requisicoes("PATCH", "cob");
    // Asserted because the next lines index the first element.
    ASSERT_FALSE(patch.empty());
    EXPECT_EQ(patch[0].corpo, "{ \"status\": \"REMOVIDA_PELO_USUARIO_RECEBEDOR\" }");
    EXPECT_EQ(patch[0].cabecalho("Content-Type"), "application/json");
    // The first cancel belongs to sale 2, because the expired charge of sale 1 sent none.
    EXPECT_EQ(patch[0].alvo, "/api/pix_recebimentos/v2/cob/" + txid("00000000002"));
    caixasConferidas = true;
}

// The customer pays just as the operator closes the screen: the bank refuses the cancel, the
// charge is read again, and the paid sale is recorded without a question.
TEST_F(TransacaoItau, PagoNoInstanteDoCancelamentoEGravado) {
    itau.pagaNoCancelamento(true);
    carteira->quando("AGUARDANDO PAGAMENTO...", BotaoCarteira::Encerrar);
    RetornoTransacao r;
    // The sale returns true although the operator closed it. Dropping it here would leave the
    // customer charged with no record in the shop.
    ASSERT_TRUE(vende(r));
    EXPECT_EQ(cancelamentos(), 1u);
    EXPECT_EQ(consultas(), 1u) << "the read after the refused cancel";
    EXPECT_EQ(estado(), "CONCLUIDA");
    // The extra read shows no status of its own; the screen goes straight from cancelling to paid.
    EXPECT_EQ(ultimasSituacoes(2), (std::vector<std::string>{"CANCELANDO...", "PAGAMENTO EFETUADO."}));
    EXPECT_EQ(retorno::texto(r, retorno::IdPix), txid("00000001234"));
    EXPECT_EQ(retorno::linhas(r, retorno::CupomCliente)[1], "TRANSAÇÃO ITAU DIGITAL CASH CONCLUÍDA");
    EXPECT_NE(logTransacoes().find("TRANSAÇÃO ITAU PAGA AO CANCELAR"), std::string::npos);
    EXPECT_TRUE(caixas->caixas.empty()) << "no question: the charge is paid";
}

TEST_F(TransacaoItau, CancelamentoQueFalhaPerguntaSeTentaDeNovo) {
    // falhas are the answers given to successive cancels, and respostas the operator's choices: 0
    // tries again, 1 gives up. An answer of 200 that still says ATIVA counts as a failure as well,
    // so the returned status is checked and not just the HTTP code.
    const struct {
        const char* nome;
        std::vector<fakes::RespostaCrua> falhas;
        std::vector<int> respostas;
        std::size_t cancelamentos_;
        const char* estado;
    } casos[] = {
        {"falha e tenta de novo", {{500, kErro500}}, {0}, 2, "REMOVIDA_PELO_USUARIO_RECEBEDOR"},
        {"falha e desiste", {{500, kErro500}, {200, R"({"status":"ATIVA"})"}}, {0, 1}, 2, "ATIVA"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->caixas.clear();
        const std::size_t cancelamentos0 = cancelamentos();
        for (const auto& f : c.falhas) itau.falha("PATCH", "cob", f);
        // One answer for each failure expected. In the first row the single failure is used up, so
        // the second cancel reaches the real charge and removes it.
        for (int x : c.respostas) caixas->respostas.push_back(x);
        carteira->quando("AGUARDANDO PAGAMENTO...", BotaoCarteira::Encerrar);
        const std::string id = std::to_string(++n);
        RetornoTransacao r;
        EXPECT_FALSE(vende(r, id));
        EXPECT_EQ(cancelamentos() - cancelamentos0, c.cancelamentos_);
        // Giving up leaves the charge open at the bank, while the sale still ends without a
        // record.
        EXPECT_EQ(estado(txid(std::string(10, '0') + id)), c.estado);
        EXPECT_EQ(carteira->situacoes().back(), "PAGAMENTO CANCELADO.");
        // One box per failed cancel, so a cancel that works asks nothing.
        ASSERT_EQ(caixas->caixas.size(), c.respostas.size());
        for (const auto& cx : caixas->caixas) {
            EXPECT_EQ(cx.texto, "Falha ao cancelar pagamento atual! Tentar novamente?");
            EXPECT_EQ(cx.titulo, "Transação Itaú");
        }
    }
    caixasConferidas = true;
}

// "Sim" after a failed query goes back to waiting; "Sim" after a malformed answer asks again
// at once.
TEST_F(TransacaoItau, ConsultaQueFalhaTentaDeNovoEPaga) {
    // Shortens the HTTP time limit so that the answer delayed by 1500 in the second row runs into
    // it.
    instalacao::define("HttpTempoLimite", "1");
    const struct {
        const char* nome;
        ConsultaItau falha;
        const char* situacao;
        const char* texto;
        const char* titulo;
        // Simulated time for the whole sale. Going back to waiting costs a second interval: 2000 +
        // 2000 + 3000 = 7000. Asking again at once saves it: 2000 + 3000 = 5000. The slow answer
        // also gives 7000, because the real time spent on HTTP does not move the simulated clock.
        std::int64_t duracao;
    } casos[] = {
        {"erro 500", ConsultaItau::resposta(500, kErro500), "PROBLEMA NA COMUNICAÇÃO!",
         "Erro 500 - Erro interno\r\n\r\nDeseja tentar novamente?", "Falha ao obter atualização da situação da compra", 7000},
        {"lenta demais", ConsultaItau::resposta(200, R"({"status":"ATIVA"})", 1500), "PROBLEMA NA COMUNICAÇÃO!",
         "Timeout atingido\r\n\r\nDeseja tentar novamente?", "Falha ao obter atualização da situação da compra", 7000},
        {"sem status", ConsultaItau::resposta(200, R"({"txid":"x"})"), "FALHA NA OBTENÇÃO DOS DADOS",
         "Estrutura de dados da compra com formato inválido!\r\nDeseja tentar novamente?", "Falha ao obter status da compra",
         5000},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->caixas.clear();
        const std::size_t consultas0 = consultas();
        // The failing answer comes first and the paid one second, so exactly two queries are
        // needed.
        itau.consultas({c.falha, ConsultaItau::de("CONCLUIDA")});
        sim();
        RetornoTransacao r;
        ASSERT_TRUE(vende(r, std::to_string(++n)));
        EXPECT_EQ(consultas() - consultas0, 2u);
        EXPECT_EQ(agora - t0, c.duracao);
        const auto s = carteira->situacoes();
        // Searched among all the statuses, because later ones follow it before the sale ends.
        EXPECT_NE(std::find(s.begin(), s.end(), c.situacao), s.end());
        EXPECT_EQ(s.back(), "PAGAMENTO EFETUADO.");
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, c.texto);
        EXPECT_EQ(caixas->caixas[0].titulo, c.titulo);
    }
    caixasConferidas = true;
}

TEST_F(TransacaoItau, CobrancaQueFalhaPerguntaSeTentaDeNovo) {
    // This error carries its text in mensagem instead of detail, and the box still shows it, with
    // the accents removed.
    itau.falha("PUT", "cob", {500, R"({"codigo":"500","mensagem":"Serviço indisponível"})"});
    sim();
    itau.consultas({ConsultaItau::de("CONCLUIDA")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    // The retry sends the creation again, and only one screen is opened for both attempts.
    EXPECT_EQ(itau.requisicoes("PUT", "cob").size(), 2u);
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Erro 500 - Servico indisponivel\r\n\r\nDeseja tentar novamente?");
    EXPECT_EQ(caixas->caixas[0].titulo, "Falha ao processar compra no Itaú");

    // given up: no screen, no record
    caixas->caixas.clear();
    // A 200 whose body is not JSON is treated as a failed creation. With no message to quote, the
    // box falls back to the HTTP status alone.
    itau.falha("PUT", "cob", {200, "não é JSON"});
    nao();
    RetornoTransacao r2;
    EXPECT_FALSE(vende(r2, "2"));
    EXPECT_TRUE(r2.empty());
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Erro de comunicação (200)\r\n\r\nDeseja tentar novamente?");
    // The one opening is from the first sale, so the abandoned one added none.
    EXPECT_EQ(carteira->vistos("abre").size(), 1u);
    caixasConferidas = true;
}

// Three checks that come before the charge, each stopping earlier than a request to create it.
// They are tried in one test so that the counts also show that no later step was reached.
TEST_F(TransacaoItau, SemValorSemTokenOuDesligadoNaoCobra) {
    RetornoTransacao r;
    // All zeros counts as no amount. This is decided before anything is sent, so not even a token
    // is requested.
    EXPECT_FALSE(vende(r, "1", "000"));
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Valor não informado!");
    EXPECT_EQ(caixas->caixas[0].titulo, "Transação Itaú cancelada");
    EXPECT_TRUE(itau.requisicoes().empty());

    // The right client with a wrong secret: the token is refused and the sale ends with the
    // authentication box.
    itau.credenciais("cli-itau-01", "outro");
    EXPECT_FALSE(vende(r));
    ASSERT_EQ(caixas->caixas.size(), 2u);
    EXPECT_EQ(caixas->caixas[1].titulo, "Autenticação Itaú");
    EXPECT_TRUE(itau.requisicoes("PUT", "cob").empty());
    recusasItau = {"token: invalid_client"};

    config::grava("ITAUCASH", "Habilitado", "N");
    // The failed authentication has already sent requests, so silence is measured from here and
    // not from zero.
    const std::size_t antes = itau.requisicoes().size();
    EXPECT_FALSE(vende(r));
    EXPECT_EQ(caixas->caixas.size(), 2u) << "switched off: no box";
    EXPECT_EQ(itau.requisicoes().size(), antes);
    EXPECT_TRUE(carteira->vistos().empty());
    caixasConferidas = true;
}

// An identification that would change the request's path reaches the bank encoded, as one
// segment; the bank refuses such a txid.
TEST_F(TransacaoItau, IdentificacaoNaoMudaOCaminho) {
    // The refusal by the bank leads to the question whether to try again, and this answers it.
    nao();
    RetornoTransacao r;
    EXPECT_FALSE(vende(r, "ab/../x?y#1"));
    const auto put = itau.requisicoes("PUT", "cob");
    ASSERT_EQ(put.size(), 1u);
    // The slashes, the question mark and the hash are percent-encoded, while the dots need no
    // encoding. The id already has eleven characters, so no zeros are put in front of it.
    EXPECT_EQ(put[0].alvo, "/api/pix_recebimentos/v2/cob/11222333000181Tolvaneab%2F..%2Fx%3Fy%231");
    // The refused txid left no charge behind, under this name or a shortened one.
    EXPECT_TRUE(itau.cobrancas().empty());
    recusasItau = {"cob: txid inválido: 11222333000181Tolvaneab/../x?y#1"};
    caixasConferidas = true;
}

TEST_F(TransacaoItau, QrCodeNoPinPadQueMostraFiguras) {
    // Describes a PIN pad able to show pictures; the QR code is sent to it in addition to the
    // screen.
    pinPadScope("qrcode = sim\nlargura = 240\naltura = 320");
    itau.consultas({ConsultaItau::de("CONCLUIDA")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    const auto s = carteira->situacoes();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[1], "CARREGANDO QR CODE NO PINPAD...");
    // Encerrar is switched off while the picture is being loaded and on again afterwards, so the
    // operator cannot close the sale in the middle of the transfer.
    EXPECT_EQ(carteira->vistos("encerrar|"), (std::vector<std::string>{"encerrar|off", "encerrar|on"}));
    const auto carga = eventos("ScopePPMMFileLoad(");
    ASSERT_EQ(carga.size(), 1u) << diario();
    EXPECT_NE(carga[0].find("\"QRCODE00\" tipo=49 \"" + qrPng() + "\""), std::string::npos) << carga[0];
    const auto c = chamadas();
    // The search for the close starts at the delete, which proves the order: the picture is
    // removed from the PIN pad while the connection is still open.
    const auto apaga = std::find(c.begin(), c.end(), "ScopePPMMFileDelete -> 0");
    ASSERT_NE(apaga, c.end()) << diario();
    EXPECT_NE(std::find(apaga, c.end(), "ScopePPClose -> 0"), c.end()) << diario();
}

// A charge whose picture cannot be had shows none: never the code of an earlier payment.
TEST_F(TransacaoItau, SemFiguraNaoMostraAAnterior) {
    pinPadScope("qrcode = sim\nlargura = 240\naltura = 320");
    // Three ways to get no picture: an HTTP error, a well-formed answer whose content is not
    // accepted as one, and JSON of the wrong shape.
    const fakes::RespostaCrua falhas[] = {{500, kErro500}, {200, R"({"imagem_base64":"aGVsbG8="})"}, {200, "[]"}};
    int n = 0;
    for (const auto& f : falhas) {
        SCOPED_TRACE(f.corpo);
        // Puts a picture from an "earlier payment" in place. Without it the check that the file is
        // gone would pass even if nothing deleted it.
        escreve(qrPng(), fakes::ShipayFalso::png());
        itau.falha("GET", "qrcode", f);
        itau.consultas({ConsultaItau::de("CONCLUIDA")});
        // Clears the call log, so the count of loads below covers this sale only.
        limpaDiario();
        RetornoTransacao r;
        // A missing picture does not stop the sale; it is charged, awaited and recorded as usual.
        ASSERT_TRUE(vende(r, std::to_string(++n)));
        EXPECT_EQ(carteira->abertura().cArquivoQrCode, "");
        EXPECT_FALSE(existe(qrPng()));
        EXPECT_EQ(conta("ScopePPMMFileLoad("), 0) << "nothing for the PIN pad";
    }
}

// The wait renews the token it uses once it is about to expire.
TEST_F(TransacaoItau, EsperaRenovaOToken) {
    itau.vidaToken(64);  // usable for 4 s
    // Queries fall at 2, 4 and 6 seconds. The first still uses the sale's token, the second finds
    // it used up and fetches another, and the third, 2 seconds later, reuses that one: two tokens
    // in all.
    itau.consultas({ConsultaItau::de("ATIVA"), ConsultaItau::de("ATIVA"), ConsultaItau::de("CONCLUIDA")});
    RetornoTransacao r;
    ASSERT_TRUE(vende(r));
    const auto q = itau.requisicoes("GET", "cob");
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(itau.requisicoes("POST", "token").size(), 2u) << "the sale's, then one at the query of 4 s";
    EXPECT_EQ(q.back().cabecalho("Authorization"), "Bearer " + itau.ultimoToken());
}

// A charge that is neither paid nor removed is not waited for past its life at the bank.
TEST_F(TransacaoItau, EsperaTemLimite) {
    carteira->limite(10000000);
    // No answers are scripted and nobody pays, so the charge stays open and only the time limit
    // can end the sale.
    RetornoTransacao r;
    EXPECT_FALSE(vende(r));
    EXPECT_GE(agora - t0, itau::detail::kLimitePagamentoMs);
    // The wait may overrun the limit by the last interval and the closing statuses, but by less
    // than ten seconds.
    EXPECT_LT(agora - t0, itau::detail::kLimitePagamentoMs + 10000);
    // Reaching the limit cancels the charge just as the operator's Encerrar does, so it cannot be
    // paid after the shop has stopped waiting.
    EXPECT_EQ(cancelamentos(), 1u);
    EXPECT_EQ(estado(), "REMOVIDA_PELO_USUARIO_RECEBEDOR");
    EXPECT_NE(logTransacoes().find("TRANSAÇÃO ITAU SEM PAGAMENTO"), std::string::npos);
}

}  // namespace
}  // namespace kel::teste
