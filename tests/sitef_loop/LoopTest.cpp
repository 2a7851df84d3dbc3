// The continue loop against the simulated library: the buffers of every call, the commands
// it carries out, the replies it builds, the fields it keeps, the presets, the operator's stop
// and the transaction time-out, and the faults of the library's answers it survives.
#include <algorithm>

#include "AmbienteLoop.h"
#include "src/common/Util.h"
#include "src/sitef/PinPadSitef.h"

namespace kel::teste {
namespace {

// The fixture adds nothing of its own to AmbienteLoop. Its tear-down checks each test a last time:
// the SiTef screen must be closed, the operator's script is verified and the library must have
// journalled no violations, so a test can fail there even when its own body passes.
class Loop : public AmbienteLoop {};

const std::string kBrancosEmChaves = std::string(1, '{').append(20001, ' ').append(1, '}');

// chamadas() returns whole journal lines, so the expected text must match them to the last
// character: six blanks as the first argument, the message in braces and the result 0. escreve("")
// therefore stands for a call that writes "{}", which blanks the PIN pad.
std::string escreve(const std::string& m) {
    return "EscreveMensagemPermanentePinPadA(\"      \", \"{" + m + "}\") -> 0";
}

// Runs a whole credit sale and checks it from every side: the continue calls, the stored fields,
// the waits, the operator's screen, the PIN pad and the trace. The later tests each take one of
// these apart.
TEST_F(Loop, VendaAprovadaComChamadasEmBrancoECamposGuardados) {
    prepara("");
    EXPECT_TRUE(executa(3, 12.5));

    const auto c = continuacoes();
    // The count includes the last call, the one that answers "0 => fim". The loop below therefore
    // also demands a blank buffer and a blank continue flag of the call that ends the function.
    ASSERT_EQ(c.size(), 15u) << sim.diario();
    for (const auto& k : c) {
        EXPECT_EQ(k.bytes, 20003u) << "every call without a reply carries 20,001 blanks in braces";
        // The length text is six digits with zeros in front and counts the braces too: 20,001
        // blanks plus 2 braces give 20003, written "020003".
        EXPECT_EQ(k.tamanho, "020003");
        EXPECT_EQ(k.resposta, "");
        EXPECT_EQ(k.continua, "      ");
    }
    EXPECT_EQ(c.back().saida, "0 => fim");
    // The keys come out in the order the fields arrived. Sorted as text, 1190 would stand first;
    // sorted as numbers, 952 would stand before 1190.
    EXPECT_EQ(chaves(), (std::vector<std::string>{"121", "122", "133", "134", "136", "1190", "952"}));
    EXPECT_EQ(campos.get("136"), "999999");
    EXPECT_NE(campos.get("121").find("VIA CLIENTE"), std::string::npos);
    // Fifteen waits for fifteen calls, so the call that ends the function is followed by a pause
    // as well. The waits only move the fake clock and let the operator act, so the test does not
    // spend this time.
    EXPECT_EQ(esperasDe(200), 15) << "a pause after every call";

    // the screen: opened with the title, the library's texts on line 1, closed at the end
    const auto& v = operador->vistos();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front(), "abre|SITEF - CREDITO (VALOR: 12,50)");
    EXPECT_EQ(operador->vistos("linha1|"),
              (std::vector<std::string>{"linha1|INSIRA OU PASSE O CARTAO NA LEITORA", "linha1|DIGITE A SENHA",
                                        "linha1|AGUARDE, EM PROCESSAMENTO...", "linha1|TRANSACAO APROVADA"}));
    EXPECT_EQ(v.back(), "fecha");
    EXPECT_FALSE(operador->telaAberta());

    // the customer's messages of the sale stay off the PIN pad; at the end the idle text
    EXPECT_EQ(chamadas("EscreveMensagemPermanentePinPadA"),
              (std::vector<std::string>{escreve(""), escreve(kOcioso)}));
    // chamadas() filters by procedure and cannot tell how PIN pad calls and continue calls
    // interleave. The unfiltered journal can: its last line must be the idle text.
    const auto todas = sim.linhas(false);
    EXPECT_EQ(todas.back(), escreve(kOcioso)) << "after the last continue call";
    EXPECT_TRUE(caixas->caixas.empty());

