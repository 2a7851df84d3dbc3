// SiTef sales and management functions on the simulated library: what the library receives,
// the pending record written and cleared, the coupon counter, the confirmation and undo, and
// the payments of a multi-payment sale, all checked against the library's own pending state.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "sitef_loop/AmbienteLoop.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/sitef/OperacoesSitef.h"
#include "src/sitef/PendenteSitef.h"
#include "src/sitef/TabelasSitef.h"

namespace kel::teste {
namespace {

// The cleared record has the layout of a filled one: coupon, date, time and NSU between bars. The
// date keeps its slashes and the time its six blanks, so a cleared record is never an empty text.
const std::string kLimpo = "0|  /  /    |      |0";

// A test runs a function through venda or a direct call and then compares separate views of the
// result: the calls in the library's journal, the payments the library itself holds as pending,
// and the record stored under DadosTransacaoSITEF. An approved sale stays pending in the last two
// until SITEF_CONFIRMATRANSACAO confirms or undoes it.
class Operacoes : public AmbienteLoop {
protected:
    void SetUp() override {
        AmbienteLoop::SetUp();
        // The management functions take their date and time from this clock, which is why the
        // tests can expect 20250115 and 14:30. The lambda holds this, so TearDown has to remove it
        // before the fixture is destroyed.
        relogio::setAgora([this] { return DataHora{Data{2025, 1, 15}, 14, 30, segundo, 0}; });
    }
    void TearDown() override {
        // Some tests install a hook that refers to a flag local to the test body. That flag is
        // gone by now, so the hook is dropped before any other teardown code runs.
        ganchosPdv().sessaoMultiTefEmAndamento = nullptr;
        relogio::setAgora(nullptr);
        AmbienteLoop::TearDown();
    }
    bool venda(int nFuncao, double nValor, long long nCupom) {
        // Both are emptied for each sale, so the empty list and zero NSU expected after a declined
        // one cannot be hidden by an earlier approval, nor an earlier coupon be counted again.
        t = ARRAYTRANSACAOSITEF();
        lista.clear();
        double adicional = 0;
        long long nsu = 0;
        // The time and operator go in unformatted: "14:30:00" and " 001 " must reach the library
        // as "143000" and "001".
        return SITEF_INICIATRANSACAO(nFuncao, nValor, adicional, nsu, t, "TEF", lista, nValor, nCupom,
                                     Data{2025, 1, 15}, "14:30:00", " 001 ");
    }
    // The number of payments the library keeps waiting for their finish.
    int pendentesNoSimulador() {
        const std::string e = sim.estado();
        int n = 0;
        // Each payment is a line starting with "P;", found by the line break before it, so the
        // same letters in the middle of a line are not counted.
        for (std::size_t i = e.find("\nP;"); i != std::string::npos; i = e.find("\nP;", i + 1)) ++n;
        return n;
    }
    std::string gpSitef() {
        // If the log does not exist the result is an empty text, and a search in it fails the
        // expectation instead of stopping the test.
        std::ifstream in(paths::junta(paths::programa(), "GP_SITEF.log"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    TransacaoSitef t;
    ComprovantesSitef lista;
    int segundo = 0;
};

TEST_F(Operacoes, VendaDebitoAprovadaConfirmada) {
    prepara("");
    // The value shows the rounding: 12.499 must go out as "12.50", where cutting off the extra
    // digits would give "12.49".
    ASSERT_TRUE(venda(2, 12.499, 41)) << sim.diario();
    const auto inicio = chamadas("IniciaFuncaoSiTefInterativo");
    ASSERT_EQ(inicio.size(), 1u);
    // The journal line is cut at " ->", which leaves the name and arguments and drops the returned
    // code.
    EXPECT_EQ(inicio[0].substr(0, inicio[0].find(" ->")),
              R"(IniciaFuncaoSiTefInterativo(2, "12.50", "41", "20250115", "143000", "001", ""))");
    EXPECT_EQ(t.debitoCredito, "D");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].titulo, "TEF");
    const DadosVendaSitef d = TEF_GETARRAYDADOSVENDATRANSACAO();
    EXPECT_EQ(d.cupom, 41);
    EXPECT_EQ(d.data, (Data{2025, 1, 15}));
    EXPECT_EQ(d.hora, "143000");
    EXPECT_EQ(d.nsu, t.nsuSitef);
    EXPECT_NE(d.nsu, 0);
    // The stored text must agree with the typed values read above, with the date as dd/mm/yyyy and
    // the time without colons.
    EXPECT_EQ(dados("DadosTransacaoSITEF"), "41|15/01/2025|143000|" + std::to_string(t.nsuSitef));
    EXPECT_EQ(pendentesNoSimulador(), 1) << sim.estado();
    EXPECT_NE(trace().find("Iniciada Transação SiTef. Documento: 41"), std::string::npos);

    // With the journal emptied here, the count below covers the confirmation alone.
    sim.limpaDiario();
    SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
    EXPECT_EQ(chamadas("FinalizaTransacaoSiTefInterativo").size(), 1u);
    EXPECT_TRUE(sim.noDiario("# CONFIRMADA")) << sim.diario();
    EXPECT_EQ(pendentesNoSimulador(), 0) << sim.estado();
    EXPECT_EQ(dados("DadosTransacaoSITEF"), kLimpo);
    EXPECT_EQ(TEF_GETSTATUSTRANSACAO(), 0);
}

TEST_F(Operacoes, VendaDesfeitaPeloPdv) {
    prepara("");
    ASSERT_TRUE(venda(3, 20, 7));
    sim.limpaDiario();
    SITEF_CONFIRMATRANSACAO(false, TEF_RETORNAARRAYDADOSVENDA());
    const auto f = chamadas("FinalizaTransacaoSiTefInterativo");
    ASSERT_EQ(f.size(), 1u);
    // The leading 0 asks for the undo. The coupon, date and time are the ones the sale was started
    // with, so the pending record has to keep them exactly as they were sent.
    EXPECT_EQ(f[0].substr(0, f[0].find(" ->")), R"(FinalizaTransacaoSiTefInterativo(0, "7", "20250115", "143000"))");
    EXPECT_TRUE(sim.noDiario("# DESFEITA")) << sim.diario();
    EXPECT_EQ(pendentesNoSimulador(), 0);
    EXPECT_EQ(dados("DadosTransacaoSITEF"), kLimpo);
    // a cleared record: nothing reaches the library
    sim.limpaDiario();
    SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
    EXPECT_TRUE(chamadas("FinalizaTransacaoSiTefInterativo").empty());
}

TEST_F(Operacoes, VendaNaoAprovadaNaoDeixaPendente) {
    struct Caso {
        std::string nome, cenario;
        bool caixa;
    };
    // The sale can fail at two points: the function starts and ends with -40, or the start itself
    // is refused with -20. The refused start is the one that shows a box.
    const std::vector<Caso> casos = {
        {"negada", funcao(2, "passo = fim -40\n"), false},
        {"inicio recusado", funcao(2, "", "codigoInicio = -20\ncontinuaDepois = sim\n"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(c.cenario);
        // Called without arguments, this clears the record, so each case starts from the state it
        // is expected to end in.
        TEF_SETDADOSTRANSACAOSITEF();
        EXPECT_FALSE(venda(2, 5, 9)) << sim.diario();
        EXPECT_EQ(dados("DadosTransacaoSITEF"), kLimpo);
        EXPECT_EQ(pendentesNoSimulador(), 0);
        EXPECT_TRUE(lista.empty());
        EXPECT_EQ(t.nsuSitef, 0);
        EXPECT_EQ(!caixas->caixas.empty(), c.caixa);
    }
    // The refused start must also leave its description in the log, built here by the same
    // function that the program offers for the code.
    EXPECT_NE(gpSitef().find(SITEF_DESCRICAOERRODEINICIALIZACAOTRANSACAO(-20)), std::string::npos);
    EXPECT_NE(trace().find("Cancelada Transação SiTef."), std::string::npos);
}

TEST_F(Operacoes, PagamentosDeUmaVendaMultiplaSaoTodosFinalizados) {
    bool sessao = false;
    // The hook reads the flag each time it is called, so changing sessao below opens or closes the
    // session for the program without installing it again.
    ganchosPdv().sessaoMultiTefEmAndamento = [&] { return sessao; };
    // two debit payments approved, then a credit one declined
    prepara(funcao(3, "passo = fim -40\n"));
    // The scenario overrides function 3 alone; function 2 falls back to the simulator's default,
    // an approval. This sale runs with the session still closed, so it starts the record afresh,
    // and the next one is added to it.
    ASSERT_TRUE(venda(2, 10, 51));
    sessao = true;  // the first payment opened the session
    ASSERT_TRUE(venda(2, 5, 52));
    ASSERT_EQ(sitef::pendentes().size(), 2u) << dados("DadosTransacaoSITEF");
    EXPECT_EQ(pendentesNoSimulador(), 2);
    // the declined payment leaves the two approved ones
    EXPECT_FALSE(venda(3, 1, 53));
    EXPECT_EQ(sitef::pendentes().size(), 2u);

    sim.limpaDiario();
    // One confirmation settles the whole list: the library gets one finish call for each of the
    // two stored payments.
    SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
    EXPECT_EQ(chamadas("FinalizaTransacaoSiTefInterativo").size(), 2u) << sim.diario();
    EXPECT_EQ(pendentesNoSimulador(), 0) << sim.estado();
    EXPECT_TRUE(sitef::pendentes().empty());

    // outside a session a new sale replaces what an earlier one left
    sessao = false;
    // The empty scenario takes away the decline set for function 3, so the next two sales are
    // approved.
    prepara("");
    ASSERT_TRUE(venda(3, 10, 54));
    ASSERT_TRUE(venda(3, 10, 55));
    ASSERT_EQ(sitef::pendentes().size(), 1u);
    // With no session open, coupon 55 has taken the place of 54 in the record instead of joining
    // it.
    EXPECT_EQ(sitef::pendentes()[0].cupom, 55);
    SITEF_CONFIRMATRANSACAO(false, TEF_RETORNAARRAYDADOSVENDA());
}

TEST_F(Operacoes, FuncaoGerencialNaSessaoAbertaNaoApagaOsPagamentos) {
    bool sessao = false;
    ganchosPdv().sessaoMultiTefEmAndamento = [&] { return sessao; };
    prepara("");
    ASSERT_TRUE(venda(2, 10, 61));
    // The flag must be up before the management function starts; otherwise its own record would
    // replace that of sale 61, and the confirmation could no longer reach the sale.
    sessao = true;
    EXPECT_TRUE(SITEF_MENUTRANSACOESGERENCIAIS(601, "C", 0, 0, t, lista)) << sim.diario();
    // The second entry is the management function's own, stored next to the sale's.
    EXPECT_EQ(sitef::pendentes().size(), 2u) << dados("DadosTransacaoSITEF");
    SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
    EXPECT_TRUE(sim.noDiario("# CONFIRMADA funcao=2 cupom=61")) << sim.diario();
    EXPECT_EQ(pendentesNoSimulador(), 0);
    EXPECT_EQ(dados("DadosTransacaoSITEF"), kLimpo);
}

TEST_F(Operacoes, ContadorDeCupons) {
    prepara("");
    config::grava("DADOS", "ContadorControleTEF", "0");
    EXPECT_EQ(TEF_RETORNACONTADORATUAL(), 1) << "a zero counter stores 1";
    EXPECT_EQ(dados("ContadorControleTEF"), "1");
    EXPECT_EQ(TEF_NOVOCONTADOR(), 2);
    EXPECT_EQ(TEF_RETORNACONTADORATUAL(), 2);
    TEF_SETCONTADORATUAL(99);
    // The new number is the stored one plus one, and it is stored in turn: 99 gives 100, and the
    // receipt data below reads that 100 without advancing it.
    EXPECT_EQ(TEF_NOVOCONTADOR(), 100);
    const DadosRecebimentoSitef r = TEF_RETORNADADOSPARARECEBIMENTO();
    EXPECT_EQ(r.cupom, 100);
    EXPECT_EQ(r.data, (Data{2025, 1, 15}));
    EXPECT_EQ(r.operador, "GERENCIADOR");
}

TEST_F(Operacoes, CancelamentoEscolheAFuncaoPeloTipoDoCartao) {
    struct Caso {
        std::string tipo;
        int funcao;
    };
    // "D" selects 211 and "C" 210; an empty or unknown card type falls back to the general
    // function, 200.
    for (const auto& c : std::vector<Caso>{{"D", 211}, {"C", 210}, {"", 200}, {"X", 200}}) {
        SCOPED_TRACE(c.tipo);
        prepara("");
        TEF_SETCONTADORATUAL(33);
        // The value, date and document of the original sale are not start arguments: the library
        // gets "0" and the clock's date, 20250115 rather than 20250110. They travel as presets
        // that answer its prompts, and the checks below want them cleared afterwards.
        EXPECT_TRUE(CANCELATRANSACAOSITEF(12.5, Data{2025, 1, 10}, "456", c.tipo, t, lista)) << sim.diario();
        const auto i = chamadas("IniciaFuncaoSiTefInterativo");
        ASSERT_EQ(i.size(), 1u);
        EXPECT_EQ(i[0].substr(0, i[0].find(" ->")), "IniciaFuncaoSiTefInterativo(" + std::to_string(c.funcao) +
                                                        R"(, "0", "33", "20250115", "14:30", "GERENCIADOR", ""))");
        EXPECT_EQ(GET_VALORTRANSACAOSITEF(), "");
        EXPECT_EQ(GET_DATATRANSACAOSITEF(), "");
        // The getter fills an empty document with blanks to the width of 20, hence the Trim.
        EXPECT_EQ(Trim(SITEF_GETDOCUMENTOCANCELAMENTO(20)), "");
        EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO().cupom, 33);
        EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO().hora, "14:30");
        EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO().nsu, t.nsuSitef);
        EXPECT_EQ(TEF_RETORNACONTADORATUAL(), 33) << "management functions reuse the number";
        // Each round finishes its own cancellation, so the next one starts with nothing pending in
        // the library.
        SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
        EXPECT_EQ(pendentesNoSimulador(), 0);
        // This test does not go through venda, which would have emptied the list.
        lista.clear();
    }
}

TEST_F(Operacoes, ReimpressaoNaoTocaNoRegistroPendente) {
    prepara("");
    // A made-up record with a day and time unlike the clock's: if the reprint rewrote it, the
    // comparison below would show it.
    TEF_SETDADOSTRANSACAOSITEF(12, Data{2025, 1, 14}, "101010", 77);
    const std::string antes = dados("DadosTransacaoSITEF");
    EXPECT_TRUE(SITEF_MENUTRANSACOESGERENCIAIS(112, "V", 0, 0, t, lista)) << sim.diario();
    EXPECT_EQ(dados("DadosTransacaoSITEF"), antes);
    ASSERT_EQ(lista.size(), 1u);
    // the balance enquiry keeps its own record, NSU 0 at its start
    TEF_SETDADOSTRANSACAOSITEF();
    lista.clear();
    bool visto = false;
    // Runs at each wait inside the loop and looks at the record while the function is still going.
    // A coupon other than 0 shows that the record has been written. The visto flag limits the
    // check to the first such moment and, tested after the call, proves that it took place at all.
    aoEsperar = [&](int) {
        if (!visto && TEF_GETARRAYDADOSVENDATRANSACAO().cupom != 0) {
            visto = true;
            EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO().nsu, 0);
        }
    };
    EXPECT_TRUE(SITEF_MENUTRANSACOESGERENCIAIS(601, "C", 0, 0, t, lista));
    EXPECT_TRUE(visto) << "written before the loop";
    EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO().hora, "14:30");
    SITEF_CONFIRMATRANSACAO(true, TEF_RETORNAARRAYDADOSVENDA());
}

