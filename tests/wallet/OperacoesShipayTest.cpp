// The Shipay refund, the reprint of an order's receipt and the sweep of the off-line queue,
// against the loopback stand-in with the recorded boxes and notice: refunded at once or
// after the wait (with its countdown and its bound), the failures and their retries, the
// order fetch that fails, the reprint's title by the order's state, and the sweep's walk,
// its stop at the first failure and its switch.
#include <gtest/gtest.h>

#include "src/dialogs/AvisoCarteira.h"
#include "src/wallet/OperacoesShipay.h"
#include "wallet/AmbienteShipay.h"

namespace kel::teste {
namespace {

using namespace kel::shipay;

const char* const kErro500 = R"({"code":500,"message":"Erro interno"})";

// The refund notice as the operator would see it: "abre|title|text", "texto|text", "fecha".
class AvisoGravado {
public:
    static std::shared_ptr<AvisoGravado> instala(Voltas& voltas) {
        auto a = std::make_shared<AvisoGravado>();
        AvisoGravado* p = a.get();
        voltas += trocaAvisoCarteira([p](const std::string& t, const std::string& x) { return p->abre(t, x); });
        return a;
    }
    std::vector<std::string> vistos;
    bool aberto = false;

private:
    struct Aviso : AvisoCarteira {
        explicit Aviso(AvisoGravado& g) : g(g) {}
        ~Aviso() override {
            g.vistos.push_back("fecha");
            g.aberto = false;
        }
        void mostraTexto(const std::string& t) override { g.vistos.push_back("texto|" + t); }
        AvisoGravado& g;
    };
    std::unique_ptr<AvisoCarteira> abre(const std::string& t, const std::string& x) {
        EXPECT_FALSE(aberto) << "a second notice while one is up";
        aberto = true;
        vistos.push_back("abre|" + t + "|" + x);
        return std::make_unique<Aviso>(*this);
    }
};

class OperacoesShipay : public AmbienteShipay {
protected:
    void SetUp() override {
        AmbienteShipay::SetUp();
        aviso = AvisoGravado::instala(voltas);
        // logged in, as the start-up leaves it
        ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY());
    }
    void TearDown() override {
        EXPECT_FALSE(aviso->aberto) << "the notice was left up";
        AmbienteShipay::TearDown();
    }
    std::size_t pedidosDe(const char* metodo) const { return shipay.requisicoes(metodo, "//order/*").size(); }
    std::string estado(const std::string& id) const {
        auto p = shipay.pedido(id);
        return p ? p->estado : "(none)";
    }
    static std::string titulo(const RetornoTransacao& r) {
        const auto l = retorno::linhas(r, retorno::CupomCliente);
        return l.size() > 1 ? l[1] : "";
    }
    void linhaShipoff(const std::string& id, const char* status, const Data& d = Data{2024, 3, 6}) {
        dbf::Tabela& t = shipoff();
        ASSERT_TRUE(t.adiciona());
        t.poeTexto("IDSHIPAY", id);
        t.poeTexto("STATUS", status);
        t.poeData("DATA", d);
        t.confirma();
        t.destrava();
    }
    // The shipoff rows in record order, as "id|status".
    static std::vector<std::string> filaShipoff() {
        std::vector<std::string> v;
        for (const auto& l : linhasShipoff()) v.push_back(l.substr(0, l.rfind('|')));
        return v;
    }
    std::vector<std::string> alvos(const char* metodo) const {
        std::vector<std::string> v;
        for (const auto& q : shipay.requisicoes(metodo, "//order/*")) v.push_back(q.alvo);
        return v;
    }
    std::shared_ptr<AvisoGravado> aviso;
};

// ---- refund

TEST_F(OperacoesShipay, PagoEstornadoNaHoraComOReciboDoPedido) {
    shipay.poePedido("ord-9", "approved", 12.5, "4321");
    RetornoTransacao r;
    ASSERT_TRUE(PROCESSACANCELAMENTOSHIPAY(r, "ord-9"));
    EXPECT_EQ(estado("ord-9"), "refunded");
    EXPECT_EQ(pedidosDe("DELETE"), 1u);
    EXPECT_EQ(pedidosDe("GET"), 1u) << "the refunded order fetched for its receipt";
    const auto l = retorno::linhas(r, retorno::CupomLoja);
    ASSERT_EQ(l.size(), 13u);
    EXPECT_EQ(l[1], "TRANSAÇÃO SHIPAY CANCELADA");
    EXPECT_EQ(l[5], "Nº controle....: 4321");
    EXPECT_EQ(l[8], "Valor..........: 12,50");
    EXPECT_EQ(l[11], "ord-9");
    EXPECT_EQ(retorno::texto(r, retorno::Controle), "4321");
    EXPECT_EQ(retorno::texto(r, retorno::NomeRede), "SHIPAY");
    const auto d = shipay.requisicoes("DELETE", "//order/*");
    EXPECT_EQ(d[0].cabecalho("authorization"), "Bearer " + shipay.tokenAcesso());
    EXPECT_TRUE(d[0].corpo.empty());
    EXPECT_TRUE(aviso->vistos.empty());
}

// Still being processed: the notice counts 30 down to 1, again from 30, a fetch each second,
// until the order reads "refunded".
TEST_F(OperacoesShipay, ReembolsoPendenteContaAteEstornar) {
    shipay.poePedido("ord-7", "approved", 30, "55");
    shipay.reembolsoPendente(true);
    shipay.reembolsoApos(35);
    const std::int64_t t0 = agora;
    RetornoTransacao r;
    ASSERT_TRUE(PROCESSACANCELAMENTOSHIPAY(r, "ord-7"));
    std::vector<std::string> esperado = {"abre|Transação Shipay: ord-7|Estorno ainda em processamento, aguarde..."};
    for (int n : {30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,
                  4, 3, 2, 1, 30, 29, 28, 27, 26})
        esperado.push_back("texto|Estorno ainda em processamento, aguarde... (" + std::to_string(n) + " segundos)");
    esperado.push_back("fecha");
    EXPECT_EQ(aviso->vistos, esperado);
    EXPECT_EQ(pedidosDe("GET"), 35u);
    EXPECT_EQ(agora - t0, 35000) << "one fetch a second";
    EXPECT_EQ(titulo(r), "TRANSAÇÃO SHIPAY CANCELADA");
    EXPECT_EQ(retorno::linhas(r, retorno::CupomLoja)[8], "Valor..........: 30,00");
    EXPECT_EQ(estado("ord-7"), "refunded");
}

// A refund that stays "processing" is not waited for without end: every two rounds the
// operator says whether to go on; a "no" reports the refund as not done.
TEST_F(OperacoesShipay, EsperaDoReembolsoPerguntaACadaDuasRodadas) {
    const struct {
        const char* nome;
        std::vector<int> respostas;
        std::size_t consultas;
    } casos[] = {{"desiste na primeira", {1}, 60}, {"continua uma vez", {0, 1}, 120}};
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string id = "ord-p" + std::to_string(++n);
        shipay.poePedido(id, "approved", 10);
        shipay.reembolsoPendente(true);
        caixas->caixas.clear();
        for (int x : c.respostas) caixas->respostas.push_back(x);
        const std::size_t g0 = pedidosDe("GET");
        RetornoTransacao r;
        EXPECT_FALSE(PROCESSACANCELAMENTOSHIPAY(r, id));
        EXPECT_TRUE(r.empty());
        EXPECT_EQ(pedidosDe("GET") - g0, c.consultas);
        ASSERT_EQ(caixas->caixas.size(), c.respostas.size());
        EXPECT_EQ(caixas->caixas[0].texto, "Estorno ainda em processamento! Deseja continuar aguardando?");
        EXPECT_EQ(caixas->caixas[0].titulo, "Transação Shipay: " + id);
        EXPECT_EQ(aviso->vistos.back(), "fecha");
        EXPECT_EQ(estado(id), "refund_pending");
    }
    caixasConferidas = true;
    EXPECT_NE(logTransacoes().find("ESTORNO SHIPAY AINDA EM PROCESSAMENTO"), std::string::npos);
}

