// The mobile top-up and the bill payment on SiTef: the library's start, the amount and NSU
// taken from their own fields into the receipt entry and the pending record, the mapped
// record, and a failure that leaves the caller's record alone.
#include <string>
#include <vector>

#include "AmbienteCaptura.h"
#include "src/sitef/OperacoesSitef.h"
#include "src/sitef/PendenteSitef.h"

namespace kel::teste {
namespace {

// Runs the top-up and the bill payment against scripted scenarios and checks the start call, the
// receipt entry, the pending record and the mapped record. The clock and the receipt number are
// fixed so that the start call can be compared as a whole string. Each run goes from prepara to
// the operation, and then SITEF_CONFIRMATRANSACAO settles the pending record before another
// scenario is loaded. The members t and lista outlive a single run, so a test with several runs
// resets them in between.
class RecargaConta : public AmbienteCaptura {
protected:
    void SetUp() override {
        AmbienteCaptura::SetUp();
        // Gives the "20250115" and "14:30" of the start calls; the seconds do not appear there.
        relogio::setAgora([] { return DataHora{Data{2025, 1, 15}, 14, 30, 5, 0}; });
        TEF_SETCONTADORATUAL(41);
    }
    void TearDown() override {
        // The clock is shared by the whole program, so the fixed time must not outlast the test.
        relogio::setAgora(nullptr);
        AmbienteCaptura::TearDown();
    }
    TransacaoSitef t = ARRAYTRANSACAOSITEF();
    ComprovantesSitef lista;
};

// The simulated library's mark in front of every receipt.
const std::string kMarca = "*** SIMULADOR - SEM VALOR ***";

// In a raw string the backslash is a single character, the one that separates receipt lines. Field
// 591 carries blanks around "2000" and has no decimal point: it must come out as 20.00.
const std::string kRecarga = R"([funcao]
inicio = inicia
funcao = 300
passo = 0 campo=591 texto=" 2000 "
passo = 0 campo=121 texto="RECARGA\VIA CLIENTE"
passo = 0 campo=133 texto=000321
passo = 1 texto="OPERACAO CONCLUIDA"
)";

// Field 609 holds hundredths, so 15075 is 150.75. Field 133 is always sent and 614 only on
// request, which lets a test see which of the two each NSU comes from.
std::string conta(bool comNsu) {
    return std::string("[funcao]\ninicio = correspondente\npasso = 0 campo=609 texto=15075\n") +
           (comNsu ? "passo = 0 campo=614 texto=000987\n" : "") +
           "passo = 0 campo=122 texto=\"C.B.\\VIA LOJA\"\npasso = 0 campo=133 texto=000555\n";
}

TEST_F(RecargaConta, RecargaTomaOValorDoCampo591) {
    prepara(kRecarga);
    ASSERT_TRUE(SITEF_MENUTRANSACOESGERENCIAIS(300, "R", 0, 0, t, lista, "RECARGA")) << sim.diario();
    const auto inicio = chamadas("IniciaFuncaoSiTefInterativo");
    ASSERT_EQ(inicio.size(), 1u);
    // The text is cut at " ->" to leave the logged result out of the comparison. The amount goes
    // to the library as "0", because the top-up's value is known only when field 591 arrives.
    EXPECT_EQ(inicio[0].substr(0, inicio[0].find(" ->")),
              R"(IniciaFuncaoSiTefInterativo(300, "0", "41", "20250115", "14:30", "GERENCIADOR", ""))");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].titulo, "RECARGA");
    EXPECT_DOUBLE_EQ(lista[0].valor, 20.0);
    EXPECT_DOUBLE_EQ(lista[0].diferenca, 20.0);
    // "000321" is kept as a number, so the leading zeros go.
    EXPECT_EQ(lista[0].nsuSitef, 321);
    EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO().nsu, 321);
    SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
    EXPECT_TRUE(sim.noDiario("# CONFIRMADA funcao=300 cupom=41")) << sim.diario();

    // a management function of another kind leaves field 591 out of its amount
    prepara(kRecarga);
    // Both still hold the first run's data. With the old entry left in lista, lista[0] could be
    // the 20.00 receipt and not the one under test.
    t = ARRAYTRANSACAOSITEF();
    lista.clear();
    ASSERT_TRUE(SITEF_MENUTRANSACOESGERENCIAIS(300, "V", 0, 0, t, lista));
    EXPECT_DOUBLE_EQ(lista[0].valor, 0.0);
    SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
}

