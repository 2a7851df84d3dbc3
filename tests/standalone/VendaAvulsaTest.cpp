// The stand-alone sale and reversal: the synthetic request, the receipt of the operation's
// own answer (and no other), and the whole road on the simulated Scope library with the
// recorded operator and a recorded report output; the reversal confirmation of a CNC.
#include <gtest/gtest.h>

#include "scope_session/AmbienteScope.h"
#include "src/pdv/Administrativo.h"
#include "src/pdv/MenuPagamento.h"
#include "src/pdv/VendaAvulsa.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/IniciaScope.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "support/SaidaRelatorioGravada.h"

namespace kel::teste {
namespace {

using Passo = PassoOperador::Tipo;
using Tipo = SaidaRelatorioGravada::Saida::Tipo;

class VendaAvulsa : public AmbienteScope {
protected:
    void SetUp() override {
        AmbienteScope::SetUp();
        pdv::reinicia();
        venda::reinicia();
        admin::reinicia();
        voltas += troca(ganchosVenda(), GanchosVenda{});
        // the sale's and the refund's roads as the program wires them
        ganchosVenda().selecionaFormaDePagamento = [](std::optional<int> k) { return SELECIONAFORMADEPAGAMENTO(k); };
        ganchosVenda().debitoScope = PROCESSACARTAODEDEBITOSCOPE;
        ganchosVenda().creditoScope = PROCESSACARTAODECREDITOSCOPE;
        ganchosVenda().fechaSessaoTef = [](int nAcao) { FECHASESSAOTEF(nAcao); };
        ganchosAdministrativo().cancelamentoScope = PROCESSACANCELAMENTOSCOPE;
        ganchosAdministrativo().confirmaEstorno = CONFIRMAESTORNO;
        ganchosPdv().clienteValidado = [] { return true; };
        ganchosPdv().cancelamento = PROCESSACANCELAMENTODIRETO;
        voltas += relogio::trocaAgora([] { return DataHora{Data{2026, 3, 5}, 14, 7, 9, 0}; });
        voltas += relogio::trocaDorme([this](int ms) { agora += ms; });
        configura("PRN", "TimeWaitAprovado", "0");
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    void TearDown() override {
        dbf::areas().fechaTodas();
        admin::reinicia();
        venda::reinicia();
        pdv::reinicia();
        AmbienteScope::TearDown();
    }
    void prepara(const std::string& texto) {
        cenario(texto);
        scope::reiniciaConexao();
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE()) << diario();
        limpaDiario();
        caixas->caixas.clear();
    }
    std::string resposta() const { return resp() + "/intpos.001"; }
    // The lines of the one receipt the output got.
    std::vector<std::string> impresso(Tipo tipo = Tipo::Visualizacao) {
        std::vector<std::string> v;
        if (saida->saidas.size() != 1) {
            ADD_FAILURE() << "outputs: " << saida->saidas.size();
            return v;
        }
        EXPECT_EQ(saida->saidas[0].tipo, tipo);
        for (const auto& p : saida->saidas[0].documento.paginas)
            for (const auto& e : p.caixas) v.push_back(e.texto);
        return v;
    }
    ComSaidaRelatorio saida;
};

// The request the program builds: its keys in order and the amount in whole cents (12.34
// must not become 1233).
TEST_F(VendaAvulsa, PedidoSintetico) {
    const Requisicao r = GERAHASHDEVENDA("CRT", 12.34);
    std::vector<std::string> chaves;
    for (const auto& [k, v] : r) chaves.push_back(k + "=" + v);
    EXPECT_EQ(chaves, (std::vector<std::string>{"000-000=CRT", "001-000=0305140709", "002-000=0305140709",
                                                "003-000=1234", "004-000=0", "999-999=0"}));
    const std::pair<double, const char*> centavos[] = {{0.29, "29"}, {1.15, "115"}, {4.35, "435"}, {0.01, "1"},
                                                       {1000.10, "100010"}};
    for (const auto& [valor, texto] : centavos) EXPECT_EQ(GERAHASHDEVENDA("CRT", valor).get("003-000"), texto) << valor;
    const Requisicao adm = GERAHASHDEVENDA("ADM", 0);
    EXPECT_EQ(adm.get("000-000"), "ADM");
    EXPECT_EQ(adm.get("003-000"), "0");
}

// An approved answer of this operation: the 029 lines, three empty lines, the 715 lines,
// quotes removed and lines with "=" whole; the answer is consumed and the preview shown.
TEST_F(VendaAvulsa, ComprovanteDaRespostaAprovada) {
    escreve(resposta(),
            "000-000 = CRT\r\n001-000 = 0305140709\r\n002-000 = 0305140709\r\n009-000 = 0\r\n028-000 = 3\r\n"
            "029-001 = \"  COMPROVANTE \"\"TEF\"\"\"\r\n029-002 = \"VALOR = 12,34\"\r\n029-003 = \"========\"\r\n"
            "714-000 = 2\r\n715-001 = \"VIA LOJA\"\r\n715-002 = \"A=B=C\"\r\n999-999 = 0\r\n");
    EXPECT_TRUE(IMPRIMECOMPROVANTE(GERAHASHDEVENDA("CRT", 12.34)));
    EXPECT_FALSE(existe(resposta())) << "the answer is consumed";
    EXPECT_EQ(impresso(), (std::vector<std::string>{"  COMPROVANTE TEF", "VALOR = 12,34", "========", "", "", "",
                                                   "VIA LOJA", "A=B=C"}));
    ASSERT_EQ(saida->saidas.size(), 1u);
    EXPECT_EQ(saida->saidas[0].documento.paginas.size(), 1u);
}

// What is not this operation's approved answer prints nothing; another request's answer
// stays for its POS.
TEST_F(VendaAvulsa, RespostasQueNaoImprimem) {
    const std::string aprovada = "028-000 = 1\r\n029-001 = \"X\"\r\n999-999 = 0\r\n";
    struct Caso {
        const char* nome;
        std::optional<std::string> arquivo;
        bool fica;
    } casos[] = {
        {"no answer", std::nullopt, false},
        {"declined", "000-000 = CRT\r\n001-000 = 0305140709\r\n009-000 = 77\r\n" + aprovada, false},
        {"no status", "000-000 = CRT\r\n001-000 = 0305140709\r\n" + aprovada, false},
        {"approved without lines", "000-000 = CRT\r\n001-000 = 0305140709\r\n009-000 = 0\r\n028-000 = 0\r\n", false},
        {"another request's answer", "000-000 = CRT\r\n001-000 = 31\r\n009-000 = 0\r\n" + aprovada, true},
        {"another command's answer", "000-000 = ADM\r\n001-000 = 0305140709\r\n009-000 = 0\r\n" + aprovada, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove(resposta());
        if (c.arquivo) escreve(resposta(), *c.arquivo);
        EXPECT_FALSE(IMPRIMECOMPROVANTE(GERAHASHDEVENDA("CRT", 12.34)));
        EXPECT_EQ(existe(resposta()), c.fica);
        EXPECT_TRUE(saida->saidas.empty());
    }
}

// [PRN] ImprimirDireto "S" prints without the preview; a failing printer is reported.
TEST_F(VendaAvulsa, ImpressaoDireta) {
    configura("PRN", "ImprimirDireto", "S");
    const std::string texto =
        "000-000 = CRT\r\n001-000 = 0305140709\r\n009-000 = 0\r\n028-000 = 1\r\n029-001 = \"LINHA\"\r\n999-999 = 0\r\n";
    escreve(resposta(), texto);
    EXPECT_TRUE(IMPRIMECOMPROVANTE(GERAHASHDEVENDA("CRT", 1)));
    EXPECT_EQ(impresso(Tipo::Impressao), std::vector<std::string>{"LINHA"});
    saida->saidas.clear();
    saida->impressoraPronta = false;
    escreve(resposta(), texto);
    EXPECT_FALSE(IMPRIMECOMPROVANTE(GERAHASHDEVENDA("CRT", 1)));
}

// The menu left and an amount of 0 run nothing and leave no file.
TEST_F(VendaAvulsa, NadaEscolhidoNadaRoda) {
    operador->responde(Passo::VENDAAVULSA, "", 0);
    EXPECT_TRUE(VENDAAVULSA());
    operador->responde(Passo::VENDAAVULSA, "", 1052).responde(Passo::PEGAVALOR, "Venda Avulsa", 0);
    EXPECT_TRUE(VENDAAVULSA());
    operador->confere();
    EXPECT_TRUE(std::filesystem::is_empty(resp()));
    EXPECT_TRUE(chamadas().empty()) << diario();
    EXPECT_TRUE(saida->saidas.empty());
}

// A stand-alone debit of 12.34 on the library: confirmed without a POS, and the receipt
// printed holds every line the library gave, the client's then the store's.
TEST_F(VendaAvulsa, VendaAprovadaImprimeOComprovante) {
    prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\nvalor = 1234\npasso = ocupado 2\n"
            "passo = estado FC46\npasso = aprova\n"
            "cupomCliente = SIMULADOR CLIENTE\\nVALOR APROVADO = R$ 12,34\\n==============\\nFIM\n"
            "cupomLoja = SIMULADOR LOJA\\nTOTAL=12,34\n");
    operador->responde(Passo::VENDAAVULSA, "", 1052)
        .responde(Passo::PEGAVALOR, "Venda Avulsa", 12.34)
        .responde(Passo::MENUPAGAMENTO, "", 1)
        .escolhePrazo(false, EscolhaPrazo::AVista);
    EXPECT_TRUE(VENDAAVULSA());
    operador->confere();
    EXPECT_EQ(eventos("# CONFIRMADA").size(), 1u) << diario();
    EXPECT_FALSE(existe(resposta()));
    const std::vector<std::string> linhas = impresso();
    const std::vector<std::string> esperadas = {"SIMULADOR CLIENTE", "VALOR APROVADO = R$ 12,34", "==============",
                                                "FIM", "", "", "", "SIMULADOR LOJA", "TOTAL=12,34"};
    std::vector<std::string> vistas;
    for (const auto& l : linhas) vistas.push_back(RTrim(l));
    EXPECT_EQ(vistas, esperadas);
}

// A declined sale prints nothing and leaves no answer behind.
TEST_F(VendaAvulsa, VendaNegadaNaoImprime) {
    prepara("[operacao]\ninicio = ScopeCompraCartaoDebito\nvalor = 500\npasso = ocupado 1\npasso = fim FFFF\n");
    operador->responde(Passo::VENDAAVULSA, "", 1052)
        .responde(Passo::PEGAVALOR, "Venda Avulsa", 5)
        .responde(Passo::MENUPAGAMENTO, "", 1)
        .escolhePrazo(false, EscolhaPrazo::AVista)
        .responde(Passo::MENSAGEMTENTARNOVAMENTE, "", 0);
    EXPECT_TRUE(VENDAAVULSA());
    operador->confere();
    EXPECT_FALSE(existe(resposta()));
    EXPECT_TRUE(saida->saidas.empty());
}

// The stand-alone reversal asks the refund password first, as the POS's refund does: a
// cancelled prompt runs nothing; without a password set it is not asked.
TEST_F(VendaAvulsa, EstornoPedeASenhaDeEstorno) {
    int browses = 0;
    ganchosAdministrativo().selecionaVenda = [&](VendaEstorno&) {
        ++browses;
        return false;
    };
    configura("PRN", "SenhaEstorno", "1234");
    operador->responde(Passo::VENDAAVULSA, "", 1053).responde(Passo::ACESSOVALIDO, "Função ESTORNO", 0);
    VENDAAVULSA();
    operador->confere();
    EXPECT_EQ(browses, 0);
    EXPECT_TRUE(std::filesystem::is_empty(resp()));

    operador->responde(Passo::VENDAAVULSA, "", 1053).responde(Passo::ACESSOVALIDO, "Função ESTORNO", 1);
    VENDAAVULSA();
    operador->confere();
    EXPECT_EQ(browses, 1);
    EXPECT_FALSE(existe(resposta())) << "its own cancelled answer is consumed";

    configura("PRN", "SenhaEstorno", "");
    operador->responde(Passo::VENDAAVULSA, "", 1053);
    VENDAAVULSA();
    operador->confere();
    EXPECT_EQ(browses, 2);
    EXPECT_TRUE(saida->saidas.empty());
}

// A stand-alone reversal of a sale picked in the browse, on the library: the refund's
// receipt is printed.
TEST_F(VendaAvulsa, EstornoAprovadoImprime) {
    prepara("[operacao]\ninicio = ScopeCancelamento\nvalor = 1000\npasso = ocupado 2\npasso = estado FC46\n"
            "passo = aprova\n"
            "cupomCliente = SIMULADOR ESTORNO\\nVALOR = 10,00\ncupomLoja = SIMULADOR LOJA\\nESTORNO=10,00\n");
    ganchosAdministrativo().selecionaVenda = [](VendaEstorno& v) {
        v.nValor = 10;
        v.cControle = "CTLE1";
        return true;
    };
    operador->responde(Passo::VENDAAVULSA, "", 1053);
    VENDAAVULSA();
    operador->confere();
    EXPECT_EQ(eventos("# CONFIRMADA").size(), 1u) << diario();
    std::vector<std::string> vistas;
    for (const auto& l : impresso()) vistas.push_back(RTrim(l));
    EXPECT_EQ(vistas, (std::vector<std::string>{"SIMULADOR ESTORNO", "VALOR = 10,00", "", "", "", "SIMULADOR LOJA",
                                                "ESTORNO=10,00"}));
}

// A CNC with a control number: the confirmation shows the sale's control, amount and date;
// leaving it answers the POS as cancelled and refunds nothing.
TEST_F(VendaAvulsa, CncMostraAConfirmacaoDoEstorno) {
    caixas->respostas.push_back(0);  // Sim
    operador->responde(Passo::CONFIRMAESTORNO, "", 0);
    escreve(req() + "/intpos.001.w",
            "000-000 = CNC\r\n001-000 = 41\r\n003-000 = 1050\r\n010-000 = REDE\r\n022-000 = 26122026\r\n"
            "023-000 = 101112\r\n027-000 = CTL1\r\n999-999 = 0\r\n");
    std::filesystem::rename(req() + "/intpos.001.w", req() + "/intpos.001");
    VERIFICASESOLICITOUTRANSACAO(0);
    operador->confere();
    EXPECT_EQ(operador->vistos("CONFIRMAESTORNO|"),
              std::vector<std::string>{"CONFIRMAESTORNO|CTL1|10.50|26/12/2026"});
    EXPECT_EQ(pdv::interpreta(le(resposta())).get("009-000"), "77");
    EXPECT_EQ(conta("ScopeCancelamento"), 0) << diario();
}

}  // namespace
}  // namespace kel::teste