    // A result of 10000 means the function goes on and the next command must be carried out; 0
    // means it has finished. The trace must hold a line for both outcomes.
    const std::string t = trace();
    EXPECT_NE(t.find("Inicializada Tela Interativa Operador."), std::string::npos);
    EXPECT_NE(t.find("Inicializada Função SiTef Interativo."), std::string::npos);
    EXPECT_NE(t.find("Finalizada Função SiTef Interativo com retorno: 10000; e próximo comando: 2"), std::string::npos);
    EXPECT_NE(t.find("Finalizada Função SiTef Interativo com retorno: 0; e próximo comando: 1"), std::string::npos);
    EXPECT_NE(t.find("Inicializado comando solicitado: 23"), std::string::npos);
    EXPECT_NE(t.find("Finalizado armazenamento de dados da transação. Valor: 999999"), std::string::npos);
    EXPECT_NE(t.find("Finalizada Tela Interativa Operador"), std::string::npos);
}

// The start call answers 0 here, while executa() insists on 10000, so the test makes the reset,
// the start and the loop call by hand. The loop still makes one continue call and takes its
// result. The value is left out of the loop call, and the title is the bare "SITEF".
TEST_F(Loop, FuncaoAceitaNoInicioTerminaBemSemCampos) {
    prepara(funcao(601, "", "codigoInicio = 0\n"));
    INICIALIZAVARIAVEISSTATICAS();
    EXPECT_EQ(SITEF_INICIAFUNCAOSITEFINTERATIVO(601, "0", "41", "20250115", "14:35", "GERENCIADOR", ""), RetornoSitef(0));
    CamposSitef m;
    EXPECT_TRUE(CONTINUATRANSACAOSITEF(601, 41, Data{2025, 1, 15}, "14:35", m));
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(continuacoes().size(), 1u);
    EXPECT_EQ(operador->vistos().front(), "abre|SITEF");
}

TEST_F(Loop, ComandosDeMensagem) {
    // Exactly 40 characters, the longest notice that still goes to the information box; the 46
    // characters of the next text go to the multi-line notice.
    const std::string quarenta(40, 'A');
    const std::string longo = "PRIMEIRA LINHA DO AVISO\\SEGUNDA LINHA DO AVISO";  // 46 characters
    prepara(funcao(3,
                   "passo = 1 texto=\"UM\"\n"
                   "passo = 2 texto=\"RETIRE O CARTAO\"\n"
                   "passo = 1\n"
                   "passo = 3 texto=\"TRES\"\n"
                   "passo = 11\n"
                   "passo = 4 texto=\"QUATRO\"\n"
                   "passo = 13\n"
                   "passo = 12\n"
                   "passo = 2 texto=\"DIGITE A SENHA\"\n"
                   "passo = 2\n"
                   "passo = 14\n"
                   "passo = 99 texto=\"NADA\"\n"
                   "passo = 15 texto=\"NADA\"\npasso = 16\npasso = 29\npasso = 31\npasso = 41\npasso = 42\n"
                   "passo = 22 texto=\"" + quarenta + "\"\n"
                   "passo = 22 campo=5 texto=\"" + longo + "\"\n"
                   "passo = 22 texto=\"CURTO\\COM QUEBRA\"\n"));
    // The operator is scripted before executa(), because the loop runs to its end inside that call
    // and the operator acts only within its waits and entries. The number in the title is the
    // step's campo, here 5.
    operador->leAviso("SITEF: 5");
    EXPECT_TRUE(executa(3, 12.5));
    EXPECT_EQ(operador->vistos("linha1|"),
              (std::vector<std::string>{"linha1|UM", "linha1|RETIRE O CARTAO", "linha1|TRES", "linha1|",
                                        "linha1|QUATRO", "linha1|", "linha1|DIGITE A SENHA", "linha1|"}));
    // command 2 puts its text less its last character on the PIN pad, unless it is kept off;
    // command 12 the idle text
    EXPECT_EQ(chamadas("EscreveMensagemPermanentePinPadA"),
              (std::vector<std::string>{escreve(""), escreve("RETIRE O CARTA"), escreve(""), escreve(kOcioso),
                                        escreve(""), escreve(kOcioso)}));
    // notices: up to 40 characters an information box, longer the multi-line box
    ASSERT_EQ(caixas->caixas.size(), 2u);
    // Three notices give only two boxes, since the long one is read on the operator's screen. A
    // step without campo is titled "SITEF: 0". The box turns the backslash into a line break,
    // while the recorded multi-line notice keeps the backslash.
    EXPECT_EQ(caixas->caixas[0].icone, Icone::Informacao);
    EXPECT_EQ(caixas->caixas[0].texto, quarenta);
    EXPECT_EQ(caixas->caixas[0].titulo, "SITEF: 0");
    EXPECT_EQ(caixas->caixas[1].texto, "CURTO\r\nCOM QUEBRA");
    EXPECT_EQ(operador->vistos("aviso|"),
              std::vector<std::string>{"aviso|SITEF: 5|PRIMEIRA LINHA DO AVISO\\SEGUNDA LINHA DO AVISO|0"});
    for (const auto& k : continuacoes()) EXPECT_EQ(k.resposta, "") << "messages take no reply";
    // Unknown command 99 is still traced although it does nothing, whereas no line for command 0
    // may appear in this run.
    EXPECT_EQ(trace().find("Inicializado comando solicitado: 0"), std::string::npos);
    EXPECT_NE(trace().find("Inicializado comando solicitado: 99"), std::string::npos);
}

TEST_F(Loop, PerguntaSimOuNao) {
    const struct {
        // A closed box counts as "Não": -1 must produce the same reply "1" as the second button,
        // so closing the question never confirms it.
        int botao;  // the box's button: 0 "Sim", 1 "Não", -1 closed
        const char* resposta;
    } casos[] = {{0, "0"}, {1, "1"}, {-1, "1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        prepara(funcao(3, std::string("passo = 20 texto=\"CONFIRMA\\RECARGA?\" espera=") + c.resposta + "\n"));
        caixas->respostas = {c.botao};
        EXPECT_TRUE(executa(3, 12.5));
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, "CONFIRMA\r\nRECARGA?");
        EXPECT_EQ(caixas->caixas[0].titulo, "Atenção!");
        EXPECT_EQ(caixas->caixas[0].icone, Icone::Pergunta);
        // The reply to a step travels in the call after the one that brought it. Call 0 brings
        // command 20 and call 1 carries the answer, so k[n] holds the reply to the n-th step of a
        // script, counted from 1.
        const auto k = continuacoes();
        ASSERT_EQ(k.size(), 2u);
        EXPECT_EQ(k[1].resposta, c.resposta);
        EXPECT_EQ(k[1].bytes, 20003u);
    }
}

