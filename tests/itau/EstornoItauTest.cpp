// The refund and the reprint of an Itau charge against the loopback stand-in: the refund's
// path and exact body, a charge already refunded, one not paid, refused or unfinished
// refunds, a paid amount that does not read as one, and the receipt rebuilt for a reprint.
#include <gtest/gtest.h>

#include <functional>

#include "itau/AmbienteItau.h"

namespace kel::teste {
namespace {

using namespace kel::itau;
using fakes::ConsultaItau;

class EstornoItau : public AmbienteItau {
protected:
    void SetUp() override {
        AmbienteItau::SetUp();
        itau.criaCobranca(pago, "12.50", true);
        itau.criaCobranca(aberto, "7.00", false);
    }
    // Counts the refund requests since the start of the test, whether they succeeded or not. A
    // test with several calls has to compare differences.
    std::size_t devolucoes() const { return itau.requisicoes("PUT", "devolucao").size(); }
    const std::string pago = txid("00000001234");
    const std::string aberto = txid("00000005555");
};

TEST_F(EstornoItau, EstornaOPagoComOValorPago) {
    RetornoTransacao r;
    ASSERT_TRUE(PROCESSACANCELAMENTOITAU(r, pago, "5678"));
    const auto c = itau.cobranca(pago);
    ASSERT_TRUE(c);
    const auto d = itau.requisicoes("PUT", "devolucao");
    ASSERT_EQ(d.size(), 1u);
    // The refund is addressed by the payment's endToEnd, not by the charge's txid. Its own id
    // comes from the control number of the cancel: "5678" is padded to "00000005678" and goes
    // through the same txid() as a sale.
    EXPECT_EQ(d[0].alvo, "/api/pix_recebimentos/v2/pix/" + c->endToEnd + "/devolucao/" + txid("00000005678"));
    // The amount is what the bank says was paid. The caller passes only the charge's id and a
    // control number, so 12.50 can only come from the query.
    EXPECT_EQ(d[0].corpo, "{ \"valor\": \"12.50\" }");
    EXPECT_EQ(d[0].cabecalho("authorization"), "Bearer " + itau.ultimoToken());
    EXPECT_EQ(d[0].cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(c->devolucoes, (std::vector<std::string>{txid("00000005678")}));
    const auto g = itau.requisicoes("GET", "cob");
    // One query, made before the refund. The record and receipt are built without reading the
    // charge a second time.
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].alvo, "/api/pix_recebimentos/v2/cob/" + pago);
    using namespace retorno;
    EXPECT_EQ(texto(r, NomeRede), "ITAU");
    // The record carries the control number of the original sale (1234), not the one given for the
    // cancel (5678).
    EXPECT_EQ(texto(r, Controle), "00000001234");
    EXPECT_EQ(texto(r, IdPix), pago);
    const auto l = retorno::linhas(r, CupomLoja);
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[1], "TRANSAÇÃO ITAU DIGITAL CASH CANCELADA");
    EXPECT_EQ(l[2], std::string(37, '-'));
    EXPECT_EQ(l[7], "Valor..........: 12,50");
    EXPECT_TRUE(caixas->caixas.empty());
}

// A charge refunded before: the alert, and no refund is sent.
TEST_F(EstornoItau, JaEstornadoNaoEstornaDeNovo) {
    RetornoTransacao r;
    ASSERT_TRUE(PROCESSACANCELAMENTOITAU(r, pago, "1"));
    RetornoTransacao r2;
    // The second cancel uses another control number, so its refund id would be new. What stops it
    // is the refund already listed in the charge, not a repeated id.
    EXPECT_FALSE(PROCESSACANCELAMENTOITAU(r2, pago, "2"));
    EXPECT_TRUE(r2.empty());
    EXPECT_EQ(devolucoes(), 1u);
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Pagamento selecionado já foi estornado!");
    EXPECT_EQ(caixas->caixas[0].titulo, "Estorno de transação Itaú");
    EXPECT_EQ(caixas->caixas[0].icone, Icone::Exclamacao);
    caixasConferidas = true;
}