TEST_F(RecargaConta, RecargaMapeiaUmRegistroNovo) {
    prepara(kRecarga);
    RetornoTransacao r;
    // A key from before the call shows that success replaces the record and does not add to it.
    retorno::setTexto(r, "Antigo", "X");
    ASSERT_TRUE(RECARGASITEF(r)) << sim.diario();
    EXPECT_FALSE(retorno::tem(r, "Antigo"));
    EXPECT_EQ(retorno::texto(r, retorno::NSUPDV), "321");
    EXPECT_EQ(retorno::texto(r, retorno::TipoCartao), "");
    const auto cliente = retorno::linhas(r, retorno::CupomCliente);
    // Two empty lines come first, then the simulator's mark, then the text of field 121 split at
    // the backslash.
    EXPECT_EQ(cliente, (std::vector<std::string>{"", "", kMarca, "RECARGA", "VIA CLIENTE"}));
    // The scenario sends no field 122, so the reduced receipt takes the customer's copy.
    EXPECT_EQ(retorno::linhas(r, retorno::CupomReduzido), cliente);
    SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
}

TEST_F(RecargaConta, ContaTomaValorENsuDosSeusCampos) {
    struct Caso {
        bool comNsu;
        long long nsuPendente;
    };
    // The pending record prefers field 614: "000987" gives 987. Without it, field 133 is used and
    // gives 555.
    for (const Caso c : {Caso{true, 987}, Caso{false, 555}}) {
        SCOPED_TRACE(c.comNsu);
        prepara(conta(c.comNsu));
        t = ARRAYTRANSACAOSITEF();
        lista.clear();
        ASSERT_TRUE(SITEF_MENUTRANSACOESGERENCIAIS(310, "B", 0, 0, t, lista, "C.B.")) << sim.diario();
        const auto inicio = chamadas("CorrespondenteBancarioSiTefInterativo");
        ASSERT_EQ(inicio.size(), 1u) << sim.diario();
        EXPECT_EQ(inicio[0].substr(0, inicio[0].find(" ->")),
                  R"(CorrespondenteBancarioSiTefInterativo("41", "20250115", "14:30", "GERENCIADOR", ""))");
        // Function 310 goes through the same menu function as the top-up, but must start with the
        // library's own bill payment call and not with the general one.
        EXPECT_TRUE(chamadas("IniciaFuncaoSiTefInterativo").empty());
        ASSERT_EQ(lista.size(), 1u);
        EXPECT_EQ(lista[0].titulo, "C.B.");
        EXPECT_DOUBLE_EQ(lista[0].valor, 150.75);
        EXPECT_EQ(lista[0].nsuSitef, 555) << "the receipt keeps the SiTef NSU";
        EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO().nsu, c.nsuPendente);
        SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
        EXPECT_TRUE(sim.noDiario("# CONFIRMADA funcao=310 cupom=41")) << sim.diario();
    }
    prepara(conta(true));
    RetornoTransacao r;
    ASSERT_TRUE(PAGAMENTOCONTASITEF(r));
    // The mapped record takes the receipt's NSU, 555, even though this scenario also sends 614
    // with 987.
    EXPECT_EQ(retorno::texto(r, retorno::NSUPDV), "555");
    EXPECT_EQ(retorno::linhas(r, retorno::CupomLoja), (std::vector<std::string>{"", "", kMarca, "C.B.", "VIA LOJA"}));
    SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
}

TEST_F(RecargaConta, FalhaDeixaORegistroComoEstava) {
    struct Caso {
        const char* nome;
        std::string cenario;
        // RECARGASITEF and PAGAMENTOCONTASITEF share this signature, so one loop can run both.
        bool (*f)(RetornoTransacao&);
    };
    // The first two fail after a start that went through, when the script ends with -40. The third
    // is refused by the start itself with -5, so no field is ever read.
    const Caso casos[] = {
        {"recarga negada", funcao(300, "passo = fim -40\n"), RECARGASITEF},
        {"conta negada", "[funcao]\ninicio = correspondente\npasso = fim -40\n", PAGAMENTOCONTASITEF},
        {"recarga recusada no início", funcao(300, "", "codigoInicio = -5\ncontinuaDepois = sim\n"), RECARGASITEF},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(c.cenario);
        RetornoTransacao r;
        retorno::setTexto(r, retorno::NSU, "77");
        EXPECT_FALSE(c.f(r)) << sim.diario();
        // Exactly one entry, still "77", shows that the failed call neither added a field nor
        // cleared the record.
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(retorno::texto(r, retorno::NSU), "77");
        SITEF_CONFIRMATRANSACAO(false, TEF_RETORNAARRAYDADOSVENDA());
        TEF_SETDADOSTRANSACAOSITEF();
    }
}

}  // namespace
}  // namespace kel::teste