// A function that does not start for want of the PIN pad never reaches the loop: the presets
// its caller set must not answer the next function's prompts.
TEST_F(Operacoes, SemPinPadAsPredefinicoesNaoPassamParaAProxima) {
    SETUTILIZAPINPAD(true);
    // The two zeros make the PIN pad absent for the two functions tried first; by the third it is
    // present again. The scenario's function 2 asks for the instalments, the prompt that a
    // leftover preset would answer.
    prepara("[pinpad]\npresente = 1 0 0\n" +
            funcao(2,
                   "passo = 4 texto=\"FORNECA O NUMERO DE PARCELAS\"\n"
                   "passo = 30 campo=505 min=1 max=2 texto=\"FORNECA O NUMERO DE PARCELAS\" espera=05\n"));
    // Were this 3 to survive the failed sale, the later one would send "03" without asking the
    // operator.
    SETFORMAPAGAMENTOSITEF(3);
    SETNUMEROPARCELASSITEF(3);
    EXPECT_FALSE(venda(3, 30, 71));
    // The same check for a management function, with the reprint presets.
    SET_REIMPRESSAOSITEF(1);
    SITEF_SETDADOSREIMPRESSAO("456", "15012025", "12.50");
    SITEF_SETVIAREIMPRESSAO(3);
    EXPECT_FALSE(SITEF_MENUTRANSACOESGERENCIAIS(112, "V", 0, 0, t, lista));
    ASSERT_EQ(caixas->caixas.size(), 2u) << "the presence box, once for each";
    EXPECT_TRUE(chamadas("IniciaFuncaoSiTefInterativo").empty()) << sim.diario();
    EXPECT_EQ(GETFORMAPAGAMENTOSITEF(), 0);
    EXPECT_EQ(GETNUMEROPARCELASSITEF(), 0);
    EXPECT_EQ(GET_REIMPRESSAOSITEF(), 0);
    EXPECT_EQ(GET_VIAREIMPRESSAOSITEF(), 0);
    EXPECT_EQ(GET_CONTROLEREIMPRESSAOSITEF(), "");
    // the PIN pad is back: the operator, not the failed sale's preset, gives the instalments
    operador->digitaQuando("FORNECA O NUMERO DE PARCELAS", "5");
    ASSERT_TRUE(venda(2, 30, 72)) << sim.diario();
    const auto k = continuacoes();
    ASSERT_GE(k.size(), 3u) << sim.diario();
    // An answer travels with the call after the one that asked: the first call brings the prompt
    // text, the second asks for field 505, and the third, k[2], carries the operator's 5 in two
    // digits.
    EXPECT_EQ(k[2].resposta, "05");
    // One Enter shows that the answer was typed, not taken from a preset.
    EXPECT_EQ(operador->vistos("Enter|").size(), 1u);
    SITEF_CONFIRMATRANSACAO(false, TEF_RETORNAARRAYDADOSVENDA());
    // The setting is not part of the fixture, so it is put back for the tests that follow.
    SETUTILIZAPINPAD(false);
}

}  // namespace
}  // namespace kel::teste
