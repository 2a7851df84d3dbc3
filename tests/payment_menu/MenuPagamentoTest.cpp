// The payment-method menu and its sub-choices, driven by the recorded operator without Qt:
// the entries the switches give, the roads from each entry to a sale type, going back to
// the menu, leaving it, the transaction time-out in each dialog, the SiTef payment-form
// preset each way leaves behind, the special-card list and the balance enquiry's choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "src/dialogs/TempoTransacao.h"
#include "src/pdv/MenuPagamento.h"
#include "support/AlertasGravados.h"
#include "support/OperadorGravado.h"
#include "support/PastaPrograma.h"

namespace kel::teste {
namespace {

using Passo = PassoOperador::Tipo;
using Config = std::vector<std::pair<std::string, std::string>>;  // "SECAO/Chave", value

// Runs the menu functions with recorded dialogs and message boxes in place of the real ones, and
// notes each SiTef preset. The tests script the operator's answers first, call the function, then
// compare the result, the dialogs seen and the presets.
class MenuPagamento : public PastaPrograma {
protected:
    void SetUp() override {
        PastaPrograma::SetUp();
        SETACAOTEMPOTERMINARTRANSACAO();
        voltas += trocaAlertas(caixas);
        // The hooks are emptied first and the one the tests watch is set after that. The former
        // set goes into voltas, which brings it back in TearDown.
        voltas += troca(ganchosVenda(), GanchosVenda{});
        ganchosVenda().setFormaPagamentoSitef = [this](int n) { formas.push_back(n); };
        operador = OperadorGravado::instala(voltas);
    }
    void TearDown() override {
        // The operator is checked while it is still installed; only then are the replaced parts
        // put back, and the base class cleans up last.
        operador->confere();
        SETACAOTEMPOTERMINARTRANSACAO();
        voltas.desfaz();
        PastaPrograma::TearDown();
    }
    // A fresh configuration store holding only `c`.
    void configuracao(const Config& c) {
        std::filesystem::remove(dir / "configuraTEF.ini");
        config::reinicia();
        for (const auto& [chave, valor] : c) {
            // Splits at the first slash: "PRN/HabilitarTEF" is section PRN, key HabilitarTEF.
            // Every entry needs the slash, for without one the whole text would serve as both
            // section and key.
            const auto barra = chave.find('/');
            config::grava(chave.substr(0, barra), chave.substr(barra + 1), valor);
        }
        RECARREGARPARAMETROS();
    }
    // The dialogs seen since `desde` (the names only, a time-out closing one as "tempo").
    std::vector<std::string> dialogos(std::size_t desde = 0) const {
        std::vector<std::string> r;
        const auto& v = operador->vistos();
        for (std::size_t i = desde; i < v.size(); ++i) {
            if (v[i] == "tempo esgotado") {
                r.push_back("tempo");
                continue;
            }
            r.push_back(v[i].substr(0, v[i].find('|')));
        }
        return r;
    }

public:
    // The operator presses the menu's button `nBotao` (0: leaves the menu).
    OperadorGravado& aperta(int nBotao) { return operador->responde(Passo::MENUPAGAMENTO, "", nBotao); }