TEST_F(Loop, CamposDigitadosSaemNaFormaDoCampo) {
    // Each row types one value and gives the exact form in which it must reach the library. The
    // form depends on the field, the function and the step's maximum: field 516 under function 210
    // goes trimmed with a maximum of 10 but padded with 6, and under 112 it is filled with zeros
    // to 20 digits.
    const struct {
        const char* nome;
        int funcao;
        std::string passo;  // the read step (its reply checked by the library)
        std::string linha;  // what line 1 shows while the operator types
        std::string digitado;
        // A trimmed reply counts only its characters and the two braces: 16 card digits give 18,
        // and "123" sent as five digits gives 7. A padded one keeps the full 20003. The bar code's
        // "0:" in front adds two more, 20005.
        std::size_t bytes;
        // This stays at "020003" even for an 18-character reply, because it gives the room of the
        // buffer and not the length of the data. Only the "0:" prefix raises it, to "020005".
        std::string tamanho;
        std::string noDiario;  // the reply as journalled
    } casos[] = {
        {"cartão aparado", 3, "30 campo=512 min=13 max=19 texto=\"CARTAO\"", "Digite o número do Cartão",
         "4111111111111111", 18, "020003", "411111******1111"},
        {"código de segurança em 5 dígitos", 3, "30 campo=514 min=3 max=4 texto=\"CVV\"",
         "Digite o código de segurança do Cartão", "123", 7, "020003", "***(5)"},
        {"506 aparado", 3, "30 campo=506 min=1 max=10 texto=\"CODIGO\" espera=12345", "CODIGO", "12345", 7, "020003",
         "12345"},
        {"parcelas com zero na frente", 3, "30 campo=505 min=1 max=2 texto=\"PARCELAS\" espera=03", "PARCELAS", "3",
         20003, "020003", "03"},
        {"documento de cancelamento aparado", 210, "30 campo=516 min=1 max=10 texto=\"DOCUMENTO\" espera=456",
         "DOCUMENTO", "456", 5, "020003", "456"},
        {"documento de cancelamento, máximo 6", 210, "30 campo=516 min=1 max=6 texto=\"DOCUMENTO\" espera=456",
         "DOCUMENTO", "456", 20003, "020003", "456"},
        {"documento de reimpressão em 20 dígitos", 112,
         "30 campo=516 min=1 max=20 texto=\"DOCUMENTO\" espera=00000000000000000456", "DOCUMENTO", "456", 20003,
         "020003", "00000000000000000456"},
        {"código de barras com 0:", 3, "35 campo=0 min=1 max=48 texto=\"CODIGO DE BARRAS\" espera=84690000001",
         "CODIGO DE BARRAS", "84690000001", 20005, "020005", "84690000001"},
        {"outro campo preenchido", 3, "30 campo=600 min=1 max=11 texto=\"TELEFONE\" espera=11987654321", "TELEFONE",
         "11987654321", 20003, "020003", "11987654321"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(funcao(c.funcao, "passo = " + c.passo + "\n"));
        operador->noCampo(c.linha, [d = c.digitado](TelaSitefGravada& o) { o.substitui(d); });
        EXPECT_TRUE(executa(c.funcao, c.funcao == 3 ? 12.5 : 0));
        const auto k = continuacoes();
        ASSERT_EQ(k.size(), 2u) << sim.diario();
        EXPECT_EQ(k[1].bytes, c.bytes);
        EXPECT_EQ(k[1].tamanho, c.tamanho) << "the length text tells the buffer's room";
        EXPECT_EQ(k[1].resposta, c.noDiario);
        EXPECT_EQ(k[0].bytes, 20003u);
        // Checked here as well as in the tear-down, so that a failure carries the name of the
        // case; after the loop the SCOPED_TRACE is gone.
        operador->confere();
        EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
    }
}

TEST_F(Loop, GerenciadorNoCampo500SemOperador) {
    prepara(funcao(210, "passo = 30 campo=500 min=1 max=20 texto=\"OPERADOR\" espera=GERENCIADOR\n"));
    EXPECT_TRUE(executa(210));
    const auto k = continuacoes();
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[1].resposta, "GERENCIADOR");
    EXPECT_TRUE(operador->vistos("campo|").empty());
    EXPECT_TRUE(operador->vistos("linha1|").empty());
}

// The same amount has two forms: the screen uses a decimal comma and opens at "0,00" because no
// preset supplies a value, while the reply to the library uses a point and always two decimals, so
// 20.5 becomes "20.50".
TEST_F(Loop, ValorDigitadoComDuasDecimais) {
    prepara(funcao(3, "passo = 34 campo=999 min=1 max=12 texto=\"VALOR DO SAQUE\" espera=20.50\n"));
    operador->valorQuando("VALOR DO SAQUE", 20.5);
    EXPECT_TRUE(executa(3, 12.5));
    EXPECT_EQ(continuacoes()[1].resposta, "20.50");
    EXPECT_EQ(operador->vistos("campo|"), std::vector<std::string>{"campo|valor|@e 9999999999999.99|0,00"});
}

