// Sale requests: the sale type from "@", from 730-732 or 011-000 or from the menu, the "66"
// refusals, the road taken, the answer's fields, the SiTef presets and the cheaper-option
// advice.
#include <gtest/gtest.h>

#include "Venda.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "support/PastaImutavel.h"

namespace kel::teste {
namespace {

// What the back-end side was asked.
struct Chamada {
    std::string road;  // "debito", "credito", "carteiras", "shipay", "itau", "sitef"
    // A value of -1 means the road has no such argument. The debit hook leaves tipo and parcelas
    // at -1, and the wallets leave all three.
    int nAVista = -1, tipo = -1, parcelas = -1;
    bool flag = false;
    // For shipay and itau, titulo holds the request's id, not a card title. Those hooks have no
    // title argument, and the tests need to see which id was passed.
    std::string titulo, centavos, tela;
};

// Fixture for whole sale requests. Each road's hook notes its arguments in chamadas, fills the
// record and returns aprova, so a test sends a request with crt() and then checks both what the
// back-end was asked and what the POS was answered.
class Venda : public VendaFixture {
protected:
    void SetUp() override {
        // The base must run first. It replaces ganchosVenda() with a fresh GanchosVenda, which
        // would wipe any hooks set before it.
        VendaFixture::SetUp();
        configura("PRN", "EnviarCampo729", "S");  // no CNF wait unless a test wants it
        auto& g = ganchosVenda();
        g.debitoScope = [this](const std::string& c, const std::string& t, RetornoTransacao& r, int av,
                               const std::string& titulo) {
            // The braces fill Chamada in field order: road, nAVista, tipo, parcelas, flag, titulo,
            // centavos, tela. A field added or moved in the struct must be matched in each of
            // these lists.
            chamadas.push_back({"debito", av, -1, -1, false, titulo, c, t});
            r = registro("d");
            return aprova;
        };
        g.creditoScope = [this](const std::string& c, const std::string& t, RetornoTransacao& r, int av, int& tipo,
                                int parcelas, bool flag) {
            // Noted before tipo can change below, so the entry keeps the type the sale asked for,
            // not the one the back-end returned.
            chamadas.push_back({"credito", av, tipo, parcelas, flag, "", c, t});
            r = registro("c");
            // tipo is a reference into the caller, so writing to it plays a back-end that settles
            // on another kind of instalments. Zero leaves it as it came.
            if (trocaTipoPara) tipo = trocaTipoPara;
            return aprova;
        };
        g.carteirasDigitaisScope = [this](const std::string& c, const std::string& t, RetornoTransacao& r) {
            chamadas.push_back({"carteiras", -1, -1, -1, false, "", c, t});
            r = registro("w");
            return aprova;
        };
        // Builds one hook per wallet, differing just in the road name. The name is captured as a
        // pointer, which is fine for string literals because they last for the whole program.
        auto carteira = [this](const char* nome) {
            return [this, nome](const std::string& id, const std::string& c, RetornoTransacao& r) {
                chamadas.push_back({nome, -1, -1, -1, false, id, c, ""});
                r = registro("pix");
                // The sale copies this id to the row's IDSHIPAY column and to the log, for both
                // wallets.
                retorno::setTexto(r, retorno::IdPix, "id-77");
                return aprova;
            };
        };
        g.shipay = carteira("shipay");
        g.itau = carteira("itau");
        g.selecionaFormaDePagamento = [this](std::optional<int> k) {
            // An absent card type is noted as -99 to keep it apart from 0, which the menu receives
            // when the type flag is on but the request has no 731-000.
            menus.push_back(k ? *k : -99);
            return escolhaMenu;
        };
        // Keeps the list and caption offered to the operator, then answers with escolhaEspecial, a
        // sale type such as 32.
        g.selecionaOutrosCartoes = [this](const CartoesEspeciais& c, const std::string& outros) {
            especiais = c;
            outrosTexto = outros;
            return escolhaEspecial;
        };
    }
    // Sends a CRT with id 77 and 1000 cents and handles it before returning, so the answer can be
    // read on the next line. Tests of other amounts or ids call atende() directly.
    void crt(const std::vector<std::pair<std::string, std::string>>& campos) {
        auto c = campos;
        c.insert(c.begin(), {"003-000", "1000"});
        atende(pedido("CRT", "77", c));
    }
    // The back-end must have been called exactly once. ASSERT_EQ cannot be used in a function that
    // returns a value, so with no calls the test is marked failed and an empty Chamada is returned
    // instead of reading past the end.
    Chamada unica() {
        EXPECT_EQ(chamadas.size(), 1u);
        return chamadas.empty() ? Chamada{} : chamadas[0];
    }

