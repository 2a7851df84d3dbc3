// The Scope sale starters and the bill payment against the simulated library: what each
// starts, the flow's answers it sets up, a failed start, a session that will not open, the
// run again after a failure, the wallet's second starter and the brand choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <deque>

#include "scope_session/AmbienteScope.h"
#include "src/dialogs/DialogosQt.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/IniciaScope.h"

namespace kel::teste {
namespace {

using dialogos::teste::clica;
using dialogos::teste::controle;

// Answers each dialog with the given title as it shows up, leaving every other window (the
// modeless transaction dialog) alone; a watchdog closes whatever is left after 10 s.
class Respostas {
public:
    Respostas() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { varre(); });
        timer_.start();
    }
    void quando(const std::string& titulo, std::function<void(QWidget*)> acao) { fila_.push_back({titulo, std::move(acao)}); }
    bool todas() const { return fila_.empty(); }
    std::vector<std::string> vistas;

private:
    void varre() {
        if (fila_.empty()) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !qobject_cast<QDialog*>(w) || w == ultima_) continue;
            if (gui::deQt(w->windowTitle()) != fila_.front().first) continue;
            ultima_ = w;
            vistas.push_back(fila_.front().first);
            auto acao = std::move(fila_.front().second);
            fila_.pop_front();
            QPointer<QWidget> alvo(w);
            QTimer::singleShot(0, [alvo, acao] {
                if (alvo) acao(alvo);
            });
            return;
        }
    }
    std::deque<std::pair<std::string, std::function<void(QWidget*)>>> fila_;
    QPointer<QWidget> ultima_;
    QTimer timer_;
    dialogos::teste::Vigia vigia_;
};

class Iniciadores : public AmbienteScope {
protected:
    void SetUp() override {
        AmbienteScope::SetUp();
        voltas += troca(ganchosIniciaScope(), GanchosIniciaScope{});
        configura("PRN", "TimeWaitAprovado", "0");
    }
    // A new scenario is a new library process: the back-end starts again on it.
    void prepara(const std::string& texto) {
        cenario(texto);
        scope::reiniciaConexao();
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE()) << diario() << (caixas->caixas.empty() ? "" : caixas->caixas[0].texto);
        limpaDiario();
        caixas->caixas.clear();
    }
    void TearDown() override {
        FECHASESSAOTEF(0);
        AmbienteScope::TearDown();
    }
    int contaChamadas(const std::string& inicio) {
        int n = 0;
        for (const auto& c : chamadas())
            if (c.rfind(inicio + " ", 0) == 0) ++n;
        return n;
    }
    RetornoTransacao r;
};

TEST_F(Iniciadores, DebitoComTituloPadraoRespondeAVistaECartaoD) {
    for (int aVista : {1, 0}) {
        SCOPED_TRACE(aVista);
        prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\nvalor = 1234\npasso = ocupado 2\n"
                "passo = estado FC09 espera=" + std::to_string(aVista) + "\npasso = estado FC46\npasso = aprova\n");
        EXPECT_TRUE(PROCESSACARTAODEDEBITOSCOPE("1234", "R$ 12,34", r, aVista, ""));
        EXPECT_EQ(retorno::texto(r, retorno::TipoCartao), "D");
        EXPECT_EQ(contaChamadas("ScopeAbreSessaoTEF"), 1);
        EXPECT_EQ(eventos("# APROVADA").size(), 1u);
        EXPECT_TRUE(violacoes().empty()) << diario();
        EXPECT_TRUE(caixas->caixas.empty());
        FECHASESSAOTEF(1);
    }
}