TEST_F(Loop, CamposGuardadosEOQueOTraceCala) {
    // Field 121 comes twice to show that a repeat replaces the value but keeps its place, and 999
    // is a type the loop does not store. The "1228" is used both as the text of field 1002 and as
    // the typed expiry, so one search of the trace covers both.
    prepara(funcao(3,
                   "passo = 0 campo=121 texto=\"SIMULADOR PRIMEIRA\"\n"
                   "passo = 0 campo=999 texto=\"FORA DA LISTA\"\n"
                   "passo = 0 campo=133 texto=000123\n"
                   "passo = 0 campo=121 texto=\"SIMULADOR SEGUNDA\"\n"
                   "passo = 0 campo=512 texto=\"411111******1111\"\n"
                   "passo = 0 campo=1002 texto=\"1228\"\n"
                   "passo = 0 campo=1003 texto=\"FULANO DE TAL\"\n"
                   "passo = 0 campo=670 texto=\"52998224725\"\n"
                   "passo = 30 campo=512 min=13 max=19 texto=\"CARTAO\"\n"
                   "passo = 30 campo=513 min=4 max=4 texto=\"VALIDADE\"\n"
                   "passo = 30 campo=514 min=3 max=4 texto=\"CVV\"\n"
                   "passo = 30 campo=505 min=1 max=2 texto=\"PARCELAS\" espera=04\n"));
    operador->digitaQuando("Digite o número do Cartão", "4111111111111111")
        .digitaQuando("VALIDADE", "1228")
        .digitaQuando("Digite o código de segurança do Cartão", "987")
        .digitaQuando("PARCELAS", "4");
    EXPECT_TRUE(executa(3, 12.5));
    // first places kept, later values win, only the known types, 505 from the reply
    EXPECT_EQ(chaves(), (std::vector<std::string>{"121", "133", "512", "1002", "1003", "670", "505"}));
    EXPECT_EQ(campos.get("121"), "SIMULADOR SEGUNDA");
    // Field 512 is written twice: first with the masked number of the command 0 step, then with
    // the prompt "CARTAO" of the read step. The number typed into that read must not take its
    // place. Field 505 works the other way round and stores the reply, "04".
    EXPECT_EQ(campos.get("512"), "CARTAO") << "the library's text, never the typed number";
    EXPECT_EQ(campos.get("505"), "04");
    const std::string t = trace();
    // The security code is searched for as typed and in the five-digit form in which it is sent,
    // "00987".
    for (const char* segredo : {"4111111111111111", "1228", "FULANO", "00987", "987"})
        EXPECT_EQ(t.find(segredo), std::string::npos) << segredo << " in the trace:\n" << t;
    EXPECT_NE(t.find("Valor: 000123"), std::string::npos);
    EXPECT_NE(t.find("Valor: 04"), std::string::npos);
    EXPECT_NE(t.find("Valor: 52998224725"), std::string::npos);
    // For a withheld value the trace still names the field: the number 1003 is there, but not the
    // text that came with it.
    EXPECT_NE(t.find("Inicializado armazenamento de dados da transação. Campo: 1003"), std::string::npos);
    EXPECT_NE(t.find("Inicializada Função SiTef Interativo com Buffer: 04"), std::string::npos);
}

// A receipt longer than the reply before it comes back whole: the buffer and its length text
// give the library its room.
TEST_F(Loop, TextoLongoDepoisDeRespostaCurta) {
    // Each line of the receipt carries the length reached so far, so no two lines are alike and a
    // lost, repeated or shifted piece would show in the comparison. The loop may overshoot, hence
    // the cut to exactly 19,000 characters, which fits the 20,001 between the braces.
    std::string recibo = "SIMULADOR";
    while (recibo.size() < 19000) recibo += "\\LINHA DO COMPROVANTE " + std::to_string(recibo.size());
    recibo.resize(19000);
    prepara(funcao(3,
                   "passo = 30 campo=512 min=13 max=19 texto=\"CARTAO\"\n"
                   "passo = 30 campo=514 min=3 max=4 texto=\"CVV\"\n"
                   "passo = 0 campo=121 texto=\"" + recibo + "\"\n"
                   "passo = 0 campo=122 texto=\"" + recibo + "\"\n"));
    operador->digitaQuando("Digite o número do Cartão", "4111111111111111")
        .digitaQuando("Digite o código de segurança do Cartão", "123");
    EXPECT_TRUE(executa(3, 12.5));
    const auto k = continuacoes();
    ASSERT_EQ(k.size(), 5u);
    EXPECT_EQ(k[1].bytes, 18u);
    // This is the call that matters. It carries only "{00123}", 7 characters, and the same call
    // brings back the 19,000 characters of field 121. Had the buffer or its length text shrunk to
    // the reply, the receipt would have had no room.
    EXPECT_EQ(k[2].bytes, 7u);
    EXPECT_EQ(k[2].tamanho, "020003");
    EXPECT_EQ(campos.get("121"), recibo);
    EXPECT_EQ(campos.get("122"), recibo);
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
}

