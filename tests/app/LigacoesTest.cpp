// The program's wiring: what the back-ends reach without linking the shell or Qt (the tray
// icon, the operator's dialogs and the flow screen) is the shell's and Qt's once
// LIGASUBSISTEMAS has run, as in MAIN; so are the sale's payment menu, the bill payment's
// brand table and the flow's product selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include "platform/gui/Roteiro.h"
#include "src/app/Ligacoes.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/dialogs/ControlesTeste.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/DialogosPagamento.h"
#include "src/dialogs/DialogosScope.h"
#include "src/dialogs/TelaCarteira.h"
#include "src/dialogs/TelaFluxo.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/FluxoScope.h"
#include "src/scope/IniciaScope.h"
#include "src/scope/ShellScope.h"
#include "src/pdv/VendaPdv.h"
#include "src/supervisor/Supervisor.h"
#include "src/wallet/PinPadCarteira.h"
#include "support/AplicacaoTeste.h"
#include "support/PastaPrograma.h"

namespace kel::teste {
namespace {

class Ligacoes : public PastaPrograma {
protected:
    void SetUp() override {
        garanteAplicacao();
        PastaPrograma::SetUp();
        criaPastasPdv();
        restauraGanchosApp();
        ganchosApp().validaConexaoCliente = [](bool) { return true; };
        app::criaJanela();
        ATIVATRAY();
        voltas += guarda(ganchosShellScope());
        voltas += guarda(ganchosPdv());
        voltas += trocaDialogos(nullptr);
        voltas += trocaDialogosScope(nullptr);
        voltas += trocaTelaFluxo(nullptr);
        voltas += trocaDialogosPagamento(nullptr);
        voltas += guarda(ganchosVenda());
        voltas += guarda(ganchosIniciaScope());
        voltas += guarda(ganchosFluxoScope());
        voltas += trocaTelaCarteira(nullptr);
        voltas += guarda(ganchosSupervisor());
        voltas += guarda(ganchosPinPadCarteira());
        LIGASUBSISTEMAS();
    }
    void TearDown() override {
        app::libera();
        restauraGanchosApp();
        voltas.desfaz();
        PastaPrograma::TearDown();
    }
    static void confere(gui::Roteiro& r) {
        EXPECT_TRUE(r.aguarda(3000));
        for (const auto& f : r.falhas()) ADD_FAILURE() << f;
    }
};

TEST_F(Ligacoes, BackEndChegaATrayEAoOperadorQt) {
    EXPECT_EQ(ICONETRAYATUAL(), "TudoOff");
    scope::setaIconeTray("ScopeOk");
    EXPECT_EQ(ICONETRAYATUAL(), "ScopeOk");

    {
        AberturaTelaFluxo a;
        a.cLegenda = "Zurivudovud EDO -- CARTAO DEBITO";
        const auto tela = abreTelaFluxo(a);
        QWidget* janela = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == "TELAFLUXOSCOPE") janela = w;
        ASSERT_TRUE(janela) << "the Qt flow screen";
        EXPECT_FALSE(tela->cancelamentoPedido());
    }

    {
        AberturaTelaCarteira a;
        a.cLegenda = "Zurivudovud EDO - Transação Shipay";
        const auto tela = abreTelaCarteira(a);
        QWidget* janela = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == "TELAFLUXOSHIPAY") janela = w;
        ASSERT_TRUE(janela) << "the Qt wallet screen";
        EXPECT_EQ(tela->botaoPressionado(), BotaoCarteira::Nenhum) << "no operator pressing for it";
    }

    gui::Roteiro r;
    r.espera(gui::dialogo("Transação não aprovada!", [](QWidget* w) { dialogos::teste::clica(w, 150); }));
    r.espera(gui::dialogo("Selecione o valor", [](QWidget* w) { dialogos::teste::teclaNaJanela(w, '2'); }));
    EXPECT_TRUE(MENSAGEMTENTARNOVAMENTE("TRANSACAO NEGADA"));
    EXPECT_EQ(SELECIONA("Selecione o valor", "Valores", {"10,00", "20,00"}), 2);
    confere(r);
}

TEST_F(Ligacoes, VendaSemTipoAbreOMenuQt) {
    ASSERT_TRUE(ganchosVenda().selecionaFormaDePagamento);
    gui::Roteiro r;
    r.espera(gui::dialogo("Zurivudovud EDO -- PAGAMENTO", [](QWidget* w) {
        EXPECT_EQ(w->objectName().toStdString(), "SELECIONAFORMAPAGTO");
        dialogos::teste::teclaNaJanela(w, '2');
    }));
    r.espera(gui::dialogo("Zurivudovud EDO -- PAGAMENTO", [](QWidget* w) {
        EXPECT_EQ(w->objectName().toStdString(), "SELECIONAVISTAPRAZO");
        dialogos::teste::teclaNaJanela(w, '1');
    }));
    EXPECT_EQ(ganchosVenda().selecionaFormaDePagamento(std::nullopt), 10);
    confere(r);

    ASSERT_TRUE(ganchosVenda().selecionaOutrosCartoes);
    r.espera(gui::dialogo("Selecione o cartão", [](QWidget* w) { dialogos::teste::teclaNaJanela(w, '2'); }));
    EXPECT_EQ(ganchosVenda().selecionaOutrosCartoes({{"MaxiFrota", false}, {"ValeCard", true}, {"TicketCar", false}},
                                                    "Outros Cartões de Voucher"),
              20);
    confere(r);
}

TEST_F(Ligacoes, BandeirasEProdutosDoFluxo) {
    ASSERT_TRUE(ganchosIniciaScope().tabelaBandeiras);
    const std::vector<Bandeira> b = ganchosIniciaScope().tabelaBandeiras();
    ASSERT_EQ(b.size(), 283u);
    EXPECT_EQ(b[1], (Bandeira{1, "Visa" + std::string(39, ' ')}));
    ASSERT_TRUE(ganchosFluxoScope().selecionaProdutos);
    gui::Roteiro r;
    r.espera(gui::caixa("MAXIFROTA", "Não há Produtos definidos para este tipo de Cartão!"));
    EXPECT_EQ(ganchosFluxoScope().selecionaProdutos("MAXIFROTA", "R$ 10,00"), "");
    confere(r);
}

}  // namespace
}  // namespace kel::teste