// The title names the transaction dialog; MAXIFROTA runs in the taller template.
TEST_F(Iniciadores, TituloDoDebitoNoDialogo) {
    struct Caso {
        const char* titulo;
        const char* legenda;
        const char* modelo;
    } casos[] = {{"", "Zurivudovud EDO -- CARTAO DEBITO", "TELAFLUXOSCOPE"},
                 {"MAXIFROTA", "Zurivudovud EDO -- MAXIFROTA", "TELAFLUXOSCOPE2"},
                 {"VALECARD", "Zurivudovud EDO -- VALECARD", "TELAFLUXOSCOPE"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.legenda);
        prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\npasso = estado FC99 linha1=\"PLACA\"\n"
                "passo = estado FC46\npasso = aprova\n");
        std::string modelo;
        Respostas op;
        op.quando(c.legenda, [&](QWidget* w) {
            modelo = w->objectName().toStdString();
            dialogos::teste::digita(w, 4004, "ABC1234");
            dialogos::teste::tecla(controle(w, 4004), VK_RETURN);
        });
        EXPECT_TRUE(PROCESSACARTAODEDEBITOSCOPE("1000", "R$ 10,00", r, 1, c.titulo));
        EXPECT_TRUE(op.todas());
        EXPECT_EQ(modelo, c.modelo);
        FECHASESSAOTEF(1);
    }
}

TEST_F(Iniciadores, CreditoParceladoRespondeTipoEParcelas) {
    struct Caso {
        int tipo;
        const char* fc0a;
    } casos[] = {{11, "2"}, {12, "1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        prepara(std::string("[operacao]\ninicio = ScopeCompraCartaoCredito\nvalor = 5000\n") +
                "passo = estado FC09 espera=0\npasso = estado FC0A espera=" + c.fc0a +
                "\npasso = estado FC0E espera=4\npasso = estado FC46\npasso = aprova\n");
        int tipo = c.tipo;
        EXPECT_TRUE(PROCESSACARTAODECREDITOSCOPE("5000", "R$ 50,00", r, 0, tipo, 4, true));
        EXPECT_EQ(tipo, c.tipo);
        EXPECT_EQ(retorno::texto(r, retorno::TipoCartao), "C");
        EXPECT_EQ(retorno::texto(r, retorno::Parcelas), "4");
        EXPECT_TRUE(violacoes().empty()) << diario();
        FECHASESSAOTEF(1);
    }
}

TEST_F(Iniciadores, SessaoQueNaoAbreNaoIniciaNada) {
    prepara("[sessao]\nabrir = FF28\n");
    EXPECT_FALSE(PROCESSACARTAODEDEBITOSCOPE("1000", "R$ 10,00", r));
    EXPECT_EQ(contaChamadas("ScopeCompraCartaoDebito"), 0);
    EXPECT_EQ(caixas->caixas.size(), 1u);  // the session's own alert
}

// A start code other than 0 is shown, and the flow runs all the same; its result and the
// operator's answer decide. "Sim" undoes the session and runs the whole starter again.
TEST_F(Iniciadores, FalhaNoInicioEDepoisTentarNovamente) {
    prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\ncodigoInicio = FF01\n"
            "[operacao]\ninicio = ScopeCompraCartaoDebito\npasso = estado FC46\npasso = aprova\n");
    Respostas op;
    op.quando("Transação não aprovada!", [](QWidget* w) { clica(w, 150); });
    EXPECT_TRUE(PROCESSACARTAODEDEBITOSCOPE("1000", "R$ 10,00", r));
    EXPECT_TRUE(op.todas());
    ASSERT_GE(caixas->caixas.size(), 1u);
    EXPECT_NE(caixas->caixas[0].titulo.find("Erro do Scope"), std::string::npos);
    EXPECT_EQ(contaChamadas("ScopeAbreSessaoTEF"), 2);
    EXPECT_EQ(contaChamadas("ScopeCompraCartaoDebito"), 2);
    EXPECT_EQ(eventos("# APROVADA").size(), 1u);
}

TEST_F(Iniciadores, NaoAoTentarNovamenteEncerraComFalso) {
    prepara("[operacao]\ninicio = ScopeCompraCartaoCredito\npasso = ocupado 1\npasso = fim FFFF\n");
    Respostas op;
    op.quando("Transação não aprovada!", [](QWidget* w) { clica(w, 160); });
    int tipo = 0;
    EXPECT_FALSE(PROCESSACARTAODECREDITOSCOPE("1000", "R$ 10,00", r, 1, tipo, 0, false));
    EXPECT_TRUE(op.todas());
    EXPECT_EQ(contaChamadas("ScopeCompraCartaoCredito"), 1);
}