// Anything but "refunded" or "refund_pending" offers the retry; each retry sends afresh.
TEST_F(OperacoesShipay, FalhaDoEstornoOfereceNovaTentativa) {
    instalacao::define("HttpTempoLimite", "1");
    const struct {
        const char* nome;
        const char* estadoInicial;
        std::vector<fakes::RespostaCrua> falhas;
        std::vector<int> respostas;
        bool estornado;
        std::size_t cancelamentos;
        const char* estadoFinal;
    } casos[] = {
        // an unpaid order is only cancelled: not a refund
        {"não pago, só cancelado", "pending", {}, {1}, false, 1, "cancelled"},
        {"erro 500 e tenta de novo", "approved", {{500, kErro500}}, {0}, true, 2, "refunded"},
        {"lento demais e tenta de novo", "approved", {{200, R"({"status":"refunded"})", 1500}}, {0}, true, 2, "refunded"},
        {"resposta que não é objeto e desiste", "approved", {{200, "[\"refunded\"]"}}, {1}, false, 1, "approved"},
        {"já estornado", "refunded", {}, {1}, false, 1, "refunded"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string id = "ord-f" + std::to_string(++n);
        shipay.poePedido(id, c.estadoInicial, 20);
        for (const auto& f : c.falhas) shipay.falha("DELETE", "//order/*", f);
        caixas->caixas.clear();
        for (int x : c.respostas) caixas->respostas.push_back(x);
        const std::size_t d0 = pedidosDe("DELETE");
        RetornoTransacao r;
        EXPECT_EQ(PROCESSACANCELAMENTOSHIPAY(r, id), c.estornado);
        EXPECT_EQ(r.empty(), !c.estornado);
        EXPECT_EQ(pedidosDe("DELETE") - d0, c.cancelamentos);
        EXPECT_EQ(estado(id), c.estadoFinal);
        ASSERT_EQ(caixas->caixas.size(), c.respostas.size());
        for (const auto& cx : caixas->caixas) {
            EXPECT_EQ(cx.texto, "Falha ao estornar pagamento! Tentar novamente?");
            EXPECT_EQ(cx.titulo, "Transação Shipay");
        }
    }
    caixasConferidas = true;
    recusasEsperadas = {"order cancel: Order cannot be cancelled"};
}

// The fetch of a refunded order tries again a second apart, asks after five failures, and
// a refund whose order cannot be fetched still stands, with what is known of it.
TEST_F(OperacoesShipay, ConsultaDoPedidoEstornadoTemLimite) {
    const struct {
        const char* nome;
        int falhas;
        std::vector<int> respostas;
        std::size_t consultas;
        const char* valor;
    } casos[] = {
        {"volta na terceira", 2, {}, 3, "15,00"},
        {"volta depois da pergunta", 7, {0}, 8, "15,00"},
        {"desiste", 5, {1}, 5, "0,00"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string id = "ord-c" + std::to_string(++n);
        shipay.poePedido(id, "approved", 15, "77");
        shipay.falha("GET", "//order/*", {500, kErro500, 0, c.falhas});
        caixas->caixas.clear();
        for (int x : c.respostas) caixas->respostas.push_back(x);
        const std::size_t g0 = pedidosDe("GET");
        const std::int64_t t0 = agora;
        RetornoTransacao r;
        ASSERT_TRUE(PROCESSACANCELAMENTOSHIPAY(r, id));
        EXPECT_EQ(pedidosDe("GET") - g0, c.consultas);
        EXPECT_EQ(agora - t0, static_cast<std::int64_t>(c.consultas - 1) * 1000) << "a second between fetches";
        ASSERT_EQ(caixas->caixas.size(), c.respostas.size());
        for (const auto& cx : caixas->caixas) EXPECT_EQ(cx.texto, "Falha ao obter pagamento! Tentar novamente?");
        EXPECT_EQ(titulo(r), "TRANSAÇÃO SHIPAY CANCELADA");
        EXPECT_EQ(retorno::texto(r, retorno::IdPix), id);
        EXPECT_EQ(retorno::linhas(r, retorno::CupomLoja)[8], std::string("Valor..........: ") + c.valor);
    }
    caixasConferidas = true;
    EXPECT_NE(logTransacoes().find("ESTORNO SHIPAY SEM OS DADOS DO PEDIDO"), std::string::npos);
}

TEST_F(OperacoesShipay, EstornoDesligadoNaoPedeNada) {
    shipay.poePedido("ord-1", "approved", 5);
    config::grava("SHIPAY", "Habilitado", "N");
    const std::size_t antes = shipay.requisicoes().size();
    RetornoTransacao r;
    EXPECT_FALSE(PROCESSACANCELAMENTOSHIPAY(r, "ord-1"));
    EXPECT_EQ(shipay.requisicoes().size(), antes);
    EXPECT_EQ(estado("ord-1"), "approved");
}

// ---- reprint

TEST_F(OperacoesShipay, ReimpressaoComOTituloDoEstadoAtual) {
    comecaAs(16, 45, 10, Data{2024, 3, 7});
    const struct {
        const char* estado;
        const char* titulo;
    } casos[] = {{"approved", "TRANSAÇÃO SHIPAY CONCLUÍDA"}, {"refunded", "TRANSAÇÃO SHIPAY CANCELADA"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estado);
        const std::string id = std::string("ord-") + c.estado;
        shipay.poePedido(id, c.estado, 12.5, "4321", "picpay");
        RetornoTransacao r;
        PROCESSAREIMPRESSAOSHIPAY(r, id);
        EXPECT_EQ(titulo(r), c.titulo);
        const auto l = retorno::linhas(r, retorno::CupomCliente);
        ASSERT_EQ(l.size(), 13u);
        EXPECT_EQ(l[6], "Carteira.......: picpay");
        EXPECT_EQ(l[7], "Data/hora......: 07/03/2024 - 16:45:10") << "the reprint's date and time";
        EXPECT_EQ(l[8], "Valor..........: 12,50");
        EXPECT_EQ(retorno::texto(r, retorno::Controle), "4321");
    }
    EXPECT_EQ(pedidosDe("DELETE"), 0u);
}

TEST_F(OperacoesShipay, ReimpressaoQueFalhaPerguntaSeTentaDeNovo) {
    shipay.poePedido("ord-1", "approved", 8);
    const struct {
        const char* nome;
        std::vector<fakes::RespostaCrua> falhas;
        std::vector<int> respostas;
        bool obtido;
    } casos[] = {
        {"erro e tenta de novo", {{500, kErro500}}, {0}, true},
        {"sem status e desiste", {{200, R"({"order_id":"ord-1"})"}}, {1}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const auto& f : c.falhas) shipay.falha("GET", "//order/*", f);
        caixas->caixas.clear();
        for (int x : c.respostas) caixas->respostas.push_back(x);
        RetornoTransacao r;
        PROCESSAREIMPRESSAOSHIPAY(r, "ord-1");
        EXPECT_EQ(!r.empty(), c.obtido);
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, "Falha ao obter pagamento! Tentar novamente?");
        EXPECT_EQ(caixas->caixas[0].titulo, "Transação Shipay");
    }
    caixasConferidas = true;
}

// ---- the off-line queue

// Both pending rows are visited in id order (not in the order they were queued); the one
// Shipay cancelled is settled, the one whose refund is still processing waits.
TEST_F(OperacoesShipay, VarreduraVisitaEmOrdemEResolveOsCancelados) {
    shipay.poePedido("ord-b", "approved", 10);
    shipay.poePedido("ord-a", "pending", 10);
    shipay.poePedido("ord-c", "pending", 10);
    shipay.reembolsoPendente(true);
    linhaShipoff("ord-b", "P");
    linhaShipoff("ord-a", "P");
    linhaShipoff("ord-c", "R", Data{2024, 3, 5});  // settled earlier: not sent again
    VERIFICASEHATRANSACOESSHIPAYACANCELAR();
    EXPECT_EQ(alvos("DELETE"), (std::vector<std::string>{"//order/ord-a", "//order/ord-b"}));
    EXPECT_EQ(linhasShipoff(), (std::vector<std::string>{"ord-b|P|20240306", "ord-a|R|20240306", "ord-c|R|20240305"}));
    EXPECT_EQ(estado("ord-a"), "cancelled");
    EXPECT_EQ(estado("ord-b"), "refund_pending");
    EXPECT_EQ(estado("ord-c"), "pending");
    // the next tick sends only what is still pending
    VERIFICASEHATRANSACOESSHIPAYACANCELAR();
    EXPECT_EQ(alvos("DELETE"), (std::vector<std::string>{"//order/ord-a", "//order/ord-b", "//order/ord-b"}));
    EXPECT_EQ(filaShipoff(), (std::vector<std::string>{"ord-b|P", "ord-a|R", "ord-c|R"}));
    EXPECT_TRUE(caixas->caixas.empty()) << "the sweep shows nothing";
}

// The first request that fails ends the sweep quietly: every row stays pending and no
// other request goes out; the next tick with Shipay back settles them.
TEST_F(OperacoesShipay, VarreduraParaNaPrimeiraFalha) {
    for (const char* id : {"ord-1", "ord-2", "ord-3"}) {
        shipay.poePedido(id, "pending", 10);
        linhaShipoff(id, "P");
    }
    const struct {
        const char* nome;
        std::function<void()> prepara, desfaz;
        std::vector<std::string> recusas;
    } casos[] = {
        {"erro 500", [this] { shipay.falha("DELETE", "//order/*", {500, kErro500}); }, [] {}, {}},
        {"fora do ar", [this] { shipay.derruba(); }, [this] { shipay.levanta(); }, {}},
        // an expired token is not renewed by the sweep
        {"token vencido", [this] { shipay.revogaTokens(); }, [this] { ASSERT_TRUE(EFETUAAUTENTICACAOSHIPAY()); },
         {"order cancel: Unauthorized"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto antes = shipay.requisicoes().size();
        c.prepara();
        VERIFICASEHATRANSACOESSHIPAYACANCELAR();
        EXPECT_LE(shipay.requisicoes().size() - antes, 1u) << "nothing after the failure";
        c.desfaz();
        EXPECT_EQ(filaShipoff(), (std::vector<std::string>{"ord-1|P", "ord-2|P", "ord-3|P"}));
    }
    VERIFICASEHATRANSACOESSHIPAYACANCELAR();
    EXPECT_EQ(filaShipoff(), (std::vector<std::string>{"ord-1|R", "ord-2|R", "ord-3|R"}));
    EXPECT_TRUE(caixas->caixas.empty());
    recusasEsperadas = {"order cancel: Unauthorized"};
}

// An order Shipay refuses for itself (here one it does not know) stays pending and is logged;
// the orders behind it are still cancelled, where a stop would hold them back for good.
TEST_F(OperacoesShipay, VarreduraPassaPorPedidoRecusado) {
    shipay.poePedido("ord-2", "pending", 10);
    linhaShipoff("ord-1", "P");  // unknown to Shipay
    linhaShipoff("ord-2", "P");
    VERIFICASEHATRANSACOESSHIPAYACANCELAR();
    EXPECT_EQ(alvos("DELETE"), (std::vector<std::string>{"//order/ord-1", "//order/ord-2"}));
    EXPECT_EQ(filaShipoff(), (std::vector<std::string>{"ord-1|P", "ord-2|R"}));
    EXPECT_EQ(estado("ord-2"), "cancelled");
    EXPECT_TRUE(caixas->caixas.empty());
    recusasEsperadas = {"order cancel: Order not found"};
}

TEST_F(OperacoesShipay, VarreduraDesligadaNaoEnviaNada) {
    shipay.poePedido("ord-1", "pending", 10);
    linhaShipoff("ord-1", "P");
    config::grava("SHIPAY", "Habilitado", "N");
    const auto antes = shipay.requisicoes().size();
    VERIFICASEHATRANSACOESSHIPAYACANCELAR();
    EXPECT_EQ(shipay.requisicoes().size(), antes);
    EXPECT_EQ(filaShipoff(), (std::vector<std::string>{"ord-1|P"}));
}

// A queued id never changes the request's path.
TEST_F(OperacoesShipay, VarreduraCodificaOId) {
    shipay.poePedido("x/../wallets?a=1", "pending", 10);
    linhaShipoff("x/../wallets?a=1", "P");
    VERIFICASEHATRANSACOESSHIPAYACANCELAR();
    EXPECT_EQ(alvos("DELETE"), (std::vector<std::string>{"//order/x%2F..%2Fwallets%3Fa%3D1"}));
    EXPECT_EQ(filaShipoff(), (std::vector<std::string>{"x/../wallets?a=1|R"}));
    EXPECT_TRUE(shipay.requisicoes("GET", "//wallets").empty());
}

}  // namespace
}  // namespace kel::teste
