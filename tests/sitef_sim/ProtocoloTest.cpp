// The simulated SiTef library's calling contract through our bindings: configuration and
// starts refused as the library refuses them, the continuation's buffers, replies and
// interrupts, and the violations it journals.
#include <cstring>
#include <vector>

#include "ApoioSimulador.h"

namespace kel::teste {
namespace {

using Protocolo = SimuladorSitef;

// One configuration call, its five arguments in the order they are passed. Result and violation
// are separate columns because neither follows from the other: a call may answer 0 and still be
// journalled as a violation, or be refused without one.
struct CasoConfigura {
    const char* nome;
    std::string endereco, loja, terminal, reservado, parametros;
    int32_t resultado;
    const char* violacao;  // part of the violation journalled; null: none
};

// A missing address answers 1, a store that is not eight digits 2, a short terminal 3, and
// additional parameters without brackets or without the software house 11. An address that differs
// from clisitef.ini and a reserved argument other than "0" are tolerated with 0 but journalled. An
// absent store CNPJ is accepted with store 00000000 and terminal QV000000.
TEST_F(Protocolo, ConfiguracaoConfereOsDadosDaLoja) {
    const CasoConfigura casos[] = {
        {"certa", "127.0.0.1", "00000012", "QV000001", "0", kParametros, 0, nullptr},
        {"sem CNPJ da loja", "127.0.0.1", "00000000", "QV000000", "0", "[ParmsClient=1=;2=" + kSoftwareHouse + "]", 0,
         nullptr},
        {"sem endereço", "", "00000012", "QV000001", "0", kParametros, 1, "endereço \"\""},
        {"endereço que não é o do clisitef.ini", "10.0.0.9", "00000012", "QV000001", "0", kParametros, 0,
         "endereço \"10.0.0.9\""},
        {"loja curta", "127.0.0.1", "12", "QV000001", "0", kParametros, 2, nullptr},
        {"loja com letras", "127.0.0.1", "0000001A", "QV000001", "0", kParametros, 2, nullptr},
        {"terminal curto", "127.0.0.1", "00000012", "QV01", "0", kParametros, 3, nullptr},
        {"sem software house", "127.0.0.1", "00000012", "QV000001", "0", "[ParmsClient=1=11222333000181;2=]", 11,
         "parâmetros adicionais"},
        {"parâmetros sem colchetes", "127.0.0.1", "00000012", "QV000001", "0",
         "ParmsClient=1=11222333000181;2=" + kSoftwareHouse, 11, "parâmetros adicionais"},
        {"reservado", "127.0.0.1", "00000012", "QV000001", "1", kParametros, 0, "reservado \"1\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Reloading the scenario drops the configuration of the previous row; otherwise the sale
        // below could succeed on a setup that this row did not make.
        cenario("");
        EXPECT_EQ(SITEF_CONFIGURAINTSITEFINTERATIVOEX(c.endereco, c.loja, c.terminal, c.reservado, c.parametros),
                  c.resultado);
        // The violations are read before the sale, because a sale without configuration journals
        // one of its own and would spoil the count.
        auto v = sim.violacoes();
        if (c.violacao) {
            ASSERT_EQ(v.size(), 1u) << sim.diario();
            EXPECT_NE(v[0].find(c.violacao), std::string::npos) << v[0];
        } else {
            EXPECT_TRUE(v.empty()) << sim.diario();
        }
        // configured only when it answered 0
        EXPECT_EQ(venda(), c.resultado == 0 ? RetornoSitef(10000) : RetornoSitef(-1));
        // the software house's CNPJ never reaches the journal
        EXPECT_FALSE(sim.noDiario(kSoftwareHouse)) << sim.diario();
    }
}

// The results listed in the scenario are handed out one per call: the first two calls answer 1 and
// 7 though their arguments are good. A 7 does not configure, so the sale between them and the 0 is
// refused and gives the first violation.
TEST_F(Protocolo, ResultadosDoCenarioVemAntesDasConferencias) {
    cenario("[configura]\nresultados = 1 7 0\nloja = 00000012\nterminal = QV000001\n");
    EXPECT_EQ(SITEF_CONFIGURAINTSITEFINTERATIVOEX("127.0.0.1", "00000012", "QV000001", "0", kParametros), 1);
    EXPECT_EQ(SITEF_CONFIGURAINTSITEFINTERATIVOEX("127.0.0.1", "00000012", "QV000001", "0", kParametros), 7);
    EXPECT_EQ(venda(), -1);  // not configured
    EXPECT_EQ(SITEF_CONFIGURAINTSITEFINTERATIVOEX("127.0.0.1", "00000012", "QV000001", "0", kParametros), 0);
    // The list of three is used up, so this 0 comes from the normal checks of the arguments.
    EXPECT_EQ(SITEF_CONFIGURAINTSITEFINTERATIVOEX("127.0.0.1", "00000012", "QV000001", "0", kParametros), 0);
    auto v = sim.violacoes();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NE(v[0].find("IniciaFuncaoSiTefInterativo antes de ConfiguraIntSiTefInterativoEx"), std::string::npos);
    // Store and terminal both differ from those the scenario names. Each is journalled, taking the
    // count from 1 to 3, but the call still answers 0.
    EXPECT_EQ(SITEF_CONFIGURAINTSITEFINTERATIVOEX("127.0.0.1", "00000013", "QV000002", "0", kParametros), 0);
    EXPECT_EQ(sim.violacoes().size(), 3u);  // the scenario's store and terminal
    EXPECT_TRUE(sim.noDiario(R"(ConfiguraIntSiTefInterativoEx("127.0.0.1", "00000012", "QV000001", "0", "[ParmsClient=1=11222333000181;2=**************]") -> 0)"))
        << sim.diario();
}

// One start of a function. The operator 001 and the last, empty argument are the same for all
// rows, so the test passes them directly.
struct CasoInicio {
    const char* nome;
    int32_t funcao;
    std::string valor, cupom, data, hora;
    int32_t resultado;
    bool violacao;
};

// An unknown function, or 310, which is not accepted through this entry, answers -3; an empty
// coupon or time -10; a malformed argument -20. Dates are checked against the calendar: 20240229
// exists, 20250230 does not. The time may be 143000 or 14:35 but not 14:30:00. A sale's value
// needs a point and two decimals, while the managerial functions here pass "0" and function 200 is
// refused with 12.50.
TEST_F(Protocolo, InicioConfereOsArgumentos) {
    const CasoInicio casos[] = {
        {"venda", 3, "12.50", "41", "20250115", "143000", 10000, false},
        {"débito", 2, "0.01", "1", "20240229", "000000", 10000, false},
        {"gerencial", 210, "0", "41", "20250115", "14:35", 10000, false},
        {"reimpressão", 112, "0", "41", "20250115", "23:59", 10000, false},
        {"pagamento de conta por aqui", 310, "0", "41", "20250115", "14:35", -3, true},
        {"função desconhecida", 999, "0", "41", "20250115", "14:35", -3, true},
        {"cupom vazio", 3, "12.50", "", "20250115", "143000", -10, true},
        {"hora vazia", 3, "12.50", "41", "20250115", "", -10, true},
        {"data que não existe", 3, "12.50", "41", "20250230", "143000", -20, true},
        {"data dd/mm/aaaa", 3, "12.50", "41", "15/01/2025", "143000", -20, true},
        {"hora com dois pontos e segundos", 3, "12.50", "41", "20250115", "14:30:00", -20, true},
        {"hora impossível", 3, "12.50", "41", "20250115", "246000", -20, true},
        {"valor com uma decimal", 3, "12.5", "41", "20250115", "143000", -20, true},
        {"valor com vírgula", 3, "12,50", "41", "20250115", "143000", -20, true},
        {"gerencial com valor", 200, "12.50", "41", "20250115", "14:35", -20, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // An accepted start leaves its function running, and a refused one waits for a
        // continuation. Reloading clears both, so no row is answered -12 because of the row before
        // it.
        cenario("");
        configura();
        EXPECT_EQ(SITEF_INICIAFUNCAOSITEFINTERATIVO(c.funcao, c.valor, c.cupom, c.data, c.hora, "001", ""), c.resultado);
        EXPECT_EQ(sim.violacoes().size(), c.violacao ? 1u : 0u) << sim.diario();
    }
}

// While a function runs, the three ways of starting another all answer -12. Finishing the
// transaction answers 0, yet it is journalled as well, so the result alone does not reveal the
// wrong order; that makes four violations.
TEST_F(Protocolo, FuncaoEmAndamentoRecusaOutraEAsChamadasForaDeHora) {
    configura();
    ASSERT_EQ(venda(), 10000);
    EXPECT_EQ(venda(3, "42"), -12);
    EXPECT_EQ(SITEF_CORRESPONDENTEBANCARIOSITEFINTERATIVO("42", "20250115", "14:35", "GERENCIADOR", ""), -12);
    EXPECT_EQ(SITEF_OBTEMDADOPINPADEX(kChave, kIdentificador, descricaoCaptura(11)), -12);
    EXPECT_EQ(SITEF_FINALIZATRANSACAOSITEFINTERATIVO(1, "41", "20250115", "143000"), 0);
    EXPECT_EQ(sim.violacoes().size(), 4u) << sim.diario();
    EXPECT_TRUE(sim.noDiario("# VIOLACAO FinalizaTransacaoSiTefInterativo com uma função em andamento"));
    // a new configuration (the supervisor's next attempt) forgets the running function
    configura();
    // Configuring in the middle of a function counts as the fifth violation, but it frees the
    // library: the same coupon 42 that was refused above is now accepted.
    EXPECT_EQ(sim.violacoes().size(), 5u);
    EXPECT_EQ(venda(3, "42"), 10000);
}

// After a refused start the library waits for one blank continuation. Starting again too early
// answers -12 and gives the single violation of this test. The blank call answers -9, as there is
// nothing to continue, without adding to the count. The section with continuaDepois = nao lifts
// the wait, so the sale right after the 5 is accepted.
TEST_F(Protocolo, InicioRecusadoEsperaAContinuacaoEmBranco) {
    cenario("[funcao]\nfuncao = 3\ncodigoInicio = -5\n[funcao]\nfuncao = 2\ncodigoInicio = 5\ncontinuaDepois = nao\n");
    configura();
    EXPECT_EQ(venda(3), -5);
    EXPECT_EQ(venda(3, "42"), -12);  // the refused start was not followed by its continuation
    ASSERT_EQ(sim.violacoes().size(), 1u);
    EXPECT_NE(sim.violacoes()[0].find("sem a continuação da função recusada"), std::string::npos);
    Continuacao c;
    const Comando r = c.chama(std::string(20001, ' '), "020001");  // blank, without braces
    EXPECT_EQ(r.resultado, -9);
    EXPECT_EQ(sim.violacoes().size(), 1u);
    EXPECT_EQ(venda(2, "43"), 5);
    EXPECT_EQ(venda(3, "44"), 10000);  // no need to wait: the scenario says so
    EXPECT_EQ(sim.violacoes().size(), 1u) << sim.diario();
}

// Follows a complete sale step by step. Answer 3 jumps from the menu to the instalments step near
// the end of the script, whose vai returns to the card prompt; from there the steps run in file
// order. The approval's own vai jumps to the end, because the instalments step lies between them
// and would otherwise be asked again.
TEST_F(Protocolo, VendaDoCenarioChamadaAChamada) {
    cenario(R"(
[funcao]
inicio = inicia
funcao = 3
valor = 12.50
passo = 2 texto="CONECTANDO SITEF 1"
passo = 4 texto="SELECIONE A FORMA DE PAGAMENTO"
passo = 21 texto="1:A Vista;2:Parcelado pelo Estabelecimento;3:Parcelado pela Administradora;" min=1 max=1 desvio=2:parcelas,3:parcelas
passo = 2 texto="INSIRA OU PASSE O CARTAO NA LEITORA" rotulo=cartao
passo = 23 vezes=2
passo = 0 campo=121 texto="VIA CLIENTE\VALOR: 12,50"
passo = 0 campo=133 texto=000123
passo = 0 campo=134 texto=000456
passo = 1 texto="TRANSACAO APROVADA" vai=fim
passo = 30 campo=505 min=1 max=2 texto="FORNECA O NUMERO DE PARCELAS" rotulo=parcelas espera=03 vai=cartao
passo = fim 0 rotulo=fim
)");
    configura();
    ASSERT_EQ(venda(), 10000);
    Continuacao c;
    auto r = c.branco();
    EXPECT_EQ(r.resultado, 10000);
    EXPECT_EQ(r.comando, 2);
    EXPECT_EQ(r.texto, "CONECTANDO SITEF 1");
    EXPECT_EQ(c.branco().comando, 4);
    r = c.branco();
    EXPECT_EQ(r.comando, 21);
    EXPECT_EQ(r.min, 1);
    EXPECT_EQ(r.max, 1);
    r = c.responde("3");  // to the instalments
    EXPECT_EQ(r.comando, 30);
    EXPECT_EQ(r.campo, 505);
    EXPECT_EQ(r.max, 2);
    r = c.responde("03");
    EXPECT_EQ(r.comando, 2);
    EXPECT_EQ(r.texto, "INSIRA OU PASSE O CARTAO NA LEITORA");
    // One step with vezes=2 takes two calls, each returning command 23, before the script moves on
    // to the receipt.
    EXPECT_EQ(c.branco().comando, 23);
    EXPECT_EQ(c.branco().comando, 23);
    r = c.branco();
    EXPECT_EQ(r.campo, 121);
    EXPECT_EQ(r.texto, "*** SIMULADOR - SEM VALOR ***\\VIA CLIENTE\\VALOR: 12,50");  // marked as the simulator's
    // The simulator's mark goes in front of the receipt text of field 121; the numbers in fields
    // 133 and 134 come out as the scenario wrote them.
    EXPECT_EQ(c.branco().texto, "000123");
    EXPECT_EQ(c.branco().texto, "000456");
    EXPECT_EQ(c.branco().comando, 1);
    r = c.branco();
    EXPECT_EQ(r.resultado, 0);
    // The raw buffer is checked too: the final "0" must be followed by its terminator, although
    // the buffer still has room for more characters.
    EXPECT_EQ(c.resultadoBruto.substr(0, 2), std::string("0\0", 2));
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
    // The pending line takes its function, coupon, date and time from the start call and its nsu
    // from the text of field 133.
    EXPECT_TRUE(sim.noDiario("# PENDENTE funcao=3 cupom=41 data=20250115 hora=143000 nsu=000123"));

    // The journal is compared literally for the first seven calls. After the arrow come command,
    // field, minimum, maximum and text. The 20003 bytes are 20001 characters between two braces,
    // and the size argument repeats that number in six digits. Changing the journal's format means
    // changing these lines.
    const std::vector<std::string> chamadas = {
        R"(ConfiguraIntSiTefInterativoEx("127.0.0.1", "00000012", "QV000001", "0", "[ParmsClient=1=11222333000181;2=**************]") -> 0)",
        R"(IniciaFuncaoSiTefInterativo(3, "12.50", "41", "20250115", "143000", "001", "") -> 10000)",
        R"(ContinuaFuncaoSiTefInterativoA(20003 bytes, resposta="", "020003", "      ") -> 10000 => 2 0 0 0 "CONECTANDO SITEF 1")",
        R"(ContinuaFuncaoSiTefInterativoA(20003 bytes, resposta="", "020003", "      ") -> 10000 => 4 0 0 0 "SELECIONE A FORMA DE PAGAMENTO")",
        R"(ContinuaFuncaoSiTefInterativoA(20003 bytes, resposta="", "020003", "      ") -> 10000 => 21 0 1 1 "1:A Vista;2:Parcelado pelo Estabelecimento;3:Parcelado pela Administradora;")",
        R"(ContinuaFuncaoSiTefInterativoA(20003 bytes, resposta="3", "020003", "      ") -> 10000 => 30 505 1 2 "FORNECA O NUMERO DE PARCELAS")",
        R"(ContinuaFuncaoSiTefInterativoA(20003 bytes, resposta="03", "020003", "      ") -> 10000 => 2 0 0 0 "INSIRA OU PASSE O CARTAO NA LEITORA")",
    };
    auto l = sim.linhas(false);
    ASSERT_GE(l.size(), chamadas.size());
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + static_cast<long>(chamadas.size())), chamadas);
    EXPECT_EQ(l.back(), R"(ContinuaFuncaoSiTefInterativoA(20003 bytes, resposta="", "020003", "      ") -> 0 => fim)");
}

// The first continuation must bring padded, empty braces and their exact size. "{}" is journalled
// even though 000002 is its true length, and so is 020001 for data of 20003. The function goes on
// in spite of the violation, so each row still answers 10000.
TEST_F(Protocolo, PrimeiraContinuacaoExigeOsBuffersEmBranco) {
    struct Caso {
        const char* nome;
        std::string dados, tam;
    };
    const Caso casos[] = {
        {"chaves vazias", "{}", "000002"},
        {"resposta antes da hora", Continuacao::emChaves("1"), "020003"},
        {"tamanho que não é o dos dados", Continuacao::emChaves(""), "020001"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cenario("");
        configura();
        ASSERT_EQ(venda(), 10000);
        Continuacao k;
        EXPECT_EQ(k.chama(c.dados, c.tam).resultado, 10000);
        EXPECT_TRUE(sim.violou("primeira continuação")) << sim.diario();
    }
}

struct CasoResposta {
    const char* nome;
    std::string passo;      // the step that asks
    std::string resposta;   // the reply in braces, padded
    const char* violacao;   // part of the violation; null: accepted
};

// Each kind of question has its own rule. A menu takes a listed option, but not 0 even when it is
// listed. A yes/no question refuses 2. Other replies are measured in characters, so "003" is too
// long for a maximum of 2. The security code must come in five digits although its step says 3 to
// 4, so "00123" passes and "123" does not. An amount needs a decimal point.
TEST_F(Protocolo, RespostasConferidasPeloPassoQuePergunta) {
    const CasoResposta casos[] = {
        {"menu", "21 texto=\"1:A Vista;2:Parcelado;\"", "2", nullptr},
        {"menu fora da lista", "21 texto=\"1:A Vista;2:Parcelado;\"", "3", "opção \"3\" fora do menu"},
        {"menu com a opção zero", "21 texto=\"0:Nada;1:A Vista;\"", "0", "fora do menu"},
        {"sim ou não", "20 texto=\"CONFIRMA?\"", "1", nullptr},
        {"sim ou não com outro número", "20 texto=\"CONFIRMA?\"", "2", "pergunta sim/não"},
        {"parcelas", "30 campo=505 min=1 max=2", "03", nullptr},
        {"parcelas longas", "30 campo=505 min=1 max=2", "003", "fora de [1, 2]"},
        {"código de segurança em cinco dígitos", "30 campo=514 min=3 max=4", "00123", nullptr},
        {"código de segurança como digitado", "30 campo=514 min=3 max=4", "123", "5 dígitos"},
        {"valor", "34 campo=146 min=1 max=12", "12.50", nullptr},
        {"valor com vírgula", "34 campo=146 min=1 max=12", "12,50", "número decimal"},
        {"o esperado", "30 campo=516 min=1 max=12 espera=456", "456", nullptr},
        {"outro que o esperado", "30 campo=516 min=1 max=12 espera=456", "457", "esperado \"456\", recebido \"457\""},
        {"mensagem não pede resposta", "3 texto=\"AGUARDE\"", "1", "que não pede resposta"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A second step with command 1 follows the question, so the command that comes back tells
        // whether the script moved on or asked again.
        cenario("[funcao]\npasso = " + c.passo + "\npasso = 1 texto=FIM\n");
        configura();
        ASSERT_EQ(venda(), 10000);
        Continuacao k;
        const int pergunta = k.branco().comando;
        const Comando r = k.responde(c.resposta);
        auto v = sim.violacoes();
        if (!c.violacao) {
            EXPECT_TRUE(v.empty()) << sim.diario();
            EXPECT_EQ(r.comando, 1);
        } else {
            ASSERT_EQ(v.size(), 1u) << sim.diario();
            EXPECT_NE(v[0].find(c.violacao), std::string::npos) << v[0];
            // a refused answer is asked again; a wrong expectation or a stray reply goes on
            const bool pergunta_de_novo = pergunta == 20 || pergunta == 21 || pergunta == 34 ||
                                          (pergunta == 30 && std::string(c.nome).find("esperado") == std::string::npos);
            // The choice depends on the case's name: for command 30, a name containing "esperado"
            // marks a mismatch that lets the script go on. Renaming such a row, or using that word
            // in another command 30 row, changes what is expected here.
            EXPECT_EQ(r.comando, pergunta_de_novo ? pergunta : 1);
        }
    }
}

// A reply to command 35 must start with "0:". The prefix does not count towards the length: 48
// digits pass a maximum of 48 although 50 characters are sent, and the journal shows the digits
// alone.
TEST_F(Protocolo, RespostaDoComando35VemDepoisDeZeroDoisPontos) {
    cenario("[funcao]\npasso = 35 campo=515 min=1 max=48 texto=\"CODIGO DE BARRAS\"\npasso = 35 min=1 max=48\npasso = 1\n");
    configura();
    ASSERT_EQ(venda(), 10000);
    Continuacao k;
    ASSERT_EQ(k.branco().comando, 35);
    std::string d = "{0:" + std::string(48, '8') + std::string(20001, ' ') + "}";
    EXPECT_EQ(k.chama(d, Continuacao::tamanho(d)).comando, 35);
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
    EXPECT_TRUE(sim.noDiario("resposta=\"" + std::string(48, '8') + "\""));
    // The same digits without the prefix give a violation, but the question is not repeated: the
    // script goes on to command 1.
    EXPECT_EQ(k.responde(std::string(48, '8')).comando, 1);
    ASSERT_EQ(sim.violacoes().size(), 1u);
    EXPECT_NE(sim.violacoes()[0].find("sem \"0:\""), std::string::npos);
}

// The first blank call just fetches the menu. The next three are empty replies, and each brings
// the menu back; the fourth ends the function with -41. No pending transaction may be left behind.
TEST_F(Protocolo, RespostaVaziaPerguntaDeNovoTresVezesEDesiste) {
    cenario("[funcao]\npasso = 21 texto=\"1:A;2:B\"\npasso = 1\n");
    configura();
    ASSERT_EQ(venda(), 10000);
    Continuacao k;
    ASSERT_EQ(k.branco().comando, 21);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(k.branco().comando, 21) << i;
    const Comando r = k.branco();
    EXPECT_EQ(r.resultado, -41);
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();  // a closed menu sends nothing: allowed
    EXPECT_FALSE(sim.noDiario("# PENDENTE"));
}

// The flag -00001 ends the running function with -2, or with the scenario's interrupcao code when
// it gives one. Five waits are taken first to show that the repeated step would not end by itself
// at this point, and an interrupted sale leaves nothing pending.
TEST_F(Protocolo, InterrupcaoTerminaAFuncaoComOSeuCodigo) {
    struct Caso {
        const char* cenario;
        int32_t fim;
    };
    const Caso casos[] = {
        {"[funcao]\npasso = 2 texto=\"INSIRA O CARTAO\"\npasso = 23 vezes=sempre\n", -2},
        {"[funcao]\ninterrupcao = -6\npasso = 2 texto=\"INSIRA O CARTAO\"\npasso = 23 vezes=sempre\n", -6},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cenario);
        cenario(c.cenario);
        configura();
        ASSERT_EQ(venda(), 10000);
        Continuacao k;
        EXPECT_EQ(k.branco().comando, 2);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(k.branco().comando, 23);
        EXPECT_EQ(k.branco("-00001").resultado, c.fim);
        EXPECT_TRUE(sim.noDiario("# INTERRUPCAO após o comando 23"));
        EXPECT_FALSE(sim.noDiario("# PENDENTE"));
        EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
    }
}

// An endless wait is given up after 3000 answers: the next call returns -5 and ends the loop with
// polls at 3000. The 5000 is the test's own stop, so that a missing limit fails the comparison and
// does not hang the run.
TEST_F(Protocolo, EsperaSemFimDesisteSemComunicacao) {
    cenario("[funcao]\npasso = 23 vezes=sempre\n");
    configura();
    ASSERT_EQ(venda(), 10000);
    Continuacao k;
    int polls = 0;
    Comando r;
    while ((r = k.branco()).resultado == 10000 && polls < 5000) ++polls;
    EXPECT_EQ(polls, 3000);
    EXPECT_EQ(r.resultado, -5);
    EXPECT_TRUE(sim.noDiario("# LIMITE de 3000"));
}

// A start that answers 0 means the function ended at once. The next continuation returns 0 without
// running the scenario's steps, so the receipt text does not reach the journal and no transaction
// is left pending.
TEST_F(Protocolo, InicioRespondidoZeroTerminaNaPrimeiraContinuacao) {
    cenario("[funcao]\ncodigoInicio = 0\npasso = 0 campo=121 texto=NUNCA\n");
    configura();
    ASSERT_EQ(venda(), 0);
    Continuacao k;
    EXPECT_EQ(k.branco().resultado, 0);
    EXPECT_FALSE(sim.noDiario("NUNCA"));
    EXPECT_FALSE(sim.noDiario("# PENDENTE"));
    // the function is over: one more continuation is the caller's fault
    EXPECT_EQ(k.branco().resultado, -9);
    ASSERT_EQ(sim.violacoes().size(), 1u);
    EXPECT_NE(sim.violacoes()[0].find("sem função em andamento"), std::string::npos);
}

// The empty resultado leaves the result buffer untouched, yet the step's other outputs are still
// filled in, as field 121 shows. The second step puts its own code, -100, in place of the usual
// 10000.
TEST_F(Protocolo, ResultadoDoPassoEscritoComoOCenarioManda) {
    cenario("[funcao]\npasso = 0 campo=121 texto=A resultado=\"\"\npasso = 3 resultado=-100\n");
    configura();
    ASSERT_EQ(venda(), 10000);
    Continuacao k;
    Comando r = k.branco();
    EXPECT_EQ(k.resultadoBruto, "      ");  // left as the caller gave it
    EXPECT_EQ(r.campo, 121);
    r = k.branco();
    EXPECT_EQ(r.resultado, -100);
}

// Raw calls: buffers exactly as large as the caller says, with guard bytes behind them.
TEST_F(Protocolo, BufferMenorQueOTextoEVioladoENuncaTransborda) {
    // The second prompt is deliberately long: its 42 characters and two braces need 44, far more
    // than the 18 that the second call offers.
    cenario("[funcao]\npasso = 30 campo=512 min=13 max=19 texto=\"DIGITE O NUMERO DO CARTAO\"\n"
            "passo = 30 campo=513 min=4 max=4 texto=\"DIGITE A DATA DE VALIDADE DO CARTAO (MMAA)\"\n");
    configura();
    ASSERT_EQ(venda(), 10000);
    // The function is taken from the loaded library so that the test controls the exact memory it
    // receives. The decltype keeps the pointer's signature tied to the declaration.
    auto* continua = reinterpret_cast<decltype(ContinuaFuncaoSiTefInterativoA)*>(
        dlsym(sim.handle(), "ContinuaFuncaoSiTefInterativoA"));
    ASSERT_NE(continua, nullptr);
    static constexpr char kGuarda = 'Z';
    // Lays out the content, its terminator and then the guard bytes, so for content of n
    // characters the guard begins at index n + 1.
    auto buffer = [](const std::string& conteudo, std::size_t guarda) {
        std::vector<char> b(conteudo.begin(), conteudo.end());
        b.push_back(0);
        b.insert(b.end(), guarda, kGuarda);
        return b;
    };
    // True when every byte from the given index to the end still holds the guard value, that is,
    // when nothing was written past the allowed room.
    auto intacto = [](const std::vector<char>& b, std::size_t de) {
        for (std::size_t i = de; i < b.size(); ++i)
            if (b[i] != kGuarda) return false;
        return true;
    };
    std::vector<char> cmd = buffer(std::string(12, ' '), 8), tipo = buffer(std::string(12, ' '), 8),
                      mi = buffer(std::string(6, ' '), 8), ma = buffer(std::string(6, ' '), 8);
    std::vector<char> res = buffer("      ", 8);
    std::vector<char> dados = buffer("{" + std::string(20001, ' ') + "}", 8);
    char tam[] = "020003", flag[] = "      ";
    continua(res.data(), cmd.data(), tipo.data(), mi.data(), ma.data(), dados.data(), tam, flag);
    EXPECT_STREQ(res.data(), "10000");
    EXPECT_STREQ(cmd.data(), "30");
    EXPECT_STREQ(tipo.data(), "512");
    // The offsets are content plus terminator: 7 for the buffers of six characters and 13 for
    // those of twelve.
    EXPECT_TRUE(intacto(res, 7) && intacto(cmd, 13) && intacto(tipo, 13) && intacto(mi, 7) && intacto(ma, 7));
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();

    // the card number goes out trimmed: a buffer of 18 that the next prompt does not fit
    std::vector<char> curto = buffer("{4111111111111111}", 16);
    // Just the result goes back to blanks; command, field and limits still hold the first answer,
    // and the second call overwrites them.
    res = buffer("      ", 8);
    char tamCurto[] = "000018";
    continua(res.data(), cmd.data(), tipo.data(), mi.data(), ma.data(), curto.data(), tamCurto, flag);
    EXPECT_STREQ(res.data(), "10000");
    EXPECT_STREQ(tipo.data(), "513");
    // The 18 characters are two braces and the first 16 of the prompt; the closing brace is kept
    // even when the text is cut.
    EXPECT_EQ(std::string(curto.data()), "{DIGITE A DATA DE}");  // cut to the 18 it was given
    EXPECT_TRUE(intacto(curto, 19));
    auto v = sim.violacoes();
    ASSERT_EQ(v.size(), 1u) << sim.diario();
    EXPECT_NE(v[0].find("buffer de dados de 18 caracteres menor que a resposta de 44"), std::string::npos) << v[0];
    // and the number itself is journalled masked
    EXPECT_FALSE(sim.noDiario("4111111111111111"));
    EXPECT_TRUE(sim.noDiario("resposta=\"411111******1111\""));
}

// These faults are tried in the middle of a function, with a good first continuation already made,
// so the general rules are tested and not the stricter ones for the first call. Each row spoils
// one thing: the result's six blanks, the flag, the six digits of the size, a size of 100 for
// 20003 bytes, or the braces.
TEST_F(Protocolo, ContinuacaoMalFormadaEViolada) {
    struct Caso {
        const char* nome;
        std::string resultado, dados, tam, flag;
        const char* violacao;
    };
    const std::string branco = Continuacao::emChaves("");
    const Caso casos[] = {
        {"resultado sem os seis brancos", "0     ", branco, "020003", "      ", "em vez de 6 brancos"},
        {"continuação desconhecida", "      ", branco, "020003", "1     ", "continuação \"1     \""},
        {"tamanho com cinco dígitos", "      ", branco, "20003", "      ", "não tem 6 dígitos"},
        {"tamanho menor que os dados", "      ", branco, "000100", "      ", "menor que os seus 20003"},
        {"sem chaves", "      ", std::string(30, ' ') + "1", "000031", "      ", "dados sem chaves"},
        {"sem chaves durante a função", "      ", std::string(20001, ' '), "020001", "      ", "sem chaves durante a função"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cenario("[funcao]\npasso = 3\npasso = 3\npasso = 1\n");
        configura();
        ASSERT_EQ(venda(), 10000);
        Continuacao k;
        ASSERT_EQ(k.branco().comando, 3);
        std::string res = c.resultado, cmd(12, ' '), tipo(12, ' '), mi(6, ' '), ma(6, ' '), d = c.dados;
        // Calls the binding directly because the rows need a malformed result buffer as well as
        // malformed data, size and flag.
        SITEF_CONTINUAFUNCAOSITEFINTERATIVO(res, cmd, tipo, mi, ma, d, c.tam, c.flag);
        EXPECT_TRUE(sim.violou(c.violacao)) << sim.diario();
    }
}

// With no function running, both forms of continuation answer -9. The one in braces counts as a
// violation and the blank one without braces does not, so the count stays at 1 after the second
// call.
TEST_F(Protocolo, ContinuacaoSemFuncaoEViolada) {
    configura();
    Continuacao k;
    EXPECT_EQ(k.branco().resultado, -9);
    ASSERT_EQ(sim.violacoes().size(), 1u);
    // the blank one without braces is what follows a refused start: never a fault
    EXPECT_EQ(k.chama(std::string(20001, ' '), "020001").resultado, -9);
    EXPECT_EQ(sim.violacoes().size(), 1u);
}

}  // namespace
}  // namespace kel::teste
