// The program's wiring: what the back-ends reach without linking the shell or Qt (the tray
// icon, the operator's dialogs and the flow screen) is the shell's and Qt's once
// LIGASUBSISTEMAS has run, as in MAIN; so are the sale's payment menu, the bill payment's
// brand table and the flow's product selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include "platform/gui/PonteQt.h"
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
#include "fakes/ShipayFalso.h"
#include "src/app/Timers.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/dialogs/AvisoCarteira.h"
#include "src/pdv/Administrativo.h"
#include "src/scope/ReimpressaoScope.h"
#include "src/wallet/ClienteShipay.h"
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
        voltas += trocaAvisoCarteira(nullptr);
        voltas += guarda(ganchosAdministrativo());
        voltas += guarda(ganchosReimpressao());
        voltas += guarda(ganchosTimers());
        voltas += Restaura([] { shipay::detail::reinicia(); });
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

// After a wallet sale: the refund and the queue's sweep reach Shipay, a reprint goes to the
// wallet of the sale's network, and the refund's notice is a Qt window.
TEST_F(Ligacoes, CarteirasDepoisDaVenda) {
    fakes::ShipayFalso shipay;
    instalacao::define("ShipayUrlProducao", shipay.base());
    config::grava("SHIPAY", "Habilitado", "S");
    config::grava("SHIPAY", "AccessKey", config::formaTexto("ak-loja+1'"));
    config::grava("SHIPAY", "SecretKey", config::formaTexto("sk+segredo'/="));
    config::grava("SHIPAY", "ClientID", config::formaTexto("cli-001"));
    shipay.poePedido("ord-9", "approved", 12.5, "4321");
    EXPECT_TRUE(ganchosAdministrativo().cancelamentoShipay);
    EXPECT_TRUE(ganchosTimers().verificaTransacoesShipayACancelar);

    RetornoTransacao r;
    int via = 0;
    EXPECT_TRUE(COMPROVANTEPIXOK(r, via, "SHIPAY", "ord-9"));
    EXPECT_EQ(via, 3);
    EXPECT_EQ(retorno::texto(r, retorno::IdPix), "ord-9");
    EXPECT_EQ(shipay.requisicoes("GET", "//order/ord-9").size(), 1u);
    const std::size_t pedidos = shipay.requisicoes().size();
    RetornoTransacao outra;
    via = 0;
    EXPECT_FALSE(COMPROVANTEPIXOK(outra, via, "CIELO", "ord-9"));
    EXPECT_TRUE(outra.empty());
    EXPECT_EQ(shipay.requisicoes().size(), pedidos) << "only a wallet's own network reaches it";

    {
        const auto aviso = abreAvisoCarteira("Transação Shipay: ord-9", "Estorno ainda em processamento, aguarde...");
        aviso->mostraTexto("Estorno ainda em processamento, aguarde... (30 segundos)");
        QWidget* janela = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == "AvisoCarteira") janela = w;
        ASSERT_TRUE(janela) << "the Qt notice";
        EXPECT_EQ(janela->windowTitle(), gui::paraQt("Transação Shipay: ord-9"));
        const auto* texto = janela->findChild<QLabel*>("texto");
        ASSERT_TRUE(texto);
        EXPECT_EQ(texto->text(), gui::paraQt("Estorno ainda em processamento, aguarde... (30 segundos)"));
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == "AvisoCarteira") << "taken down with its owner";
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