    // These members and aperta are public because the scripts in the tables are lambdas taking a
    // MenuPagamento&, which reach them through the base type and not through the derived test
    // class.
    std::shared_ptr<AlertasGravados> caixas = std::make_shared<AlertasGravados>(false);
    std::shared_ptr<OperadorGravado> operador;
    // Each preset call in order, so {0, 0} means that the form was cleared twice and an empty list
    // that it was never touched.
    std::vector<int> formas;
};

// The switches -> the menu's entries, numbered in this order; "S" exactly, with the defaults.
TEST_F(MenuPagamento, EntradasConformeAsChaves) {
    // The entries are compared with caption, group and code, and their place in the list decides
    // the button number. PIX ITAÚ comes before Shipay although its code is the higher one.
    const EntradaMenuPagamento debito{"CARTÃO DE &DÉBITO", "CARTAO", 1}, credito{"CARTÃO DE &CRÉDITO", "CARTAO", 2},
        especiais{"CARTÕES ESPECIAIS", "CARTAO", 3}, carteiras{"CARTEIRAS DIGITAIS", "CARTDIG", 4},
        itau{"PIX ITAÚ", "ITAU", 6}, shipay{"CARTEIRAS DIGITAIS SHIPAY", "SHIPAY", 5};
    // An absent HabilitarTEF counts as on, but an empty one switches debit and credit off. The
    // special cards and the wallets do not depend on it: TicketCar alone still gives CARTÕES
    // ESPECIAIS. "s", "SIM" and " S" all leave their entry out.
    const struct {
        const char* nome;
        Config config;
        std::vector<EntradaMenuPagamento> entradas;
    } casos[] = {
        {"instalação nova", {}, {debito, credito}},
        {"TEF explícito", {{"PRN/HabilitarTEF", "S"}}, {debito, credito}},
        {"só Shipay", {{"PRN/HabilitarTEF", "N"}, {"SHIPAY/Habilitado", "S"}}, {shipay}},
        {"todas",
         {{"PRN/UtilizaValeCard", "S"},
          {"PRN/CarteirasDigitais", "S"},
          {"ITAUCASH/Habilitado", "S"},
          {"SHIPAY/Habilitado", "S"}},
         {debito, credito, especiais, carteiras, itau, shipay}},
        {"cinco, sem cartões especiais",
         {{"PRN/CarteirasDigitais", "S"}, {"ITAUCASH/Habilitado", "S"}, {"SHIPAY/Habilitado", "S"}},
         {debito, credito, carteiras, itau, shipay}},
        {"um cartão especial basta", {{"PRN/HabilitarTEF", "N"}, {"PRN/UtilizaTicketCar", "S"}}, {especiais}},
        {"só \"S\" liga", {{"PRN/CarteirasDigitais", "s"}, {"PRN/UtilizaMaxiFrota", "SIM"}, {"SHIPAY/Habilitado", " S"}},
         {debito, credito}},
        {"TEF vazio desliga", {{"PRN/HabilitarTEF", ""}, {"PRN/CarteirasDigitais", "S"}}, {carteiras}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        configuracao(c.config);
        EXPECT_EQ(entradasMenuPagamento(CARTOESESPECIAIS()), c.entradas);
    }
}

TEST_F(MenuPagamento, NenhumaFormaHabilitadaParaComCaixaSemMenu) {
    configuracao({{"PRN/HabilitarTEF", "N"}});
    // TEF is the only method on by default, so turning it off leaves no entry at all.
    caixas->respostas.push_back(0);
    EXPECT_EQ(SELECIONAFORMADEPAGAMENTO(), 0);
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].icone, Icone::Parada);
    EXPECT_EQ(caixas->caixas[0].texto,
              "Nenhuma forma de pagamento habilitada para o Zurivudovud EDO!\r\nEntre em contato com o Suporte da Tolvane.");
    EXPECT_EQ(caixas->caixas[0].titulo, "Impossível efetuar Transação de Venda");
    // The stop box comes instead of the menu: the operator must not have been shown any dialog.
    EXPECT_TRUE(operador->vistos().empty());
}

// What the operator does -> the sale type, the dialogs seen and every SiTef preset set on
// the way. Only a cash-or-instalments choice leaves a form; every other way out clears it.
TEST_F(MenuPagamento, CaminhosDoMenu) {
    // With all of these on, the menu has six buttons: debit, credit, special cards, wallets, PIX
    // ITAÚ and Shipay. ValeCard stays off, so the special-card list has two rows.
    const Config tudo = {{"PRN/UtilizaMaxiFrota", "S"},
                         {"PRN/UtilizaTicketCar", "S"},
                         {"PRN/CarteirasDigitais", "S"},
                         {"ITAUCASH/Habilitado", "S"},
                         {"SHIPAY/Habilitado", "S"}};
    const std::vector<std::string> menu = {"MENUPAGAMENTO"}, menuEPrazo = {"MENUPAGAMENTO", "AVISTAOUPRAZO"};
    // Paying at once presets form 1 for either card, credit instalments preset 2 and post-dated
    // debit 3. Going back or leaving the menu records one 0, while ending or timing out in the
    // instalment dialog records two. Wallets, special cards and cards whose second dialog is
    // switched off do not touch the form, so their list is empty.
    const struct {
        const char* nome;
        Config config;
        std::function<void(MenuPagamento&)> roteiro;
        int tipo;
        std::vector<std::string> vistos;
        std::vector<int> formas;
    } casos[] = {
        {"débito à vista", {},
         [](MenuPagamento& t) { t.aperta(1).escolhePrazo(false, EscolhaPrazo::AVista); }, 20, menuEPrazo, {1}},
        {"débito pré-datado", {},
         [](MenuPagamento& t) { t.aperta(1).escolhePrazo(false, EscolhaPrazo::Prazo); }, 21, menuEPrazo, {3}},
        {"crédito à vista", {},
         [](MenuPagamento& t) { t.aperta(2).escolhePrazo(true, EscolhaPrazo::AVista); }, 10, menuEPrazo, {1}},
        {"crédito parcelado", {},
         [](MenuPagamento& t) { t.aperta(2).escolhePrazo(true, EscolhaPrazo::Prazo); }, 11, menuEPrazo, {2}},
        {"crédito sem parcelado: sem segunda janela, forma intocada", {{"PRN/CreditoParcelado", "N"}},
         [](MenuPagamento& t) { t.aperta(2); }, 10, menu, {}},
        {"débito sem pré-datado", {{"PRN/DebitoPreDatado", "N"}}, [](MenuPagamento& t) { t.aperta(1); }, 20, menu,
         {}},
        {"débito, RETORNA, depois PIX ITAÚ", tudo,
         [](MenuPagamento& t) {
             t.aperta(1).escolhePrazo(false, EscolhaPrazo::Retorna);
             // The fifth button is PIX ITAÚ here, giving sale type 52. The 0 left by RETORNA is
             // the only preset, so nothing of the abandoned debit choice remains.
             t.aperta(5);
         },
         52, {"MENUPAGAMENTO", "AVISTAOUPRAZO", "MENUPAGAMENTO"}, {0}},
        {"crédito, RETORNA, depois débito à vista", {},
         [](MenuPagamento& t) {
             // Going back clears the form and the later debit choice sets 1, hence {0, 1}. Both
             // menus and both instalment dialogs must be seen.
             t.aperta(2).escolhePrazo(true, EscolhaPrazo::Retorna);
             t.aperta(1).escolhePrazo(false, EscolhaPrazo::AVista);
         },
         20, {"MENUPAGAMENTO", "AVISTAOUPRAZO", "MENUPAGAMENTO", "AVISTAOUPRAZO"}, {0, 1}},
        {"ENCERRAR no parcelamento cancela a venda, sem novo menu", {},
         [](MenuPagamento& t) { t.aperta(2).escolhePrazo(true, EscolhaPrazo::Encerra); }, 0, menuEPrazo, {0, 0}},
        {"tempo no parcelamento", {},
         [](MenuPagamento& t) { t.aperta(1).tempoNoDialogo(Passo::AVISTAOUPRAZO); }, 0,
         {"MENUPAGAMENTO", "AVISTAOUPRAZO", "tempo"}, {0, 0}},
        {"menu deixado", {}, [](MenuPagamento& t) { t.aperta(0); }, 0, menu, {0}},
        {"tempo no menu", {}, [](MenuPagamento& t) { t.operador->tempoNoDialogo(Passo::MENUPAGAMENTO); }, 0,
         {"MENUPAGAMENTO", "tempo"}, {0}},
        {"carteiras digitais", tudo, [](MenuPagamento& t) { t.aperta(4); }, 50, menu, {}},
        {"Shipay é o sexto botão", tudo, [](MenuPagamento& t) { t.aperta(6); }, 51, menu, {}},
        {"só Shipay: o botão 1", {{"PRN/HabilitarTEF", "N"}, {"SHIPAY/Habilitado", "S"}},
         [](MenuPagamento& t) { t.aperta(1); }, 51, menu, {}},
        {"cartão especial", tudo,
         [](MenuPagamento& t) { t.aperta(3).responde(Passo::SELECIONA, "Selecione o cartão", 2); }, 30,
         {"MENUPAGAMENTO", "SELECIONA"}, {}},
        {"lista especial deixada volta ao menu", tudo,
         [](MenuPagamento& t) {
             // Leaving the list with 0 brings the menu back, which needs its own answer. The one
             // preset comes from leaving that second menu, not from leaving the list.
             t.aperta(3).responde(Passo::SELECIONA, "Selecione o cartão", 0);
             t.aperta(0);
         },
         0, {"MENUPAGAMENTO", "SELECIONA", "MENUPAGAMENTO"}, {0}},
        // nothing would close a menu opened after the time-out: it is not opened again
        {"tempo na lista especial encerra o menu", tudo,
         [](MenuPagamento& t) {
             t.aperta(3);
             // The same list ended by the time-out: no second menu may be seen, and the result is
             // 0 with one clearing.
             t.operador->tempoNoDialogo(Passo::SELECIONA);
         },
         0, {"MENUPAGAMENTO", "SELECIONA", "tempo"}, {0}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        configuracao(c.config);
        formas.clear();
        // The operator's record runs on through all cases, so the start of this one is noted for
        // dialogos. The presets are cleared instead, just above.
        const std::size_t antes = operador->vistos().size();
        c.roteiro(*this);
        EXPECT_EQ(SELECIONAFORMADEPAGAMENTO(), c.tipo);
        // Checked after each case and not only in TearDown, so that a mismatch is reported under
        // the case that caused it.
        operador->confere();
        EXPECT_EQ(dialogos(antes), c.vistos);
        EXPECT_EQ(formas, c.formas);
    }
    // None of these ways out, time-outs included, may raise a message box.
    EXPECT_TRUE(caixas->caixas.empty());
}

// The card kind of the request runs only its sub-choice; going back from it ends the menu.
TEST_F(MenuPagamento, TipoDeCartaoDoPedido) {
    // Kind 1 goes straight to the credit choice and kind 2 to the debit one, each with the sale
    // types the menu would give. Kind 3 has no sub-choice of its own and opens the menu. After
    // RETORNA there is no menu to go back to, so the result is 0 and the form is cleared once.
    const struct {
        const char* nome;
        std::optional<int> tipoCartao;
        std::function<void(OperadorGravado&)> roteiro;
        int tipo;
        std::vector<std::string> vistos;
        std::vector<int> formas;
    } casos[] = {
        {"crédito parcelado", 1, [](OperadorGravado& o) { o.escolhePrazo(true, EscolhaPrazo::Prazo); }, 11,
         {"AVISTAOUPRAZO"}, {2}},
        {"débito à vista", 2, [](OperadorGravado& o) { o.escolhePrazo(false, EscolhaPrazo::AVista); }, 20,
         {"AVISTAOUPRAZO"}, {1}},
        {"RETORNA não volta a menu nenhum", 1, [](OperadorGravado& o) { o.escolhePrazo(true, EscolhaPrazo::Retorna); },
         0, {"AVISTAOUPRAZO"}, {0}},
        {"voucher: o menu", 3, [](OperadorGravado& o) { o.responde(Passo::MENUPAGAMENTO, "", 0); }, 0,
         {"MENUPAGAMENTO"}, {0}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        formas.clear();
        const std::size_t antes = operador->vistos().size();
        c.roteiro(*operador);
        EXPECT_EQ(SELECIONAFORMADEPAGAMENTO(c.tipoCartao), c.tipo);
        operador->confere();
        EXPECT_EQ(dialogos(antes), c.vistos);
        EXPECT_EQ(formas, c.formas);
    }
    // no instalments for credit: 10 at once, no dialog
    configuracao({{"PRN/CreditoParcelado", "N"}});
    // No answer is scripted for this call, since none may be asked for.
    EXPECT_EQ(SELECIONAFORMADEPAGAMENTO(1), 10);
}

// The row number says nothing by itself, because only enabled cards are listed: row 2 is Valecard
// with all three on, but TicketCar when Valecard is off. The types are 30 for TicketCar, 31 for
// MaxiFrota, 32 for Valecard and 20 for the other vouchers, whose row comes last.
TEST_F(MenuPagamento, ListaDeCartoesEspeciais) {
    const struct {
        const char* nome;
        bool maxi, vale, ticket, outros;
        std::string linhas;
        int escolha, tipo;
    } casos[] = {
        {"os três", true, true, true, false, "Nutricash - MaxiFrota;Valecard - Frota;TicketCar", 2, 32},
        {"MaxiFrota e TicketCar", true, false, true, false, "Nutricash - MaxiFrota;TicketCar", 2, 30},
        {"com outros vouchers", false, true, false, true, "Valecard - Frota;Outros Cartões de Voucher", 2, 20},
        {"MaxiFrota", true, false, false, true, "Nutricash - MaxiFrota;Outros Cartões de Voucher", 1, 31},
        {"deixada", true, true, false, false, "Nutricash - MaxiFrota;Valecard - Frota", 0, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const CartoesEspeciais h = {{"MaxiFrota", c.maxi}, {"ValeCard", c.vale}, {"TicketCar", c.ticket}};
        operador->responde(Passo::SELECIONA, "", c.escolha);
        // A value that is no sale type, to show that leaving the list returns false and does not
        // write to tipo.
        int tipo = -1;
        EXPECT_EQ(SELECIONAOUTROSCARTOES(h, tipo, c.outros), c.escolha != 0);
        operador->confere();
        EXPECT_EQ(tipo, c.tipo);
        // The record also holds the title, the column heading and the rows joined by semicolons,
        // so this checks both which cards are listed and in what order.
        EXPECT_EQ(operador->vistos().back(), "SELECIONA|Selecione o cartão|Cartão|" + c.linhas);
    }
}

// The function returns true in all four cases, even when the operator ends the dialog or the time
// runs out. Whether a choice was made shows only in opcao: 1056 for debit, 1057 for credit, and
// 1055, the value it came in with, for no choice.
TEST_F(MenuPagamento, DebitoOuCreditoDaConsultaDeSaldo) {
    const struct {
        const char* nome;
        int escolha;
        bool tempo;
        int opcao;
    } casos[] = {
        {"débito", 1, false, 1056},
        {"crédito", 2, false, 1057},
        {"ENCERRAR", 0, false, 1055},
        {"tempo", 0, true, 1055},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A time-out is scripted as an event in the dialog and not as an answer of 0, though both
        // must end with the same opcao.
        if (c.tempo)
            operador->tempoNoDialogo(Passo::DEBITOCREDITO);
        else
            operador->responde(Passo::DEBITOCREDITO, "", c.escolha);
        int opcao = 1055;
        EXPECT_TRUE(SELECIONADEBITOCREDITO(opcao));
        operador->confere();
        EXPECT_EQ(opcao, c.opcao);
    }
}

// These three ask the operator nothing and simply set the sale type. One variable serves them all,
// so each call has to overwrite what the one before left: 50, then 51, then 52.
TEST_F(MenuPagamento, CarteirasSemMaisEscolhas) {
    int t = 0;
    EXPECT_TRUE(SELECIONACARTEIRASDIGITAIS(t));
    EXPECT_EQ(t, 50);
    EXPECT_TRUE(SELECIONATRANSACAOSHIPAY(t));
    EXPECT_EQ(t, 51);
    EXPECT_TRUE(SELECIONATRANSACAOITAUCASH(t));
    EXPECT_EQ(t, 52);
    EXPECT_TRUE(operador->vistos().empty());
}

}  // namespace
}  // namespace kel::teste