// A call that leaves no number in the result buffer is no outcome: the function failed.
TEST_F(Loop, ResultadoSemNumeroEhFalha) {
    // Text that is empty, has no digits or is a lone minus must not be read as 0, because 0 is the
    // one result here that means success and the sale would count as approved. "-40" is a proper
    // number but a negative one, so it fails too.
    const struct {
        const char* resultado;
        bool esperado;
    } casos[] = {{"", false}, {"ABC", false}, {"-", false}, {"-40", false}, {"0", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("result \"") + c.resultado + "\"");
        prepara(funcao(3, "passo = 3 texto=\"AGUARDE\"\npasso = 1 texto=\"X\" resultado=\"" + std::string(c.resultado) +
                              "\"\npasso = 1 texto=\"NUNCA\"\n"));
        EXPECT_EQ(executa(3, 12.5), c.esperado);
        EXPECT_EQ(continuacoes().size(), 2u) << "the loop stops at that call";
        EXPECT_FALSE(operador->telaAberta());
        EXPECT_EQ(chamadas("EscreveMensagemPermanentePinPadA").size(), 2u) << "the idle text all the same";
        EXPECT_TRUE(operador->vistos("linha1|X").empty()) << "its command is not carried out";
        cenario("");  // the library forgets the function that did not end
    }
}

TEST_F(Loop, FimRuimTerminaComFalso) {
    // The refusal text arrives in an ordinary step with result 10000 and is shown. Only the
    // following call ends the function with -40, which the loop turns into false without a message
    // box of its own.
    prepara(funcao(3, "passo = 1 texto=\"TRANSACAO NEGADA\"\npasso = fim -40\n"));
    EXPECT_FALSE(executa(3, 12.5));
    EXPECT_EQ(operador->vistos("linha1|"), std::vector<std::string>{"linha1|TRANSACAO NEGADA"});
    EXPECT_EQ(continuacoes().back().saida, "-40 => fim");
    EXPECT_TRUE(caixas->caixas.empty()) << "the loop shows nothing itself";
}

TEST_F(Loop, MenuNaCaixa) {
    // The first list mixes in an empty item, an item coded 0 and one without a number. The menu
    // must drop all three and offer only 1, 2 and 3.
    prepara(funcao(3,
                   "passo = 4 texto=\"ESCOLHA A OPERADORA\"\n"
                   "passo = 21 texto=\"1:VIVO;2:CLARO;;0:NADA;SEM NUMERO;3:TIM\" espera=2\n"
                   "passo = 4 texto=\"ESCOLHA DE NOVO\"\n"
                   "passo = 21 texto=\"1:VIVO;2:CLARO\" espera=1\n"));
    // The menu's title is the text of the command 4 before it, not part of command 21, so the
    // script finds each menu by that prompt.
    operador->escolhe("ESCOLHA A OPERADORA", 2)
        .saiDoMenu("ESCOLHA DE NOVO", SaidaMenuSitef::Fechado)
        .escolhe("ESCOLHA DE NOVO", 1);
    EXPECT_TRUE(executa(3, 12.5));
    EXPECT_EQ(operador->vistos("menu|"),
              (std::vector<std::string>{"menu|ESCOLHA A OPERADORA|1=1 - VIVO;2=2 - CLARO;3=3 - TIM",
                                        "menu|ESCOLHA DE NOVO|1=1 - VIVO;2=2 - CLARO",
                                        "menu|ESCOLHA DE NOVO|1=1 - VIVO;2=2 - CLARO"}));
    const auto k = continuacoes();
    // Four steps and the end would take five calls; the sixth is the repeat of the second menu.
    // Call 3 brings it, call 4 returns blank after the window is closed and brings it again, and
    // call 5 carries the "1".
    ASSERT_EQ(k.size(), 6u) << sim.diario();
    EXPECT_EQ(k[2].resposta, "2");
    EXPECT_EQ(k[2].bytes, 20003u);
    EXPECT_EQ(k[4].resposta, "") << "a menu closed by its window answers nothing; the library asks again";
    EXPECT_EQ(k[5].resposta, "1");
}

TEST_F(Loop, EncerrarDuranteMensagensChegaNoProximoComando23) {
    // Command 23 repeats for ever, so the function can only end through the operator's stop. If
    // the loop lost the stop, it would not come back.
    prepara(funcao(3,
                   "passo = 2 texto=\"INSIRA OU PASSE O CARTAO NA LEITORA\"\n"
                   "passo = 3 texto=\"LENDO\"\n"
                   "passo = 4 texto=\"PROMPT\"\n"
                   "passo = 1 texto=\"UM\"\n"
                   "passo = 23 vezes=sempre\n"));
    operador->quando("INSIRA OU PASSE", [](TelaSitefGravada& o) { o.encerra(); });
    EXPECT_FALSE(executa(3, 12.5));
    const auto k = continuacoes();
    ASSERT_EQ(k.size(), 6u) << sim.diario();
    // The stop is made during the first message but must wait: the calls after commands 2, 3, 4
    // and 1 still go with a blank flag. Call 4 brings the first 23, and call 5 is the first that
    // may carry "-00001", which fills the same six characters as the blanks.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(k[i].continua, "      ") << "call " << i;
    EXPECT_EQ(k[5].continua, "-00001") << "the call after the first 23";
    EXPECT_TRUE(sim.noDiario("# INTERRUPCAO após o comando 23")) << sim.diario();
    EXPECT_EQ(k[5].saida, "-2 => fim");
    EXPECT_FALSE(operador->telaAberta());
    EXPECT_EQ(chamadas("EscreveMensagemPermanentePinPadA").back(), escreve(kOcioso));
}