    std::vector<Chamada> chamadas;
    std::vector<int> menus;
    CartoesEspeciais especiais;
    std::string outrosTexto;
    // Zero is "nothing chosen": the menu was left, and the sale ends with 009-000 = 77. For
    // trocaTipoPara it means the back-end keeps the type.
    int escolhaMenu = 0, escolhaEspecial = 0, trocaTipoPara = 0;
    // The hooks read this through the fixture when they are called, so a test can turn approval
    // off halfway.
    bool aprova = true;
};

// With "@" the POS has already decided, so a type that is switched off is refused outright, with
// no message box and no menu to pick another.
TEST_F(Venda, ArrobaRecusaTiposDesligadosCom66SemJanelaNemBackEnd) {
    struct Caso {
        const char* tipo;
        const char* secao;
        const char* chave;
        const char* valor;  // nullptr: the setting absent
    } casos[] = {
        {"10", "PRN", "HabilitarTEF", "N"},       {"20", "PRN", "HabilitarTEF", "N"},
        {"11", "PRN", "CreditoParcelado", "N"},   {"12", "PRN", "CreditoParcelado", "N"},
        {"21", "PRN", "DebitoPreDatado", "N"},    {"30", "PRN", "UtilizaTicketCar", "N"},
        {"31", "PRN", "UtilizaMaxiFrota", "N"},   {"32", "PRN", "UtilizaValeCard", "N"},
        {"50", "PRN", "CarteirasDigitais", nullptr}, {"51", "SHIPAY", "Habilitado", nullptr},
        {"52", "ITAUCASH", "Habilitado", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        // The three wallet cases write nothing: an absent setting must count as off for them,
        // while the other types need an explicit "N".
        if (c.valor) configura(c.secao, c.chave, c.valor);
        // The fixture's list grows with each request. Clearing it lets the check below prove that
        // this refusal made exactly one closing call.
        fechamentos.clear();
        crt({{"011-000", c.tipo}, {"900-000", "@"}});
        EXPECT_EQ(resposta().get("009-000"), "66");
        EXPECT_TRUE(chamadas.empty());
        EXPECT_TRUE(menus.empty());
        EXPECT_EQ(fechamentos, std::vector<int>{0});  // the pending transaction undone
        // Switched on again so that the next case is refused for its own setting and not for one
        // left over from this case.
        if (c.valor) configura(c.secao, c.chave, "S");
    }
    // Checked once after the loop, since neither list is cleared inside it: no refusal showed a
    // box or wrote a row.
    EXPECT_TRUE(alertas->caixas.empty());
    EXPECT_TRUE(linhas().empty());
}

// (request fields, settings) -> the road and the answer's 011/731/732/017.
TEST_F(Venda, TipoDaVendaRoteamentoERespostas) {
    // Each case gives the request and settings, then the expected call, then the expected answer.
    // For example, 731-000 = 1 with 732-000 = 2 and 018-000 = 4 becomes type 12 in 4 instalments
    // and is answered with 017-000 = 1, while 732-000 = 3 becomes type 11 and is answered with 0.
    struct Caso {
        const char* nome;
        std::vector<std::pair<std::string, std::string>> campos;
        std::vector<std::pair<std::string, std::string>> config;
        std::string road;
        // nAVista is 1 for a sale paid at once and 0 for a pre-dated or instalment sale.
        int nAVista, tipo, parcelas;
        // On the credit road this is true when the request fixed the type and false when the
        // operator picked it from the menu.
        bool flag;
        // An empty r017 means the field must be missing from the answer, as it is for sales
        // without instalments.
        std::string titulo, r011, r731, r732, r017;
    } casos[] = {
        {"@ credito a vista", {{"011-000", "10"}, {"900-000", "@"}}, {}, "credito", 1, 0, 0, true, "", "10", "1", "1", ""},
        {"@ debito", {{"011-000", "20"}, {"900-000", "@"}}, {}, "debito", 1, -1, -1, false, "", "20", "2", "1", ""},
        {"@ pre-datado", {{"011-000", "21"}, {"900-000", "@"}}, {}, "debito", 0, -1, -1, false, "", "21", "2", "4", ""},
        {"@ parcelado loja", {{"011-000", "11"}, {"018-000", "3"}, {"900-000", "@"}}, {}, "credito", 0, 11, 3, true,
         "", "11", "1", "3", "0"},
        {"@ ticketcar", {{"011-000", "30"}, {"900-000", "@"}}, {}, "debito", 1, -1, -1, false, "", "20", "3", "1", ""},
        {"@ maxifrota", {{"011-000", "31"}, {"900-000", "@"}}, {}, "debito", 1, -1, -1, false, "MAXIFROTA", "20", "3",
         "1", ""},
        {"@ valecard", {{"011-000", "32"}, {"900-000", "@"}}, {}, "debito", 1, -1, -1, false, "VALECARD", "20", "3",
         "1", ""},
        {"@ carteiras", {{"011-000", "50"}, {"900-000", "@"}}, {{"CarteirasDigitais", "S"}}, "carteiras", -1, -1, -1,
         false, "", "50", "2", "1", ""},
        {"730-732 emissor", {{"730-000", "1"}, {"731-000", "1"}, {"732-000", "2"}, {"018-000", "4"}},
         {{"TipoVendaAutomacao", "S"}}, "credito", 0, 12, 4, true, "", "12", "1", "2", "1"},
        {"730-732 loja sem 730", {{"731-000", "1"}, {"732-000", "3"}}, {{"TipoVendaAutomacao", "S"}}, "credito", 0,
         11, 0, true, "", "11", "1", "3", "0"},
        {"730-732 a vista", {{"730-000", "1"}, {"731-000", "1"}, {"732-000", "1"}}, {{"TipoVendaAutomacao", "S"}},
         "credito", 1, 0, 0, true, "", "10", "1", "1", ""},
        {"730-732 debito pre", {{"731-000", "2"}, {"732-000", "4"}}, {{"TipoVendaAutomacao", "S"}}, "debito", 0, -1,
         -1, false, "", "21", "2", "4", ""},
        {"voucher sem frotas e debito", {{"731-000", "3"}}, {{"TipoVendaAutomacao", "S"}}, "debito", 1, -1, -1, false,
         "", "20", "2", "1", ""},
        {"730 2 usa 011", {{"730-000", "2"}, {"731-000", "1"}, {"732-000", "1"}, {"011-000", "20"}},
         {{"TipoVendaAutomacao", "S"}}, "debito", 1, -1, -1, false, "", "20", "2", "1", ""},
        {"011 sem flag de tipo vai ao menu", {{"011-000", "20"}}, {}, "credito", 1, 0, 0, false, "", "10", "1", "1", ""},
    };
    // Used by the last case alone: without "@" or the type flag, its 011-000 = 20 is ignored and
    // the menu's 10 makes it a credit sale at sight.
    escolhaMenu = 10;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Settings outlive a case, so both switches go back to "N" before the case applies its
        // own.
        configura("PRN", "TipoVendaAutomacao", "N");
        configura("PRN", "CarteirasDigitais", "N");
        for (const auto& [k, v] : c.config) configura("PRN", k, v);
        chamadas.clear();
        crt(c.campos);
        Chamada ch = unica();
        EXPECT_EQ(ch.road, c.road);
        EXPECT_EQ(ch.nAVista, c.nAVista);
        EXPECT_EQ(ch.tipo, c.tipo);
        EXPECT_EQ(ch.parcelas, c.parcelas);
        EXPECT_EQ(ch.flag, c.flag);
        EXPECT_EQ(ch.titulo, c.titulo);
        EXPECT_EQ(ch.centavos, "1000");
        // Credit without the flag is the menu case. In the others the type came from the request,
        // so asking the operator would be an error.
        if (c.road != "credito" || c.flag) {
            EXPECT_TRUE(menus.empty());
        }
        menus.clear();
        Campos r = resposta();
        EXPECT_EQ(r.get("009-000"), "0");
        EXPECT_EQ(r.get("011-000"), c.r011);
        EXPECT_EQ(r.get("731-000"), c.r731);
        EXPECT_EQ(r.get("732-000"), c.r732);
        // The default text tells a missing 017-000 from one that is present.
        EXPECT_EQ(r.get("017-000", "(none)"), c.r017.empty() ? "(none)" : c.r017);
    }
    EXPECT_TRUE(alertas->caixas.empty());
}

// When no sale type can be worked out, the menu opens, and it is told the card type from 731-000
// just when TipoVendaAutomacao is on.
TEST_F(Venda, SemTipoOMenuRecebeOTipoDeCartaoSoComAFlagDeTipo) {
    configura("PRN", "TipoVendaAutomacao", "S");
    // Debit (2) combined with store instalments (3) is not a sale type, so the menu is asked and
    // receives the 2.
    crt({{"731-000", "2"}, {"732-000", "3"}});
    EXPECT_EQ(menus, std::vector<int>{2});
    EXPECT_EQ(resposta().get("009-000"), "77");  // the menu was left
    EXPECT_EQ(fechamentos, std::vector<int>{0});
    configura("PRN", "TipoVendaAutomacao", "N");
    crt({{"731-000", "2"}});
    // The list is not cleared between requests: 2 is from the first one, and -99 shows that the
    // second passed no card type although 731-000 was sent.
    EXPECT_EQ(menus, (std::vector<int>{2, -99}));
    // "@" with no type: the POS decides, nobody is asked.
    crt({{"900-000", "@"}});
    EXPECT_EQ(menus.size(), 2u);
    EXPECT_EQ(resposta().get("009-000"), "77");
    EXPECT_TRUE(chamadas.empty());
    EXPECT_TRUE(linhas().empty());
}

// Without "@" a type that is switched off is not refused with 66: the operator is told why and may
// still choose another form from the menu.
TEST_F(Venda, TipoDo011DesligadoAvisaEAbreOMenu) {
    configura("PRN", "TipoVendaAutomacao", "S");
    struct Caso {
        const char* tipo;
        const char* descricao;
    } casos[] = {{"31", "Cartão NUTRICASH - MAXIFROTA"}, {"32", "Cartão VALECARD - FROTA"},
                 {"50", "Carteiras Digitais"},           {"51", "Shipay"},
                 {"52", "Pix Itaú"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        // The box needs an answer queued before the request runs, because crt() returns after the
        // whole sale has been handled.
        alertas->respostas.push_back(0);
        menus.clear();
        crt({{"011-000", c.tipo}});
        ASSERT_EQ(alertas->caixas.size(), 1u);
        EXPECT_EQ(alertas->caixas[0].texto,
                  std::string("Sistema não configurado para utilizar esta forma de venda:\r\n") + c.descricao);
        EXPECT_EQ(alertas->caixas[0].titulo, "Zurivudovud EDO");
        alertas->caixas.clear();
        // The type flag is on but the request has no 731-000, so the menu receives 0 and not an
        // absent type.
        EXPECT_EQ(menus, std::vector<int>{0});
    }
    configura("PRN", "HabilitarTEF", "N");
    alertas->respostas.push_back(0);
    crt({{"011-000", "20"}});
    EXPECT_EQ(alertas->caixas.at(0).texto,
              "Sistema não configurado para utilizar esta forma de venda:\r\nCartão de Crédito/Débito");
    alertas->caixas.clear();
    crt({{"011-000", "30"}});  // not a type of 011-000: no message
    EXPECT_TRUE(alertas->caixas.empty());
    EXPECT_TRUE(chamadas.empty());
}

// A voucher (731-000 = 3) needs a choice between fleet cards once one of them is enabled. With
// none enabled it goes straight to debit, as a case of the routing table shows.
TEST_F(Venda, VoucherComFrotasLigadasPerguntaEUsaOTituloDoCartao) {
    configura("PRN", "TipoVendaAutomacao", "S");
    configura("PRN", "UtilizaValeCard", "S");
    escolhaEspecial = 32;
    crt({{"730-000", "1"}, {"731-000", "3"}});
    // The whole list is offered, with disabled cards too, and the bool of each entry says whether
    // that card is enabled.
    ASSERT_EQ(especiais.size(), 3u);
    EXPECT_EQ(especiais.at(0).first, "MaxiFrota");
    EXPECT_FALSE(especiais.at(0).second);
    EXPECT_EQ(especiais.at(1).first, "ValeCard");
    EXPECT_TRUE(especiais.at(1).second);
    EXPECT_EQ(especiais.at(2).first, "TicketCar");
    EXPECT_EQ(outrosTexto, "Outros Cartões de Voucher");
    // The choice of 32 reaches the debit road as a title. The answer still reports 731-000 = 3,
    // for voucher, with 011-000 = 20.
    EXPECT_EQ(unica().titulo, "VALECARD");
    EXPECT_EQ(resposta().get("731-000"), "3");
    EXPECT_EQ(resposta().get("011-000"), "20");
}

// The answer follows the type the back-end settled on. The POS asked for 11, which would give
// 732-000 = 3 and 017-000 = 0, but the hook turns it into 12, so the POS gets 2 and 1.
TEST_F(Venda, BackEndQueMudaParcelamentoPara12Responde732Igual2) {
    trocaTipoPara = 12;
    crt({{"011-000", "11"}, {"018-000", "2"}, {"900-000", "@"}});
    EXPECT_EQ(resposta().get("011-000"), "12");
    EXPECT_EQ(resposta().get("732-000"), "2");
    EXPECT_EQ(resposta().get("017-000"), "1");
}

// Type 12 is valid when the POS sends it, but not as a menu choice: the sale ends like a menu that
// was left, before any back-end call.
TEST_F(Venda, DozeEscolhidoNoMenuNaoComeca) {
    escolhaMenu = 12;
    crt({});
    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(resposta().get("009-000"), "77");
}

TEST_F(Venda, ShipayEItauGravamLinhaSemEsperaNemFinalizacao) {
    // Undoes the fixture's setting, so that the lack of a CNF wait below is due to the wallet road
    // itself.
    configura("PRN", "EnviarCampo729", "N");
    configura("SHIPAY", "Habilitado", "S");
    configura("ITAUCASH", "Habilitado", "S");
    configura("PRN", "GerarLog", "S");
    for (const char* tipo : {"51", "52"}) {
        SCOPED_TRACE(tipo);
        chamadas.clear();
        crt({{"011-000", tipo}, {"900-000", "@"}});
        EXPECT_EQ(unica().road, std::string(tipo) == "51" ? "shipay" : "itau");
        EXPECT_EQ(unica().titulo, "77");  // the request's id
        EXPECT_EQ(resposta().get("009-000"), "0");
        EXPECT_EQ(resposta().get("011-000"), tipo);
        EXPECT_EQ(resposta().get("731-000"), "0");
        EXPECT_FALSE(SESSAOMULTITEFEMANDAMENTO());
    }
    // A wallet sale opens no TEF session, so there is nothing to close or undo.
    EXPECT_TRUE(fechamentos.empty());
    // Two rows, each with a blank status: they are written as final at once and never pass through
    // "P".
    EXPECT_EQ(status(), "  ");
    EXPECT_EQ(Trim(linhas()[0]["IDSHIPAY"]), "id-77");
    const std::string log = le(NOMEARQUIVOLOG("Kelvoran"));
    EXPECT_NE(log.find("TRANSAÇÃO SHIPAY CONCLUÍDA\r\nNº controle: pix\r\nId Shipay..: id-77\r\n"), std::string::npos);
    EXPECT_NE(log.find("TRANSAÇÃO ITAUCASH CONCLUÍDA\r\nNº controle: pix\r\nId ItauCash: id-77\r\n"), std::string::npos);
    // The next request is served at once: no CNF is waited for.
    atende(pedido("ATV", "5"));
    EXPECT_EQ(sts(), "000-000 = ATV\r\n001-000 = 5\r\n999-999 = 0");
}

// A wallet has taken the money when it reports the sale: its row is in the table before
// the POS gets the answer (ConnectyPay is told right after the row is committed).
TEST_F(Venda, CarteiraGravaLinhaAntesDaResposta) {
    configura("SHIPAY", "Habilitado", "S");
    configura("ITAUCASH", "Habilitado", "S");
    for (const char* tipo : {"51", "52"}) {
        SCOPED_TRACE(tipo);
        // The answer of the previous round would still be there and make the hook believe that
        // this sale had already been answered.
        std::filesystem::remove(emResp("intpos.001"));
        // Starts as the failing value, so the test also fails if the ConnectyPay hook is never
        // called.
        bool respostaAntes = true;
        std::string statusNaHora;
        ganchosVenda().usaConnectyPay = [] { return true; };
        ganchosVenda().enviaConnectyPay = [&](const RetornoTransacao&, const std::string&, const std::string&) {
            respostaAntes = existe(emResp("intpos.001"));
            statusNaHora = status();
            return true;
        };
        // Rows add up over the rounds: the status text is empty before the first sale and one
        // blank before the second, and the hook must see exactly one more.
        const std::string antes = status();
        crt({{"011-000", tipo}, {"900-000", "@"}});
        EXPECT_FALSE(respostaAntes) << "the answer waits for the row";
        EXPECT_EQ(statusNaHora, antes + " ");
        EXPECT_EQ(resposta().get("009-000"), "0");
    }
}

TEST_F(Venda, StatusEAtivoAntesDoBackEnd) {
    std::string stsNaVenda;
    bool ativo = false;
    // Looks at the response folder from inside the back-end call, the one moment when the sale is
    // running. It then returns false, which is why the answer is 77.
    ganchosVenda().debitoScope = [&](auto&&, auto&&, RetornoTransacao&, int, auto&&) {
        stsNaVenda = sts();
        ativo = existe(emResp("Ativo.001"));
        return false;
    };
    crt({{"011-000", "20"}, {"900-000", "@"}});
    EXPECT_EQ(stsNaVenda, "000-000 = CRT\r\n001-000 = 77\r\n999-999 = 0");
    EXPECT_TRUE(ativo);
    EXPECT_EQ(resposta().get("009-000"), "77");
}

// A status file that cannot be written (response folder read-only, disk full): the POS never
// learns the sale arrived, so nothing is started on any road and nothing is recorded.
TEST_F(Venda, StatusNaoGravadoNaoComecaAVenda) {
    configura("PRN", "GerarLog", "S");
    {
        // The folder is read-only just while this object lives. The inner block ends that before
        // the checks and the last sale, which needs to write its status and answer.
        PastaImutavel trava(resp());
        if (!trava.ativa()) GTEST_SKIP() << "no way to make the folder read-only here";
        crt({{"011-000", "20"}, {"900-000", "@"}});
        // The same sale without "@" would open the menu, so both ways into a sale are shown to
        // stop at the status file.
        crt({{"011-000", "20"}});
    }
    EXPECT_TRUE(chamadas.empty());
    EXPECT_TRUE(menus.empty());
    EXPECT_TRUE(fechamentos.empty());
    EXPECT_TRUE(linhas().empty());
    EXPECT_FALSE(existe(emResp("intpos.sts")));
    EXPECT_FALSE(existe(emResp("intpos.001")));
    EXPECT_FALSE(existe(emReq("intpos.001")));  // consumed: a POS that sends again is served anew
    EXPECT_NE(le(NOMEARQUIVOLOG("Kelvoran")).find("ARQUIVO DE STATUS NAO GRAVADO - REQUISICAO NAO ATENDIDA\r\n"
                                                  "Comando: CRT\r\nIdentificação: 77\r\n"),
              std::string::npos);
    // the folder writable again: the next sale runs
    crt({{"011-000", "20"}, {"900-000", "@"}});
    EXPECT_EQ(unica().road, "debito");
}

// An amount that is not a whole positive number of cents VALOR holds is refused as a sale
// not started, before any menu or back-end, and nothing is undone or recorded.
TEST_F(Venda, ValorInvalidoRecusadoAntesDoBackEnd) {
    configura("PRN", "GerarLog", "S");
    // The accepted range ends at 9999999999 cents. One more, 10000000000, would be 100000000.00,
    // which is 12 characters for a field of 11.
    for (const char* valor : {"", "abc", "-1000", "0", "10,00", "10000000000", "123456789012"}) {
        SCOPED_TRACE(std::string("\"") + valor + "\"");
        // Run with and without "@" because the second way would reach the menu: the amount has to
        // be checked before the two ways part.
        for (const char* marca : {"@", ""}) {
            atende(pedido("CRT", "78", {{"003-000", valor}, {"011-000", "20"}, {"900-000", marca}}));
            // The status file is still written: the request was received, and the refusal comes in
            // the answer.
            EXPECT_EQ(sts(), "000-000 = CRT\r\n001-000 = 78\r\n999-999 = 0");
            EXPECT_EQ(resposta().get("009-000"), "77");
            EXPECT_EQ(resposta().get("001-000"), "78");
        }
        // The log grows over the rounds. Ending the searched text with the line break makes it
        // match this exact value and not a longer one that begins the same way.
        EXPECT_NE(le(NOMEARQUIVOLOG("Kelvoran")).find(std::string("VALOR DA VENDA INVÁLIDO - VENDA NÃO INICIADA\r\n"
                                                                  "003-000 = ") + valor + "\r\n"),
                  std::string::npos);
    }
    EXPECT_TRUE(chamadas.empty());
    EXPECT_TRUE(menus.empty());
    EXPECT_TRUE(fechamentos.empty());
    EXPECT_TRUE(linhas().empty());
    // the greatest amount VALOR holds is charged as given
    crt({{"011-000", "20"}, {"900-000", "@"}});
    // unica() accepts a single call, so the entry of the sale just made has to go first.
    chamadas.clear();
    atende(pedido("CRT", "79", {{"003-000", "9999999999"}, {"011-000", "20"}, {"900-000", "@"}}));
    EXPECT_EQ(unica().centavos, "9999999999");
    EXPECT_EQ(resposta().get("009-000"), "0");
    // 9999999999 cents become 99999999.99, exactly the 11 characters of the column.
    EXPECT_EQ(linhas().back()["VALOR"], "99999999.99");
}

// On the SiTef road the routers preset the payment form and the instalments; the preset
// never outlives the request.
TEST_F(Venda, SitefPresetsEFormaDePagamentoLimpaEmCadaPedido) {
    // With this setting the sale goes to vendaSitef, and the Scope hooks of the fixture are not
    // used.
    configura("CNXSRV", "StatusTef", "1");
    // The three hooks share one list, so the order of the calls is tested as well as their values:
    // a preset made after vendaSitef would come too late.
    std::vector<std::string> eventos;
    auto& g = ganchosVenda();
    g.setFormaPagamentoSitef = [&](int n) { eventos.push_back("forma " + std::to_string(n)); };
    g.setNumeroParcelasSitef = [&](int n) { eventos.push_back("parcelas " + std::to_string(n)); };
    g.vendaSitef = [&](int f, double v, const std::string& tipo, RetornoTransacao& r) {
        // The amount arrives in currency units, not cents: 1000 cents come in as 10.0 and are
        // written back as 1000.
        eventos.push_back("funcao " + std::to_string(f) + " " + std::to_string(static_cast<int>(v * 100)) + " " + tipo);
        r = registro("s");
        // registro() always says "D", so the card type is overwritten to let credit sales report
        // "C".
        retorno::setTexto(r, retorno::TipoCartao, tipo);
        return aprova;
    };
    // -1 means the hook was not called, 0 that the transaction was undone and 1 that it was
    // confirmed.
    int confirmou = -1;
    g.confirmaTransacaoSitef = [&](bool c) { confirmou = c; };
    // The first "forma 0" clears what an earlier request left, and the last one clears this
    // request's own preset. In between, the form is 1 at sight, 2 for type 11, and 3 for type 12
    // and for pre-dated debit. Credit also sets the instalments, even when they are 0, while debit
    // does not touch them.
    struct Caso {
        std::vector<std::pair<std::string, std::string>> campos;
        std::vector<std::string> eventos;
    } casos[] = {
        {{{"011-000", "10"}, {"900-000", "@"}}, {"forma 0", "parcelas 0", "forma 1", "funcao 3 1000 C", "forma 0"}},
        {{{"011-000", "11"}, {"018-000", "5"}, {"900-000", "@"}},
         {"forma 0", "parcelas 5", "forma 2", "funcao 3 1000 C", "forma 0"}},
        {{{"011-000", "12"}, {"018-000", "5"}, {"900-000", "@"}},
         {"forma 0", "parcelas 5", "forma 3", "funcao 3 1000 C", "forma 0"}},
        {{{"011-000", "20"}, {"900-000", "@"}}, {"forma 0", "forma 1", "funcao 2 1000 D", "forma 0"}},
        {{{"011-000", "21"}, {"900-000", "@"}}, {"forma 0", "forma 3", "funcao 2 1000 D", "forma 0"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.eventos[2]);
        eventos.clear();
        crt(c.campos);
        EXPECT_EQ(eventos, c.eventos);
        // Reset after the sale and before the CNF, so the 1 below can come from nothing but the
        // confirmation.
        confirmou = -1;
        atende(pedido("CNF", "8"));  // closes the "@" session
        EXPECT_EQ(confirmou, 1);
    }
    // A failed sale leaves no preset behind either; the debit the menu chose sets none.
    aprova = false;
    escolhaMenu = 20;
    eventos.clear();
    crt({});
    EXPECT_EQ(eventos, (std::vector<std::string>{"forma 0", "funcao 2 1000 D", "forma 0"}));
    // The last case left a 1 here, so the 0 proves that the failed sale was undone through the
    // SiTef hook. The general closing hook is not used on this road, as the next check shows.
    EXPECT_EQ(confirmou, 0);
    EXPECT_TRUE(fechamentos.empty());
}

// Compares the cost of the form in use with the alternative for the same amount. On 10000 cents,
// debit at 1.50% costs 1.50 and PIX at 0.99% costs 0.99, so PIX is advised; a fixed PIX fee of
// 2.00 costs more than the debit, so nothing is said. Equal costs give no advice.
TEST_F(Venda, ConselhoDeMenorCusto) {
    struct Caso {
        const char* nome;
        // True when the sale is a debit and PIX is the alternative, false for the opposite. The
        // alternative has to be enabled: PIX is not advised with the wallets off, nor debit with
        // TEF off.
        bool debito;
        std::vector<std::pair<std::string, std::string>> config;
        std::string centavos;
        const char* opcao;  // nullptr: no box
    } casos[] = {
        {"debito mais caro que pix %", true,
         {{"TaxaDebito", "1.50"}, {"TipoPix", "Percentual"}, {"TaxaPix", "0.99"}, {"CarteirasDigitais", "S"}},
         "10000", "PIX"},
        {"pix fixo mais caro", true,
         {{"TaxaDebito", "1.50"}, {"TipoPix", "Valor fixo"}, {"TaxaPix", "2.00"}, {"CarteirasDigitais", "S"}},
         "10000", nullptr},
        {"sem carteiras nem pix", true, {{"TaxaDebito", "9"}, {"TipoPix", "Valor fixo"}, {"TaxaPix", "0"}}, "10000",
         nullptr},
        {"pix mais caro que debito", false, {{"TaxaDebito", "1.50"}, {"TipoPix", "Valor fixo"}, {"TaxaPix", "2.00"}},
         "10000", "DÉBITO À VISTA"},
        {"custos iguais", false, {{"TaxaDebito", "1"}, {"TipoPix", "Percentual"}, {"TaxaPix", "1"}}, "10000", nullptr},
        {"pix com tef desligado", false,
         {{"TaxaDebito", "1.50"}, {"TipoPix", "Valor fixo"}, {"TaxaPix", "2.00"}, {"HabilitarTEF", "N"}}, "10000",
         nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rates and switches carry over from case to case, so each one starts with the rates
        // cleared, the wallets off and TEF on.
        for (const char* k : {"TaxaDebito", "TipoPix", "TaxaPix"}) config::grava("PRN", k, "");
        config::grava("PRN", "CarteirasDigitais", "N");
        config::grava("PRN", "HabilitarTEF", "S");
        configura("PRN", "TaxasMenorCusto", "S");
        for (const auto& [k, v] : c.config) configura("PRN", k, v);
        // Queued just when a box is expected, so that no unused answer is left for a later case.
        if (c.opcao) alertas->respostas.push_back(0);
        VERIFICASEPOSSUIMELHORTAXA(c.centavos, c.debito);
        if (!c.opcao) {
            EXPECT_TRUE(alertas->caixas.empty());
            continue;
        }
        ASSERT_EQ(alertas->caixas.size(), 1u);
        EXPECT_EQ(alertas->caixas[0].titulo, "Atenção!");
        EXPECT_EQ(alertas->caixas[0].texto,
                  std::string("O pagamento neste valor terá custo menor se efetuado na opção:\r\n") + c.opcao +
                      "\r\n\r\nSe assim preferir, cancele esta transação e selecione a outra opção.");
        alertas->caixas.clear();
    }
    // Off by default.
    config::grava("PRN", "TaxasMenorCusto", "");
    configura("PRN", "TaxaDebito", "50");
    VERIFICASEPOSSUIMELHORTAXA("10000", true);
    EXPECT_TRUE(alertas->caixas.empty());
}

// The advice belongs to debit at sight: a pre-dated debit with the same rates must go through
// without a box.
TEST_F(Venda, ConselhoSoAntesDoDebitoAVista) {
    configura("PRN", "TaxasMenorCusto", "S");
    configura("PRN", "CarteirasDigitais", "S");
    // 5% of the 1000 cents sent by crt() is 0.50. No PIX rate is set here, and the comparison
    // still finds PIX cheaper.
    configura("PRN", "TaxaDebito", "5");
    configura("PRN", "TipoPix", "Percentual");
    alertas->respostas.push_back(0);
    crt({{"011-000", "20"}, {"900-000", "@"}});
    EXPECT_EQ(alertas->caixas.size(), 1u);
    // Closes the first "@" session before the next sale is sent.
    atende(pedido("CNF", "1"));
    crt({{"011-000", "21"}, {"900-000", "@"}});
    // Still the one box of the first sale. The list is deliberately not cleared, and no second
    // answer was queued.
    EXPECT_EQ(alertas->caixas.size(), 1u);
}

}  // namespace
}  // namespace kel::teste
