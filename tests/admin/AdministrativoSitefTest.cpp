// ADM and CNC requests on the SiTef back-end through the request handler, with the program's
// own SiTef operations on the simulated library, the recorded operator and a recorded sales
// browse: the refund picked in the browse, the CNC, the balance enquiries and the POS-driven
// reprint reach the library with the sale's data, answer the POS and mark the row.
#include <deque>

#include "sitef_loop/AmbienteLoop.h"
#include "src/dialogs/DialogosReimpressao.h"
#include "src/dialogs/VendasDia.h"
#include "src/pdv/Administrativo.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/pdv/VendaPdv.h"
#include "src/sitef/AdministrativoSitef.h"
#include "src/sitef/PendenteSitef.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "support/OperadorGravado.h"

namespace kel::teste {
namespace {

using Passo = PassoOperador::Tipo;

// The operator's answers in the sales browse, in order; what it was opened for.
struct BrowseGravado : BrowseVendas {
    std::deque<ConsultaVendas> respostas;
    std::vector<std::string> vistos;
    ConsultaVendas proxima(const char* uso) {
        vistos.push_back(uso);
        if (respostas.empty()) return {};
        ConsultaVendas c = respostas.front();
        respostas.pop_front();
        return c;
    }
    ConsultaVendas consulta(bool lTodas) override { return proxima(lTodas ? "reimpressao" : "carteiras"); }
    ConsultaVendas consultaEstorno() override { return proxima("estorno"); }
    void consultaRelatorio(const Data&) override { ADD_FAILURE() << "report query not expected"; }
};

// A sale to refund, cancelled by SiTef function `funcao`, which checks the amount, date and
// document it is handed (empty expectations: the field is not asked).
std::string cancelamento(int funcao, const std::string& valor, const std::string& data, const std::string& documento) {
    std::string s = "[funcao]\ninicio = inicia\nfuncao = " + std::to_string(funcao) + "\n";
    if (!valor.empty())
        s += "passo = 4 texto=\"FORNECA O VALOR DA TRANSACAO A SER CANCELADA\"\n"
             "passo = 34 campo=146 min=1 max=12 texto=\"FORNECA O VALOR DA TRANSACAO A SER CANCELADA\" espera=" +
             valor + "\n";
    if (!data.empty())
        s += "passo = 4 texto=\"DATA DA TRANSACAO (DDMMAAAA)\"\n"
             "passo = 30 campo=515 min=8 max=8 texto=\"DATA DA TRANSACAO (DDMMAAAA)\" espera=" +
             data + "\n";
    if (!documento.empty())
        s += "passo = 4 texto=\"FORNECA O NUMERO DO DOCUMENTO A SER CANCELADO\"\n"
             "passo = 30 campo=516 min=1 max=12 texto=\"FORNECA O NUMERO DO DOCUMENTO A SER CANCELADO\" espera=" +
             documento + "\n";
    return s + "passo = 0 campo=133 texto=000321\n";
}

class AdministrativoSitef : public AmbienteLoop {
protected:
    void SetUp() override {
        AmbienteLoop::SetUp();
        relogio::setAgora([] { return DataHora{Data{2025, 1, 15}, 14, 30, 0, 0}; });
        criaPastasPdv();
        pdv::reinicia();
        venda::reinicia();
        admin::reinicia();
        voltas += troca(ganchosPdv(), GanchosPdv{});
        voltas += troca(ganchosVenda(), GanchosVenda{});
        ganchosPdv().clienteValidado = [] { return true; };
        ganchosPdv().administrativa = PROCESSATRANSACAOADMINISTRATIVA;
        ganchosPdv().cancelamento = PROCESSACANCELAMENTODIRETO;
        ganchosPdv().sessaoMultiTefEmAndamento = SESSAOMULTITEFEMANDAMENTO;
        ganchosVenda().confirmaTransacaoSitef = [](bool l) { SITEF_CONFIRMATRANSACAO(l, TEF_RETORNAARRAYDADOSVENDA()); };
        // the program's SiTef wiring
        auto& a = ganchosAdministrativo();
        a.cancelamentoSitef = PROCESSACANCELAMENTOSITEF;
        a.consultaSaldoSitef = CONSULTASALDOSITEF;
        a.selecionaVenda = [](VendaEstorno& v) {
            return BROWSEESTORNOTRANSACOES(v.nValor, v.cControle, v.cRede, v.cIdPix);
        };
        a.reimpressao = [](RetornoTransacao& r, int& via, bool arroba, const std::string& c, bool) {
            return REIMPRESSAOSITEF(r, via, arroba, c);
        };
        a.cancelamentoScope = [](RetornoTransacao&, double&, std::string&) {
            ADD_FAILURE() << "a SiTef shop's refund went to Scope";
            return false;
        };
        pessoa = OperadorGravado::instala(voltas);
        browse = std::make_shared<BrowseGravado>();
        voltas += trocaBrowseVendas(browse);
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    void TearDown() override {
        pessoa->confere();
        dbf::areas().fechaTodas();
        admin::reinicia();
        venda::reinicia();
        pdv::reinicia();
        relogio::setAgora(nullptr);
        AmbienteLoop::TearDown();
    }
    Campos pede(const std::string& conteudo) {
        std::filesystem::remove(resp() + "/intpos.001");
        std::filesystem::remove(resp() + "/intpos.sts");
        escreve(req() + "/intpos.001.w", conteudo);
        std::filesystem::rename(req() + "/intpos.001.w", req() + "/intpos.001");
        VERIFICASESOLICITOUTRANSACAO(0);
        EXPECT_TRUE(existe(resp() + "/intpos.sts"));
        return pdv::interpreta(le(resp() + "/intpos.001"));
    }
    // A confirmed debit sale of R$ 10,00 on 10/01/2025 with NSU 123.
    static void gravaVenda(const std::string& controle, const std::string& tipo = "D") {
        RetornoTransacao r;
        retorno::setTexto(r, retorno::Controle, controle);
        retorno::setTexto(r, retorno::NomeRede, "REDE");
        retorno::setTexto(r, retorno::TipoCartao, tipo);
        retorno::setTexto(r, retorno::NSU, "123");
        retorno::setTexto(r, retorno::Data, "20250110");
        ASSERT_NE(GRAVAVENDATABELACONTROL(r, "1000", " "), 0u);
    }
    static std::string statusControl() {
        dbf::Tabela& t = *dbf::areas().area("CONTROL");
        std::string s;
        t.setOrdem(0);
        for (t.vaiTopo(); !t.eof(); t.pula(1)) s += t.texto("STATUS");
        return s;
    }
    static ConsultaVendas escolhe(int resultado, const std::string& controle, double valor, const std::string& rede) {
        ConsultaVendas c;
        c.nResultado = resultado;
        c.linha = LINHAPADRAOVENDAS();
        c.linha[venda_linha::Controle - 1] = Valor(PadR(controle, 20));
        c.linha[venda_linha::Valor - 1] = Valor(valor, 2);
        c.linha[venda_linha::Rede - 1] = Valor(rede);
        c.dCarregada = Data{2025, 1, 10};
        return c;
    }
    // The starts of SiTef function `funcao` in the journal.
    int iniciadas(int funcao) {
        int n = 0;
        for (const auto& l : chamadas("IniciaFuncaoSiTefInterativo"))
            n += l.rfind("IniciaFuncaoSiTefInterativo(" + std::to_string(funcao) + ",", 0) == 0 ? 1 : 0;
        return n;
    }

    std::shared_ptr<OperadorGravado> pessoa;
    std::shared_ptr<BrowseGravado> browse;
};

// The operator's road of a refund: the menu, then the browse; the picked row's amount,
// date and control number reach SiTef's debit cancellation, which is confirmed at once and
// marks the row. Manual refund: SiTef asks for everything and no row is marked; leaving the
// browse starts nothing.
TEST_F(AdministrativoSitef, EstornoPelaConsultaDeVendas) {
    gravaVenda("300001");
    gravaVenda("300002", "C");
    prepara(cancelamento(211, "10", "10012025", "300001"));
    pessoa->responde(Passo::MENUADMINISTRATIVO, "", 1);  // the refund, first entry
    browse->respostas.push_back(escolhe(1, "300001", 10.0, "REDE"));
    Campos r = pede("000-000 = ADM\r\n001-000 = 21\r\n999-999 = 0\r\n");
    EXPECT_EQ(r.get("000-000"), "ADM");
    EXPECT_EQ(r.get("001-000"), "21");
    EXPECT_EQ(r.get("009-000"), "0") << sim.diario();
    EXPECT_EQ(r.get("730-000"), "51");
    EXPECT_EQ(browse->vistos, std::vector<std::string>{"estorno"});
    EXPECT_EQ(iniciadas(211), 1) << sim.diario();
    EXPECT_TRUE(sim.noDiario("# CONFIRMADA funcao=211")) << sim.diario();
    EXPECT_EQ(statusControl(), "C ");
    EXPECT_TRUE(sitef::pendentes().empty());

    // manual: no amount, date or document preset; the operator types them at SiTef's prompts
    prepara(cancelamento(200, "", "", ""));
    pessoa->responde(Passo::MENUADMINISTRATIVO, "", 1);  // the refund, first entry
    browse->respostas.push_back(escolhe(7, "300002", 10.0, "SHIPAY"));
    r = pede("000-000 = ADM\r\n001-000 = 22\r\n999-999 = 0\r\n");
    EXPECT_EQ(r.get("009-000"), "0") << sim.diario();
    EXPECT_EQ(iniciadas(200), 1) << "no card type without a row, and never the wallet";
    EXPECT_EQ(statusControl(), "C ");

    // left: cancelled, and the library is not reached
    sim.limpaDiario();
    pessoa->responde(Passo::MENUADMINISTRATIVO, "", 1);  // the refund, first entry
    browse->respostas.push_back(escolhe(2, "300002", 10.0, "REDE"));
    EXPECT_EQ(pede("000-000 = ADM\r\n001-000 = 23\r\n999-999 = 0\r\n").get("009-000"), "77");
    EXPECT_TRUE(chamadas("IniciaFuncaoSiTefInterativo").empty()) << sim.diario();
    EXPECT_EQ(statusControl(), "C ");
}

// A CNC agreed to on SiTef: the credit sale's row gives the cancellation its function and
// date; the refund is confirmed and the row marked.
TEST_F(AdministrativoSitef, CncEstornaNoSitefEMarca) {
    gravaVenda("300011", "C");
    prepara(cancelamento(210, "10", "10012025", "300011"));
    ganchosAdministrativo().confirmaEstorno = [](const std::string&, double, const std::string&) { return true; };
    caixas->respostas.push_back(0);  // Sim
    const Campos r = pede(
        "000-000 = CNC\r\n001-000 = 31\r\n003-000 = 1000\r\n010-000 = REDE\r\n022-000 = 10012025\r\n"
        "023-000 = 101112\r\n027-000 = 300011\r\n999-999 = 0\r\n");
    EXPECT_EQ(r.get("000-000"), "CNC");
    EXPECT_EQ(r.get("009-000"), "0") << sim.diario();
    EXPECT_EQ(r.get("730-000"), "51");
    EXPECT_EQ(iniciadas(210), 1) << sim.diario();
    EXPECT_TRUE(sim.noDiario("# CONFIRMADA funcao=210")) << sim.diario();
    EXPECT_EQ(statusControl(), "C");
}

// The balance enquiries run function 601; the debit one's answer names the debit card.
TEST_F(AdministrativoSitef, SaldoDebitoECredito) {
    const struct {
        const char* nome;
        int escolha;
        const char* tipo;
    } casos[] = {{"debito", 1, "D"}, {"credito", 2, ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara("");
        pessoa->responde(Passo::DEBITOCREDITO, "", c.escolha);
        const Campos r = pede("000-000 = ADM\r\n001-000 = 41\r\n011-000 = 1055\r\n900-000 = @\r\n999-999 = 0\r\n");
        EXPECT_EQ(r.get("009-000"), "0") << sim.diario();
        EXPECT_EQ(r.get("730-000"), "3");
        EXPECT_EQ(r.get("999-997"), c.tipo);
        EXPECT_EQ(iniciadas(601), 1) << sim.diario();
        EXPECT_TRUE(sitef::pendentes().empty()) << "finished at once";
    }
}

// A POS-driven reprint of a sale: SiTef gets the row's NSU, date and value and the copy the
// POS named; the answer carries the sale's amount in cents.
TEST_F(AdministrativoSitef, ReimpressaoArrobaComOsDadosDaLinha) {
    gravaVenda("300021");
    const auto reimpressao = [](const std::string& documento, const std::string& data, const std::string& valor,
                                const std::string& via) {
        std::string s =
            "[funcao]\ninicio = inicia\nfuncao = 112\n"
            "passo = 4 texto=\"TIPO DO COMPROVANTE A SER RE-IMPRESSO\"\n"
            "passo = 21 texto=\"1:Documento;2:Ultimo\" espera=1\n";
        if (!documento.empty())
            s += "passo = 4 texto=\"FORNECA O DOCUMENTO A SER RE-IMPRESSO\"\n"
                 "passo = 30 campo=516 min=1 max=20 texto=\"FORNECA O DOCUMENTO A SER RE-IMPRESSO\" espera=" +
                 documento + "\n"
                 "passo = 4 texto=\"DATA DA TRANSACAO (DDMMAAAA)\"\n"
                 "passo = 30 campo=515 min=8 max=8 texto=\"DATA DA TRANSACAO (DDMMAAAA)\" espera=" +
                 data + "\n"
                 "passo = 4 texto=\"VALOR DA VENDA\"\n"
                 "passo = 34 campo=146 min=1 max=12 texto=\"VALOR DA VENDA\" espera=" +
                 valor + "\n";
        return s + "passo = 4 texto=\"VIA A SER REIMPRESSA\"\n"
                   "passo = 21 texto=\"1:Cliente;2:Estabelecimento;3:Ambas\" espera=" +
               via + "\npasso = 0 campo=121 texto=\"SIMULADOR REIMPRESSAO\"\n";
    };
    prepara(reimpressao("00000000000000000123", "10012025", "10.00", "1"));
    Campos r = pede(
        "000-000 = ADM\r\n001-000 = 51\r\n011-000 = 1051\r\n900-000 = @\r\n900-001 = 300021\r\n900-002 = L\r\n"
        "999-999 = 0\r\n");
    EXPECT_EQ(r.get("009-000"), "0") << sim.diario();
    EXPECT_EQ(r.get("730-000"), "49");
    EXPECT_EQ(r.get("003-000"), "1000");
    EXPECT_EQ(GET_CONTROLEREIMPRESSAOSITEF(), "") << "the presets are empty again";
    EXPECT_EQ(GET_VIAREIMPRESSAOSITEF(), 0);

    // all copies ("T") are SiTef's 3
    prepara(reimpressao("", "", "", "3"));
    r = pede(
        "000-000 = ADM\r\n001-000 = 52\r\n011-000 = 1051\r\n900-000 = @\r\n900-001 = 999999\r\n900-002 = T\r\n"
        "999-999 = 0\r\n");
    EXPECT_EQ(r.get("009-000"), "0") << sim.diario();
}

}  // namespace
}  // namespace kel::teste