// Unlike a stop made during a message, one made in an open field or menu does not wait for command
// 23: the very next call carries it. Closing the window with a field open counts as the same stop.
TEST_F(Loop, EncerrarNaLeituraOuNoMenu) {
    const struct {
        const char* nome;
        std::string passos;
        std::function<void(TelaSitefGravada&)> roteiro;
        // The command the stop must follow in the journal. The third case expects 30 although the
        // operator saw a menu, because a field read whose text is a list of options is shown as
        // one.
        const char* depois;
    } casos[] = {
        {"ENCERRAR com o campo aberto", "passo = 30 campo=600 min=1 max=4 texto=\"CODIGO\"\n",
         [](TelaSitefGravada& o) { o.noCampo("CODIGO", [](TelaSitefGravada& t) { t.encerra(); }); }, "30"},
        {"Encerrar no menu", "passo = 4 texto=\"ESCOLHA\"\npasso = 21 texto=\"1:A;2:B\"\n",
         [](TelaSitefGravada& o) { o.saiDoMenu("ESCOLHA", SaidaMenuSitef::Encerrar); }, "21"},
        {"Encerrar no menu das predefinições", "passo = 4 texto=\"CONCESSIONARIA\"\npasso = 30 campo=0 min=1 max=1 texto=\"1:VIVO;2:CLARO\"\n",
         [](TelaSitefGravada& o) { o.saiDoMenu("CONCESSIONARIA", SaidaMenuSitef::Encerrar); }, "30"},
        {"janela fechada com o campo aberto", "passo = 30 campo=600 min=1 max=4 texto=\"CODIGO\"\n",
         [](TelaSitefGravada& o) { o.noCampo("CODIGO", [](TelaSitefGravada& t) { t.fechaJanela(); }); }, "30"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The extra step is a tripwire: "NUNCA" comes only if the function goes on after the stop.
        prepara(funcao(3, c.passos + "passo = 1 texto=\"NUNCA\"\n"));
        c.roteiro(*operador);
        EXPECT_FALSE(executa(3, 12.5));
        const auto k = continuacoes();
        ASSERT_FALSE(k.empty());
        EXPECT_EQ(k.back().continua, "-00001");
        EXPECT_EQ(k.back().resposta, "") << "a stop carries no reply";
        EXPECT_TRUE(sim.noDiario(std::string("# INTERRUPCAO após o comando ") + c.depois)) << sim.diario();
        operador->confere();
    }
}

TEST_F(Loop, TempoEsgotadoFechaATelaQueReabreNoProximoComando) {
    const struct {
        const char* nome;
        std::function<void(TelaSitefGravada&)> faz;
        const char* visto;
    } casos[] = {
        {"tempo", [](TelaSitefGravada&) { TelaSitefGravada::disparaTempo(); }, "tempo esgotado"},
        {"janela fechada", [](TelaSitefGravada& o) { o.fechaJanela(); }, "Fechar"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(funcao(3,
                       "passo = 3 texto=\"AGUARDE\"\n"
                       "passo = 1 texto=\"UM\"\n"
                       "passo = 23 vezes=sempre\n"));
        // The operator object lives through both cases, so its count of openings keeps growing and
        // only the difference belongs to this case.
        const int antes = operador->aberturas();
        operador->quando("AGUARDE", c.faz);
        EXPECT_FALSE(executa(3, 12.5));
        EXPECT_EQ(operador->aberturas() - antes, 2) << "opened again for the command after the closing";
        const auto v = operador->vistos();
        // Both searches below start at the closing mark. The same title was already recorded when
        // the screen first opened, and only an opening after the mark proves that it came back.
        const auto fechou = std::find(v.begin(), v.end(), c.visto);
        ASSERT_NE(fechou, v.end());
        EXPECT_NE(std::find(fechou, v.end(), "abre|SITEF - CREDITO (VALOR: 12,50)"), v.end());
        EXPECT_EQ(std::find(fechou, v.end(), "linha1|UM"), v.end()) << "the closed screen shows nothing more";
        const auto k = continuacoes();
        // Three steps and the end: the screen closes during the first message, the calls after
        // commands 3 and 1 go on as usual, and the call after command 23 carries the stop.
        ASSERT_EQ(k.size(), 4u) << sim.diario();
        EXPECT_EQ(k[3].continua, "-00001");
        EXPECT_TRUE(sim.noDiario("# INTERRUPCAO após o comando 23"));
    }
}

TEST_F(Loop, PredefinicoesRespondemSemOOperador) {
    prepara(funcao(3,
                   "passo = 4 texto=\"SELECIONE A FORMA DE PAGAMENTO\"\n"
                   "passo = 21 texto=\"1:A Vista;2:Parcelado pelo Estabelecimento;3:Parcelado pela Administradora\" espera=2\n"
                   "passo = 4 texto=\"FORNECA O NUMERO DE PARCELAS\"\n"
                   "passo = 30 campo=505 min=1 max=2 texto=\"FORNECA O NUMERO DE PARCELAS\" espera=03\n"
                   "passo = 1 texto=\"APROVADA\"\n"));
    // executa() runs this hook after its reset and before the start call, the moment at which a
    // real starter's presets must be in place. Form 2 picks option 2 of the menu, and 3
    // instalments go out as "03" in two digits.
    antesDoInicio = [] {
        SETFORMAPAGAMENTOSITEF(2);
        SETNUMEROPARCELASSITEF(3);
    };
    EXPECT_TRUE(executa(3, 30.0));
    EXPECT_TRUE(operador->vistos("menu|").empty());
    EXPECT_EQ(operador->vistos("linha1|"), std::vector<std::string>{"linha1|APROVADA"})
        << "the prompts a preset answers stay off the screen";
    EXPECT_EQ(campos.get("505"), "03");
    EXPECT_EQ(GETFORMAPAGAMENTOSITEF(), 0) << "the presets served this function only";
    EXPECT_EQ(GETNUMEROPARCELASSITEF(), 0);
}

TEST_F(Loop, CancelamentoComAsPredefinicoes) {
    prepara(funcao(210,
                   "passo = 4 texto=\"FORNECA O VALOR DA TRANSACAO A SER CANCELADA\"\n"
                   "passo = 34 campo=146 min=1 max=12 texto=\"FORNECA O VALOR DA TRANSACAO A SER CANCELADA\" espera=12.50\n"
                   "passo = 4 texto=\"DATA DA TRANSACAO (DDMMAAAA)\"\n"
                   "passo = 30 campo=515 min=8 max=8 texto=\"DATA DA TRANSACAO (DDMMAAAA)\" espera=15012025\n"
                   "passo = 4 texto=\"FORNECA O NUMERO DO DOCUMENTO A SER CANCELADO\"\n"
                   "passo = 30 campo=516 min=1 max=12 texto=\"FORNECA O NUMERO DO DOCUMENTO A SER CANCELADO\" espera=456\n"
                   "passo = 20 texto=\"CONFIRMA CANCELAMENTO?\" espera=0\n"
                   "passo = 0 campo=133 texto=000124\n"));
    antesDoInicio = [] { SITEF_SETDADOSCANCELAMENTO("12.50", "15012025", "456"); };
    // Button 0 is "Sim". The presets do not cover the confirmation, so the box still appears and
    // its answer goes out as "0" in call 7.
    caixas->respostas = {0};
    EXPECT_TRUE(executa(210));
    // The title has no amount, because executa() passes a value to the loop only for functions 2
    // and 3.
    EXPECT_EQ(operador->vistos().front(), "abre|SITEF - CREDITO");
    const auto k = continuacoes();
    ASSERT_EQ(k.size(), 9u) << sim.diario();
    EXPECT_EQ(k[2].resposta, "12.50");
    EXPECT_EQ(k[4].resposta, "15012025");
    EXPECT_EQ(k[6].resposta, "456");
    // "456" and two braces make 5. The maximum of this step is 12; with a maximum of 6 the same
    // field is sent padded.
    EXPECT_EQ(k[6].bytes, 5u) << "the document of a credit cancellation goes trimmed";
    EXPECT_EQ(k[7].resposta, "0");
    // the entries were shown with the preset values, and nobody typed
    EXPECT_EQ(operador->vistos("campo|"),
              (std::vector<std::string>{"campo|valor|@e 9999999999999.99|12,50", "campo|texto|99999999|15012025",
                                        "campo|texto|999999999999|456"}));
    // Unlike menus, preset entries do open, already filled in, but they must close without the
    // operator's Enter. The masks follow the step's maximum: eight nines for the date and twelve
    // for the document.
    EXPECT_TRUE(operador->vistos("Enter|").empty());
    EXPECT_EQ(GET_VALORTRANSACAOSITEF(), "");
    // The getter fills its answer up to the width asked for, so a cleared document reads as eight
    // blanks and not as an empty string.
    EXPECT_EQ(SITEF_GETDOCUMENTOCANCELAMENTO(8), std::string(8, ' '));
}

TEST_F(Loop, ReimpressaoComAsPredefinicoes) {
    prepara(funcao(112,
                   "passo = 4 texto=\"TIPO DO COMPROVANTE A SER RE-IMPRESSO\"\n"
                   "passo = 21 texto=\"1:Documento;2:Ultimo\" espera=1\n"
                   "passo = 4 texto=\"FORNECA O DOCUMENTO A SER RE-IMPRESSO\"\n"
                   "passo = 30 campo=516 min=1 max=20 texto=\"FORNECA O DOCUMENTO A SER RE-IMPRESSO\" espera=00000000000000000456\n"
                   "passo = 4 texto=\"DATA DA TRANSACAO (DDMMAAAA)\"\n"
                   "passo = 30 campo=515 min=8 max=8 texto=\"DATA DA TRANSACAO (DDMMAAAA)\" espera=15012025\n"
                   "passo = 4 texto=\"VALOR DA VENDA\"\n"
                   "passo = 34 campo=146 min=1 max=12 texto=\"VALOR DA VENDA\" espera=12.50\n"
                   "passo = 4 texto=\"VIA A SER REIMPRESSA\"\n"
                   "passo = 21 texto=\"1:Cliente;2:Estabelecimento;3:Ambas\" espera=3\n"
                   "passo = 0 campo=121 texto=\"SIMULADOR REIMPRESSAO\"\n"));
    // Three presets work together here: the 1 picks the receipt by document in the first menu, the
    // data answer the three entries, and the 3 picks both copies in the last menu. The espera
    // values in the script check each of these replies.
    antesDoInicio = [] {
        SET_REIMPRESSAOSITEF(1);
        SITEF_SETDADOSREIMPRESSAO("456", "15012025", "12.50");
        SITEF_SETVIAREIMPRESSAO(3);
    };
    EXPECT_TRUE(executa(112));
    EXPECT_TRUE(operador->vistos("menu|").empty());
    EXPECT_TRUE(operador->vistos("Enter|").empty());
    const auto k = continuacoes();
    ASSERT_EQ(k.size(), 12u) << sim.diario();
    EXPECT_EQ(k[4].bytes, 20003u) << "the 20-digit document is padded";
    EXPECT_EQ(GET_REIMPRESSAOSITEF(), 0);
    EXPECT_EQ(GET_VIAREIMPRESSAOSITEF(), 0);
    EXPECT_EQ(GET_CONTROLEREIMPRESSAOSITEF(), "");
}

// The instalments of one sale never answer the next: the presets are cleared when a function
// ends, well or badly, and when its start is refused.
TEST_F(Loop, PredefinicoesNaoPassamParaAProximaFuncao) {
    // One scenario holds four functions, used up in this order: a sale that ends with -40, a
    // debit, a refused start and another debit. prepara() runs only once, so nothing but the
    // back-end itself clears the presets between them.
    prepara(funcao(3, "passo = 1 texto=\"TRANSACAO NEGADA\"\npasso = fim -40\n") +
            funcao(2,
                   "passo = 4 texto=\"FORNECA O NUMERO DE PARCELAS\"\n"
                   "passo = 30 campo=505 min=1 max=2 texto=\"FORNECA O NUMERO DE PARCELAS\" espera=05\n") +
            funcao(3, "", "codigoInicio = -5\n") +
            funcao(2,
                   "passo = 4 texto=\"SELECIONE A FORMA DE PAGAMENTO\"\n"
                   "passo = 21 texto=\"1:A Vista;3:Pre-datado\" espera=1\n"));
    antesDoInicio = [] {
        SETFORMAPAGAMENTOSITEF(3);
        SETNUMEROPARCELASSITEF(3);
    };
    EXPECT_FALSE(executa(3, 30.0));
    // Without this the next executa() would set the presets again, and the debit would be answered
    // by them and not by the operator. Leftover instalments would show as "03", whereas the step
    // expects "05".
    antesDoInicio = nullptr;
    operador->digitaQuando("FORNECA O NUMERO DE PARCELAS", "5");
    EXPECT_TRUE(executa(2, 30.0)) << "the operator types the instalments of the debit";
    EXPECT_EQ(campos.get("505"), "05");

    // a refused start: its blank continuation clears them too
    SETFORMAPAGAMENTOSITEF(3);
    INICIALIZAVARIAVEISSTATICAS();
    // executa() insists on 10000, so the refused start is called directly. The loop never runs for
    // it, which leaves the clearing to SITEF_CANCELATRANSACAO().
    EXPECT_EQ(SITEF_INICIAFUNCAOSITEFINTERATIVO(3, "30.00", "42", "20250115", "143100", "001", ""), RetornoSitef(-5));
    sim.limpaDiario();
    SITEF_CANCELATRANSACAO();
    const auto k = continuacoes();
    ASSERT_EQ(k.size(), 1u);
    // This single call differs from those of the loop: 20,001 characters in place of 20,003, the
    // blanks without the pair of braces, and the length text agrees.
    EXPECT_EQ(k[0].bytes, 20001u);
    EXPECT_EQ(k[0].tamanho, "020001");
    EXPECT_EQ(k[0].continua, "      ");
    EXPECT_EQ(GETFORMAPAGAMENTOSITEF(), 0);
    // The menu offers option 3 on purpose of the check: a form 3 left over from the refused sale
    // would find its option and be sent, while the step expects the "1" the operator picks.
    operador->escolhe("SELECIONE A FORMA DE PAGAMENTO", 1);
    EXPECT_TRUE(executa(2, 30.0)) << "the payment form is asked again";
}

// Field reads whose text is a list of options, under a prompt the presets answer with a menu.
TEST_F(Loop, LeituraComOpcoesViraMenu) {
    // The command is 30, a field read, but its text is a list of options. Under this prompt the
    // loop shows it as a menu and sends the code of the chosen option, "2", not its label.
    prepara(funcao(300,
                   "passo = 4 texto=\"CONCESSIONARIA\"\n"
                   "passo = 30 campo=0 min=1 max=2 texto=\"1:VIVO;2:CLARO;3:TIM\" espera=2\n"));
    operador->escolhe("CONCESSIONARIA", 2);
    EXPECT_TRUE(executa(300));
    EXPECT_EQ(operador->vistos("menu|"),
              std::vector<std::string>{"menu|CONCESSIONARIA|1=1 - VIVO;2=2 - CLARO;3=3 - TIM"});
    EXPECT_EQ(continuacoes()[2].resposta, "2");
}

}  // namespace
}  // namespace kel::teste
