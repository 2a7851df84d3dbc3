// A CRT that names no sale type, on an installation as it comes (no POS-type setting): the
// request handler opens the payment-method menu, the recorded operator chooses, and the sale
// runs on the simulated Scope library to its answer and the POS's CNF, wired as the program
// wires it.
#include <gtest/gtest.h>

#include <functional>

#include "scope_session/AmbienteScope.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/pdv/MenuPagamento.h"
#include "src/pdv/RespostasPdv.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/IniciaScope.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"

namespace kel::teste {
namespace {

using Passo = PassoOperador::Tipo;

class VendaSemTipo : public AmbienteScope {
protected:
    void SetUp() override {
        AmbienteScope::SetUp();
        pdv::reinicia();
        ganchosPdv().clienteValidado = [] { return true; };
        voltas += troca(ganchosVenda(), GanchosVenda{});
        venda::reinicia();
        // the sale's road as LIGASUBSISTEMAS lays it
        ganchosPdv().venda = [](Requisicao& r) { PROCESSATRANSACAODEVENDA(r); };
        ganchosPdv().sessaoMultiTefEmAndamento = SESSAOMULTITEFEMANDAMENTO;
        ganchosPdv().encerraSessaoMultiTef = ENCERRASESSAOMULTITEF;
        ganchosVenda().selecionaFormaDePagamento = [](std::optional<int> k) { return SELECIONAFORMADEPAGAMENTO(k); };
        ganchosVenda().debitoScope = PROCESSACARTAODEDEBITOSCOPE;
        ganchosVenda().creditoScope = PROCESSACARTAODECREDITOSCOPE;
        ganchosVenda().carteirasDigitaisScope = PROCESSACARTEIRASDIGITAIS;
        ganchosVenda().fechaSessaoTef = [](int nAcao) { FECHASESSAOTEF(nAcao); };
        // the POS confirms once it has the answer, as tools/pos --confirma does
        voltas += relogio::trocaDorme([this](int ms) {
            agora += ms;
            if (!cnfEnviado && existe(resp() + "/intpos.001")) {
                cnfEnviado = true;
                pede("000-000 = CNF\r\n001-000 = 32\r\n999-999 = 0\r\n");
            }
        });
        configura("PRN", "TimeWaitAprovado", "0");
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    // A new scenario is a new library process: the back-end starts again on it.
    void prepara(const std::string& texto) {
        cenario(texto);
        scope::reiniciaConexao();
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE()) << diario();
        limpaDiario();
        caixas->caixas.clear();
    }
    void TearDown() override {
        dbf::areas().fechaTodas();
        venda::reinicia();
        pdv::reinicia();
        AmbienteScope::TearDown();
    }
    void pede(const std::string& conteudo) const {
        escreve(req() + "/intpos.001.w", conteudo);
        std::filesystem::rename(req() + "/intpos.001.w", req() + "/intpos.001");
    }
    // The POS asks for a sale of R$ 10,00 and names nothing else.
    Campos vende() {
        pede("000-000 = CRT\r\n001-000 = 31\r\n003-000 = 1000\r\n999-999 = 0\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
        return pdv::interpreta(le(resp() + "/intpos.001"));
    }
    static std::string statusControl() {
        dbf::Tabela& t = *dbf::areas().area("CONTROL");
        std::string s;
        t.setOrdem(0);
        for (t.vaiTopo(); !t.eof(); t.pula(1)) s += t.texto("STATUS");
        return s;
    }
    bool cnfEnviado = false;
};

TEST_F(VendaSemTipo, DebitoEscolhidoNoMenuEAprovado) {
    prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\nvalor = 1000\npasso = ocupado 2\n"
            "passo = estado FC09 espera=1\npasso = estado FC46\npasso = aprova\n");
    operador->responde(Passo::MENUPAGAMENTO, "", 1).escolhePrazo(false, EscolhaPrazo::AVista);
    const Campos r = vende();
    operador->confere();
    EXPECT_EQ(operador->vistos("MENUPAGAMENTO|"),
              std::vector<std::string>{"MENUPAGAMENTO|1 CARTÃO DE &DÉBITO;2 CARTÃO DE &CRÉDITO"});
    EXPECT_EQ(r.get("000-000"), "CRT");
    EXPECT_EQ(r.get("001-000"), "31");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("011-000"), "20");
    EXPECT_EQ(r.get("731-000"), "2");
    EXPECT_EQ(r.get("732-000"), "1");
    EXPECT_TRUE(cnfEnviado);
    EXPECT_EQ(eventos("# APROVADA").size(), 1u) << diario();
    EXPECT_EQ(eventos("# CONFIRMADA").size(), 1u) << diario();
    EXPECT_EQ(statusControl(), " ");
    EXPECT_TRUE(caixas->caixas.empty());
}

// The operator leaves the menu: nothing reaches the library and the POS is told "77".
TEST_F(VendaSemTipo, MenuDeixadoResponde77SemIniciarNada) {
    prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\npasso = aprova\n");
    operador->responde(Passo::MENUPAGAMENTO, "", 0);
    const Campos r = vende();
    operador->confere();
    EXPECT_EQ(r.get("009-000"), "77");
    EXPECT_EQ(conta("ScopeCompraCartaoDebito"), 0) << diario();
    EXPECT_EQ(statusControl(), "");
}

// The POS names a voucher card (731-000 = 3) and the shop has fleet cards: the list opens.
// Left by the operator, the menu follows; closed by the transaction time-out, the sale ends
// "77" at once, as in the menu: the time-out fires once, so nothing would close a menu
// opened after it.
TEST_F(VendaSemTipo, ListaDeVoucherFechadaPeloTempoResponde77SemMenu) {
    configura("PRN", "TipoVendaAutomacao", "S");
    configura("PRN", "UtilizaMaxiFrota", "S");
    ganchosVenda().selecionaOutrosCartoes = [](const CartoesEspeciais& h, const std::string& cOutros) {
        int n = 0;
        return SELECIONAOUTROSCARTOES(h, n, !cOutros.empty()) ? n : 0;
    };
    const struct {
        const char* nome;
        std::function<void(OperadorGravado&)> roteiro;
        std::vector<std::string> vistos;
    } casos[] = {
        {"lista deixada: o menu",
         [](OperadorGravado& o) {
             o.responde(Passo::SELECIONA, "Selecione o cartão", 0);
             o.responde(Passo::MENUPAGAMENTO, "", 0);
         },
         {"SELECIONA", "MENUPAGAMENTO"}},
        {"tempo na lista: sem menu", [](OperadorGravado& o) { o.tempoNoDialogo(Passo::SELECIONA); },
         {"SELECIONA", "tempo esgotado"}},
    };
    int id = 40;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\npasso = aprova\n");
        const std::size_t antes = operador->vistos().size();
        c.roteiro(*operador);
        const std::string cId = std::to_string(id++);
        pede("000-000 = CRT\r\n001-000 = " + cId + "\r\n003-000 = 1000\r\n730-000 = 1\r\n731-000 = 3\r\n"
             "999-999 = 0\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
        operador->confere();
        std::vector<std::string> vistos;
        for (std::size_t i = antes; i < operador->vistos().size(); ++i) {
            const std::string& v = operador->vistos()[i];
            vistos.push_back(v.substr(0, v.find('|')));
        }
        EXPECT_EQ(vistos, c.vistos);
        const Campos r = pdv::interpreta(le(resp() + "/intpos.001"));
        EXPECT_EQ(r.get("001-000"), cId);
        EXPECT_EQ(r.get("009-000"), "77");
        EXPECT_EQ(conta("ScopeCompraCartaoDebito"), 0) << diario();
        EXPECT_EQ(statusControl(), "");
        // the next request is served: nothing was left open waiting for an operator
        pede("000-000 = ATV\r\n001-000 = " + cId + "9\r\n999-999 = 0\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
        EXPECT_EQ(pdv::interpreta(le(resp() + "/intpos.sts")).get("001-000"), cId + "9");
    }
}

}  // namespace
}  // namespace kel::teste
