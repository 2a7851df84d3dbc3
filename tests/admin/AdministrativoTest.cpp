// ADM and CNC requests through the request handler: every request gets its status file and
// one answer; refused and failed functions answer with their codes; a wallet sale named by
// its control number is refunded through its wallet; a Scope refund on the simulated
// library marks the row.
#include <gtest/gtest.h>

#include "scope_session/AmbienteScope.h"
#include "src/pdv/Administrativo.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/IniciaScope.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"

namespace kel::teste {
namespace {

using Passo = PassoOperador::Tipo;

// Fixture that sends request files through the real handler with the Scope library simulated.
// SetUp wires the administrative functions into the handler's hooks; a test then replaces single
// hooks to stand for a wallet, a failed connection or a refusal. Tests usually record a sale with
// gravaVenda, queue the operator's answers, call pede and compare the answer's fields and the
// row's STATUS. Answers must be queued before pede, which runs the whole request before it
// returns.
class Administrativo : public AmbienteScope {
protected:
    void SetUp() override {
        AmbienteScope::SetUp();
        // The resets come before the hooks are filled, so each test starts from the same state and
        // its own wiring.
        pdv::reinicia();
        venda::reinicia();
        admin::reinicia();
        ganchosPdv().clienteValidado = [] { return true; };
        ganchosPdv().administrativa = PROCESSATRANSACAOADMINISTRATIVA;
        ganchosPdv().cancelamento = PROCESSACANCELAMENTODIRETO;
        ganchosPdv().sessaoMultiTefEmAndamento = SESSAOMULTITEFEMANDAMENTO;
        ganchosVenda().fechaSessaoTef = [](int nAcao) { FECHASESSAOTEF(nAcao); };
        auto& a = ganchosAdministrativo();
        a.cancelamentoScope = PROCESSACANCELAMENTOSCOPE;
        a.abreConexaoScope = ABRECONEXAOSCOPE;
        // Waiting moves the test's clock forward instead of sleeping, so a simulated delay costs
        // no real time.
        voltas += relogio::trocaDorme([this](int ms) { agora += ms; });
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its tables.
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    void TearDown() override {
        // The tables are closed before the base class takes its environment down.
        dbf::areas().fechaTodas();
        admin::reinicia();
        venda::reinicia();
        pdv::reinicia();
        AmbienteScope::TearDown();
    }
    // Loads a simulator scenario and opens the Scope session on it. The journal and the message
    // boxes are cleared last, so what a test counts afterwards comes from its own request and not
    // from the opening.
    void prepara(const std::string& texto) {
        cenario(texto);
        scope::reiniciaConexao();
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE()) << diario();
        limpaDiario();
        caixas->caixas.clear();
    }
    // One request through the handler: the status file and the answer it left.
    Campos pede(const std::string& conteudo, std::string* sts = nullptr) {
        // The previous answer and status are removed first; otherwise a request that got no answer
        // would seem answered by the one before.
        std::filesystem::remove(resp() + "/intpos.001");
        std::filesystem::remove(resp() + "/intpos.sts");
        // The request is written under another name and then renamed, so the file the handler
        // looks for appears complete.
        escreve(req() + "/intpos.001.w", conteudo);
        std::filesystem::rename(req() + "/intpos.001.w", req() + "/intpos.001");
        VERIFICASESOLICITOUTRANSACAO(0);
        // A missing status file gives an empty text, which the caller's search for the request's
        // header then fails on.
        if (sts) *sts = existe(resp() + "/intpos.sts") ? le(resp() + "/intpos.sts") : "";
        return pdv::interpreta(le(resp() + "/intpos.001"));
    }
    // Joins the STATUS of each row of CONTROL, one character a row: with one sale recorded, " "
    // means it is unmarked and "C" that its refund marked it.
    static std::string statusControl() {
        dbf::Tabela& t = *dbf::areas().area("CONTROL");
        std::string s;
        t.setOrdem(0);
        for (t.vaiTopo(); !t.eof(); t.pula(1)) s += t.texto("STATUS");
        return s;
    }
    // Records one sale of 1000 cents, R$ 10,00, with a blank status. The network name and the
    // wallet id decide how a later refund is routed, so a card sale passes an empty idPix. The
    // tables must be open already.
    static void gravaVenda(const std::string& controle, const std::string& rede, const std::string& idPix) {
        RetornoTransacao r;
        retorno::setTexto(r, retorno::NomeRede, rede);
        retorno::setTexto(r, retorno::Controle, controle);
        retorno::setTexto(r, retorno::IdPix, idPix);
        retorno::setTexto(r, retorno::NSU, "123");
        ASSERT_NE(GRAVAVENDATABELACONTROL(r, "1000", " "), 0u);
    }
};

TEST_F(Administrativo, EntradasDoMenuPelasChaves) {
    EXPECT_EQ(entradasMenuAdministrativo().size(), 7u);
    std::vector<int> codigos;
    for (const auto& e : entradasMenuAdministrativo()) codigos.push_back(e.nCodigo);
    // The order is compared as well as the codes, since it is the order of the cells; 1062 comes
    // before 1061.
    EXPECT_EQ(codigos, (std::vector<int>{1050, 1051, 1054, 1055, 1062, 1061, 1058}));
    // With TEF off, 1054, 1055, 1062 and 1061 drop out, while the refund, the reprint and the
    // sales report stay.
    configura("PRN", "HabilitarTEF", "N");
    codigos.clear();
    for (const auto& e : entradasMenuAdministrativo()) codigos.push_back(e.nCodigo);
    EXPECT_EQ(codigos, (std::vector<int>{1050, 1051, 1058}));
}

// Functions that do not run: each request still gets its status and the cancelled answer.
TEST_F(Administrativo, RecusasEFalhasRespondemComSeuCodigo) {
    // One refused request: the fields added to a plain ADM, the PRN keys changed for it, whether a
    // multi-TEF session is open beforehand, and the code expected in 009-000.
    struct Caso {
        const char* nome;
        std::string campos;
        std::vector<std::pair<std::string, std::string>> chaves;
        bool sessao;
        const char* codigo;
    } casos[] = {
        {"unknown code", "011-000 = 9999\r\n900-000 = @\r\n", {}, false, "77"},
        {"refund inside a session", "011-000 = 1050\r\n900-000 = @\r\n", {}, true, "88"},
        {"reprint inside a session", "011-000 = 1051\r\n900-000 = @\r\n", {}, true, "88"},
        {"reprint with TEF off", "011-000 = 1051\r\n900-000 = @\r\n", {{"HabilitarTEF", "N"}}, false, "66"},
        {"top-up switched off", "011-000 = 1054\r\n900-000 = @\r\n", {{"RecargaCelular", "N"}}, false, "66"},
        {"balance with TEF off", "011-000 = 1055\r\n900-000 = @\r\n", {{"HabilitarTEF", "N"}}, false, "77"},
        {"reprint with no reprint built", "011-000 = 1051\r\n900-000 = @\r\n", {}, false, "77"},
        {"sales report with none built", "011-000 = 1058\r\n900-000 = @\r\n", {}, false, "77"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both switches go back to S before the case's own keys are applied, so an N from one case
        // does not reach the next.
        configura("PRN", "HabilitarTEF", "S");
        configura("PRN", "RecargaCelular", "S");
        for (const auto& [k, v] : c.chaves) configura("PRN", k, v);
        venda::reiniciaSessao();
        if (c.sessao) ABRESESSAOMULTITEF();
        std::string sts;
        const Campos r = pede("000-000 = ADM\r\n001-000 = 7\r\n" + c.campos + "999-999 = 0\r\n", &sts);
        EXPECT_NE(sts.find("000-000 = ADM"), std::string::npos) << sts;
        EXPECT_EQ(r.get("000-000"), "ADM");
        EXPECT_EQ(r.get("001-000"), "7");
        // An open session answers 88, and a switched-off reprint or top-up 66. The remaining cases
        // answer 77, the balance with TEF off included.
        EXPECT_EQ(r.get("009-000"), c.codigo);
        EXPECT_EQ(SESSAOMULTITEFEMANDAMENTO(), c.sessao) << "a session stays as it was";
    }
    venda::reiniciaSessao();
}

// The menu left, and a per-transaction connection that fails: cancelled, never unanswered.
TEST_F(Administrativo, MenuDeixadoEConexaoFalhaRespondem77) {
    // This request names no function in 011-000, so the menu is asked; the answer 0 is the
    // operator leaving it.
    operador->responde(Passo::MENUADMINISTRATIVO, "", 0);
    EXPECT_EQ(pede("000-000 = ADM\r\n001-000 = 8\r\n999-999 = 0\r\n").get("009-000"), "77");
    operador->confere();
    configura("PRN", "ConectarCadaTransacao", "S");
    // The parameters are reloaded after the key changes so that the request sees the new value,
    // and again at the end when the key is set back.
    RECARREGARPARAMETROS();
    int conexoes = 0, estornos = 0;
    ganchosAdministrativo().abreConexaoScope = [&] {
        ++conexoes;
        return false;
    };
    // This refund would succeed if it were called, so the 77 can only come from the connection
    // that failed before it.
    ganchosAdministrativo().cancelamentoScope = [&](RetornoTransacao&, double&, std::string&) {
        ++estornos;
        return true;
    };
    const Campos r = pede("000-000 = ADM\r\n001-000 = 9\r\n011-000 = 1050\r\n900-000 = @\r\n999-999 = 0\r\n");
    EXPECT_EQ(r.get("001-000"), "9");
    EXPECT_EQ(r.get("009-000"), "77");
    EXPECT_EQ(conexoes, 1);
    EXPECT_EQ(estornos, 0) << "nothing runs without the connection";
    configura("PRN", "ConectarCadaTransacao", "N");
    RECARREGARPARAMETROS();
}

// An "@" refund names a Shipay sale by its control number: its wallet refunds it (after the
// operator's yes), it is confirmed without the POS's CNF and the row is marked.
TEST_F(Administrativo, EstornoArrobaDeCarteiraVaiParaACarteira) {
    // The request names only CTLPIX1; the id pix-77 that the wallet receives has to come from this
    // row.
    gravaVenda("CTLPIX1", "SHIPAY", "pix-77");
    std::string idVisto;
    ganchosAdministrativo().cancelamentoShipay = [&](RetornoTransacao& r, const std::string& id) {
        idVisto = id;
        retorno::setTexto(r, retorno::Controle, "CTLPIX1");
        return true;
    };
    // The card road is made to fail the test, so routing by the row's network is checked and not
    // only the final answer.
    ganchosAdministrativo().cancelamentoScope = [](RetornoTransacao&, double&, std::string&) {
        ADD_FAILURE() << "a wallet sale went down the card road";
        return false;
    };
    configura("PRN", "EnviarCampo729", "N");
    caixas->respostas.push_back(0);  // Sim
    const Campos r = pede(
        "000-000 = ADM\r\n001-000 = 10\r\n003-000 = 1000\r\n011-000 = 1050\r\n900-000 = @\r\n900-001 = CTLPIX1\r\n"
        "999-999 = 0\r\n");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("730-000"), "51");
    EXPECT_EQ(idVisto, "pix-77");
    // Fatal, because the next lines index the first box.
    ASSERT_FALSE(caixas->caixas.empty());
    EXPECT_EQ(caixas->caixas[0].texto, "Confirma estorno desta compra?\r\npix-77");
    EXPECT_EQ(caixas->caixas[0].titulo, "Transação SHIPAY");
    EXPECT_EQ(statusControl(), "C");
}

// A CNC: the operator's question byte for byte; No answers 77 and starts nothing.
TEST_F(Administrativo, CncPerguntaENaoResponde77) {
    caixas->respostas.push_back(1);  // Não
    const Campos r = pede(
        "000-000 = CNC\r\n001-000 = 11\r\n003-000 = 1000\r\n010-000 = REDE X\r\n022-000 = 26122026\r\n"
        "023-000 = 101112\r\n027-000 = CTL1\r\n999-999 = 0\r\n");
    EXPECT_EQ(r.get("000-000"), "CNC");
    EXPECT_EQ(r.get("009-000"), "77");
    // Exactly one box: after a No, nothing further is asked or reported.
    ASSERT_EQ(caixas->caixas.size(), 1u);
    // The date and time come from the request's digits: 26122026 becomes 26/12/2026 and 101112
    // becomes 10:11:12.
    EXPECT_EQ(caixas->caixas[0].texto,
              "A Automação Comercial está tentando ESTORNAR a seguinte transação já APROVADA:\r\n\r\n"
              "DATA/HORA:26/12/2026 as 10:11:12\r\nREDE: REDE X\r\nCONTROLE: CTL1\r\n\r\n"
              "Esta ação irá ESTORNAR a transação.\r\n\r\nIMPORTANTE: ESTA AÇÃO NÃO PODERÁ SER DESFEITA.\r\n\r\n"
              "VOCÊ DESEJA ESTORNAR ESTA TRANSAÇÃO ?");
}

// A CNC agreed to: the reversal confirmation sees the POS's data, the card road refunds the
// sale, the row is marked and ConnectyPay is told; a declined one marks nothing.
TEST_F(Administrativo, CncConfirmadoEstornaMarcaEAvisaConnectyPay) {
    gravaVenda("CTLC1", "REDE", "");
    // What the reversal confirmation was handed. The hook receives the amount second, but this
    // struct keeps it last, so the assignment below reorders the values.
    struct {
        std::string controle, data;
        double valor = 0;
    } visto;
    std::vector<std::string> avisados;
    // Captured by reference, so the same hooks decline the first request and approve the second.
    bool aprova = true;
    auto& a = ganchosAdministrativo();
    a.confirmaEstorno = [&](const std::string& c, double v, const std::string& d) {
        visto = {c, d, v};
        return true;
    };
    a.cancelamentoScope = [&](RetornoTransacao& r, double& v, std::string& c) {
        // The POS sends 1000 in cents, and the refund receives 10.0.
        EXPECT_DOUBLE_EQ(v, 10.0);
        EXPECT_EQ(c, "CTLC1");
        // The control number is filled in even when the refund is declined, so the return value
        // alone separates the two runs.
        retorno::setTexto(r, retorno::Controle, c);
        return aprova;
    };
    a.usaConnectyPay = [] { return true; };
    a.estornaConnectyPay = [&](const std::string& c) { avisados.push_back(c); };
    const std::string pedido =
        "000-000 = CNC\r\n001-000 = 13\r\n003-000 = 1000\r\n010-000 = REDE\r\n022-000 = 26122026\r\n"
        "023-000 = 101112\r\n027-000 = CTLC1\r\n999-999 = 0\r\n";

    aprova = false;
    caixas->respostas.push_back(0);  // Sim
    EXPECT_EQ(pede(pedido).get("009-000"), "77");
    // The declined refund leaves the row's status blank, as it was recorded, which lets the second
    // request refund the same sale.
    EXPECT_EQ(statusControl(), " ");
    EXPECT_TRUE(avisados.empty());

    aprova = true;
    // The first Sim was used up by the declined request, so the second one needs its own.
    caixas->respostas.push_back(0);
    const Campos r = pede(pedido);
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("730-000"), "51");
    EXPECT_EQ(visto.controle, "CTLC1");
    EXPECT_EQ(visto.data, "26/12/2026");
    EXPECT_DOUBLE_EQ(visto.valor, 10.0);
    EXPECT_EQ(statusControl(), "C");
    // The list covers both requests, so one entry shows that the declined refund told ConnectyPay
    // nothing.
    EXPECT_EQ(avisados, std::vector<std::string>{"CTLC1"});
}

// A Scope refund on the simulated library: the amount from the request, confirmed at once,
// the row marked.
TEST_F(Administrativo, EstornoScopeMarcaALinha) {
    // The simulated refund expects 1000 cents, reports busy twice and then approves, so the
    // request has to keep polling to reach its answer.
    prepara("[operacao]\ninicio = ScopeCancelamento\nvalor = 1000\npasso = ocupado 2\npasso = aprova\n");
    gravaVenda("CTLD1", "REDE", "");
    const Campos r = pede(
        "000-000 = ADM\r\n001-000 = 12\r\n003-000 = 1000\r\n011-000 = 1050\r\n900-000 = @\r\n900-001 = CTLD1\r\n"
        "999-999 = 0\r\n");
    EXPECT_EQ(r.get("009-000"), "0") << diario();
    EXPECT_EQ(r.get("730-000"), "51");
    // One confirmation in the journal shows the refund was settled within the request, with no CNF
    // sent by the test.
    EXPECT_EQ(eventos("# CONFIRMADA").size(), 1u) << diario();
    EXPECT_EQ(statusControl(), "C");
}

}  // namespace
}  // namespace kel::teste