// Every other end asks whether to try again; "Não" gives false with no record.
TEST_F(EstornoItau, FalhasPerguntamSeTentaDeNovo) {
    const struct {
        const char* nome;
        std::function<void()> prepara;
        std::string txid;
        const char* texto;
        std::size_t devolucoes_;
    } casos[] = {
        {"não paga", nullptr, aberto, "Formato do pagamento inválido", 0},
        {"erro na consulta", [this] { itau.falha("GET", "cob", {404, R"({"status":404,"detail":"Cobrança não encontrada"})"}); },
         pago, "Erro 404 - Cobranca nao encontrada", 0},
        {"situação que não se estorna",
         [this] {
             // The answer has a payment with a readable amount, so only the status ATIVA can be
             // the reason for refusing.
             itau.consultas({ConsultaItau::resposta(200, R"({"status":"ATIVA","txid":"x","pix":[{"endToEndId":"E1","valor":"1.00"}]})")});
         },
         pago, "Status do pagamento inválido para estorno", 0},
        {"valor que não é um número",
         [this] {
             // Once decoded, the amount holds quotes and a comma: 1.00", "x": "y. Pasted into the
             // refund's body it would add a member x, so it has to be rejected before any PUT is
             // sent.
             itau.consultas({ConsultaItau::resposta(
                 200, R"({"status":"CONCLUIDA","pix":[{"endToEndId":"E1","valor":"1.00\", \"x\": \"y"}]})")});
         },
         pago, "Formato do pagamento inválido", 0},
        {"devolução recusada", [this] { itau.falha("PUT", "devolucao", {400, R"({"status":400,"detail":"Saldo insuficiente"})"}); },
         pago, "Erro 400 - Saldo insuficiente", 1},
        {"devolução em processamento", [this] { itau.devolucaoEmProcessamento(true); }, pago,
         "Status inválido ou estono mal-sucedido", 1},
    };
    // The request count keeps growing across rows, so each row is measured from the total the
    // previous one left. The last two rows bring it to 1 and then 2, and each counts as 1.
    std::size_t devolucoes0 = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->caixas.clear();
        if (c.prepara) c.prepara();
        // The answer is prepared before the call because the question is asked, and answered,
        // inside it.
        nao();
        RetornoTransacao r;
        EXPECT_FALSE(PROCESSACANCELAMENTOITAU(r, c.txid, "9"));
        EXPECT_TRUE(r.empty());
        EXPECT_EQ(devolucoes() - devolucoes0, c.devolucoes_);
        devolucoes0 = devolucoes();
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, std::string(c.texto) + "\r\nTentar novamente?");
        EXPECT_EQ(caixas->caixas[0].titulo, "Falha no estorno de pagamento Itaú");
    }
    caixasConferidas = true;
}

// "Sim" sends the query afresh.
TEST_F(EstornoItau, TentaDeNovoEEstorna) {
    // Only the first query is made to fail. The repeated one gets the real charge, which is paid,
    // so the refund goes ahead: two queries, one refund.
    itau.falha("GET", "cob", {500, R"({"status":500,"detail":"x"})"});
    sim();
    RetornoTransacao r;
    ASSERT_TRUE(PROCESSACANCELAMENTOITAU(r, pago, "9"));
    EXPECT_EQ(itau.requisicoes("GET", "cob").size(), 2u);
    EXPECT_EQ(devolucoes(), 1u);
    caixasConferidas = true;
}

// Two reasons to stop before any query. With wrong credentials there is a box about the
// authentication; with the Itau option switched off, cancel and reprint both return silently,
// which is why the box count stays at 1 to the end.
TEST_F(EstornoItau, SemTokenOuDesligadoNaoEstorna) {
    itau.credenciais("outro", "x");
    RetornoTransacao r;
    EXPECT_FALSE(PROCESSACANCELAMENTOITAU(r, pago, "9"));
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].titulo, "Autenticação Itaú");
    config::grava("ITAUCASH", "Habilitado", "N");
    EXPECT_FALSE(PROCESSACANCELAMENTOITAU(r, pago, "9"));
    PROCESSAREIMPRESSAOITAU(r, pago);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(caixas->caixas.size(), 1u);
    EXPECT_TRUE(itau.requisicoes("GET", "cob").empty());
    recusasItau = {"token: invalid_client"};
    caixasConferidas = true;
}

// Follows one charge through its life: reprinted as paid, refunded, then reprinted as cancelled.
// The title is chosen from what the bank reports at the moment of the reprint, so nothing about
// the earlier sale has to be kept locally.
TEST_F(EstornoItau, Reimpressao) {
    RetornoTransacao r;
    PROCESSAREIMPRESSAOITAU(r, pago);
    EXPECT_EQ(retorno::linhas(r, retorno::CupomCliente)[1], "TRANSAÇÃO ITAU DIGITAL CASH CONCLUÍDA");
    EXPECT_EQ(retorno::texto(r, retorno::Hora), "091542");
    const auto g = itau.requisicoes("GET", "cob");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].cabecalho("authorization"), "Bearer " + itau.ultimoToken());

    RetornoTransacao e;
    ASSERT_TRUE(PROCESSACANCELAMENTOITAU(e, pago, "9"));
    // A fresh record is used here, since r still holds the first reprint and would hide a call
    // that filled in nothing.
    RetornoTransacao r2;
    PROCESSAREIMPRESSAOITAU(r2, pago);
    EXPECT_EQ(retorno::linhas(r2, retorno::CupomCliente)[1], "TRANSAÇÃO ITAU DIGITAL CASH CANCELADA");

    // an unpaid charge has no receipt
    nao();
    // The reprint returns no result, so an empty record is the only sign of failure its caller
    // gets.
    RetornoTransacao r3;
    PROCESSAREIMPRESSAOITAU(r3, aberto);
    EXPECT_TRUE(r3.empty());
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Formato do pagamento inválido\r\nTentar novamente?");
    EXPECT_EQ(caixas->caixas[0].titulo, "Falha na obtenção de pagamento Itaú");
    caixasConferidas = true;
}

}  // namespace
}  // namespace kel::teste