TEST_F(Iniciadores, CarteiraComSegundoIniciadorSemAlertaEConselho) {
    ATUALIZASCOPEINI("0001", "001", "127.0.0.1", "2046", "127.0.0.1", "2046", 60, true, false, true, "C:\\", "", 0);
    prepara("[operacao]\ninicio = ScopeCarteiraVirtualEx\ncodigoInicio = FF22\n"
            "[operacao]\ninicio = ScopeCompraCartaoVirtual\npasso = estado FC34 espera=2500\n"
            "passo = estado FC46\npasso = aprova\n");
    configura("PRN", "TaxasMenorCusto", "S");
    configura("PRN", "TaxaDebito", "0");
    configura("PRN", "TipoPix", "Valor fixo");
    configura("PRN", "TaxaPix", "1.00");
    EXPECT_TRUE(PROCESSACARTEIRASDIGITAIS("2500", "R$ 25,00", r));
    EXPECT_EQ(contaChamadas("ScopeCarteiraVirtualEx"), 1);
    EXPECT_EQ(contaChamadas("ScopeCompraCartaoVirtual"), 1);
    ASSERT_EQ(caixas->caixas.size(), 1u) << "no error alert, only the advice";
    EXPECT_NE(caixas->caixas[0].texto.find("DÉBITO À VISTA"), std::string::npos);
    EXPECT_TRUE(violacoes().empty()) << diario();
}

TEST_F(Iniciadores, BandeirasDaConfiguracaoNaTabela) {
    ganchosIniciaScope().tabelaBandeiras = [] {
        return std::vector<Bandeira>{{0, "SCOPE"}, {1, "Visa"}, {2, "Mastercard"}, {3, "Amex"}};
    };
    configura("PRN", "Bandeiras", "001002999");
    EXPECT_EQ(OBTEMBANDEIRAS(), (std::vector<Bandeira>{{1, "Visa"}, {2, "Mastercard"}}));
    configura("PRN", "Bandeiras", "");
    EXPECT_TRUE(OBTEMBANDEIRAS().empty());
}

TEST_F(Iniciadores, PagamentoDeContaSemBandeirasComecaComZero) {
    prepara("[operacao]\ninicio = ScopePagamento\npasso = estado FC46\npasso = aprova\n");
    EXPECT_TRUE(PAGAMENTOCONTASCOPE(r));
    bool achou = false;
    for (const auto& l : linhas()) achou = achou || l.rfind("ScopePagamento(0, 0)", 0) == 0;
    EXPECT_TRUE(achou) << diario();
}

TEST_F(Iniciadores, PagamentoDeContaComEscolhaDeBandeira) {
    ganchosIniciaScope().tabelaBandeiras = [] {
        return std::vector<Bandeira>{{1, "Visa"}, {2, "Mastercard"}, {3, "Amex"}};
    };
    configura("PRN", "Bandeiras", "001003");
    struct Caso {
        const char* nome;
        int botao;
        bool paga;
        const char* chamada;
    } casos[] = {
        {"segunda linha", 6001, true, "ScopePagamento(0, 3)"},
        {"codigo de barras", 6002, true, "ScopePagamento(0, 0)"},
        {"sair", 6003, false, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara("[operacao]\ninicio = ScopePagamento\npasso = estado FC46\npasso = aprova\n");
        std::vector<std::string> nomes;
        Respostas op;
        op.quando("Selecione", [&, botao = c.botao](QWidget* w) {
            auto* g = controle<dialogos::Grade>(w, 101);
            ASSERT_TRUE(g);
            for (int i = 1; i <= g->nLinhas(); ++i) nomes.push_back(g->textoCelula(i, 2));
            g->setLinhaAtual(2);
            clica(w, botao);
        });
        EXPECT_EQ(PAGAMENTOCONTASCOPE(r), c.paga);
        EXPECT_TRUE(op.todas());
        EXPECT_EQ(nomes, (std::vector<std::string>{"Visa", "Amex"}));
        int chamadas = 0;
        for (const auto& l : linhas())
            if (c.chamada && l.rfind(c.chamada, 0) == 0) ++chamadas;
        EXPECT_EQ(chamadas, c.paga ? 1 : 0) << diario();
        FECHASESSAOTEF(c.paga ? 1 : 0);
    }
}

}  // namespace
}  // namespace kel::teste
