// The SiTef operator screen's rules on the back-end's side, through the recorded screen and
// the simulated library: the title, the menu rows, the entry used for each field with its
// picture and first value, the checks of expiry and security code, and the prompts that stay
// off line 1.
#include "sitef_loop/AmbienteLoop.h"
#include "src/sitef/TelaInterativaSitef.h"

namespace kel::teste {
namespace {

// Functions 3 and 210 give the CREDITO title, 2 and 211 give DEBITO, and the other codes tried
// keep the bare SITEF. A value of 0 drops the whole parenthesis; any other is written with a point
// for thousands and a comma before two decimals, so 1234.5 becomes 1.234,50 and 0.5 becomes 0,50.
TEST(TituloSitef, PelaFuncaoEPeloValor) {
    const struct {
        double valor;
        int funcao;
        const char* titulo;
    } casos[] = {
        {1234.5, 3, "SITEF - CREDITO (VALOR: 1.234,50)"}, {12.5, 2, "SITEF - DEBITO (VALOR: 12,50)"},
        {0, 210, "SITEF - CREDITO"},                       {0, 211, "SITEF - DEBITO"},
        {0, 112, "SITEF"},                                 {0.5, 601, "SITEF (VALOR: 0,50)"},
        {999999.99, 3, "SITEF - CREDITO (VALOR: 999.999,99)"},
    };
    for (const auto& c : casos) EXPECT_EQ(RETORNATITULODIALOGINTERATIVA(c.valor, c.funcao), c.titulo);
}

// Entries are split at semicolons and each one at its first colon, which is why "4:HORA 12:30"
// keeps the second colon in its label. Entries that are empty, have a code that is not a number or
// have code 0 give no row: "0:NADA;;X:LETRA;3:TRES" leaves just row 3. A code of -1 does give a
// row, so zero is what excludes an entry, not the sign. When the text has no colon at all, the
// list is not empty but holds one row with code 0 and no label.
TEST(MenuSitef, LinhasDoTexto) {
    using O = std::vector<OpcaoMenuSitef>;
    const struct {
        const char* texto;
        O linhas;
    } casos[] = {
        {"1:A VISTA;2:PARCELADO", {{1, "1 - A VISTA"}, {2, "2 - PARCELADO"}}},
        {"1:A Vista;2:Parcelado pelo Estabelecimento;", {{1, "1 - A Vista"}, {2, "2 - Parcelado pelo Estabelecimento"}}},
        {"SEM DOIS PONTOS", {{0, ""}}},
        {"", {{0, ""}}},
        {"0:NADA;;X:LETRA;3:TRES", {{3, "3 - TRES"}}},
        {" 4:HORA 12:30", {{4, " 4 - HORA 12:30"}}},
        {"10:DEZ;-1:MENOS", {{10, "10 - DEZ"}, {-1, "-1 - MENOS"}}},
    };
    for (const auto& c : casos) EXPECT_EQ(RETORNADADOSBROWSESITEF(c.texto), c.linhas) << c.texto;
}

// The C++ literal stands for the four characters A\B\, so a backslash at the very end also has to
// produce its CR LF, and text without one passes unchanged.
TEST(MenuSitef, BarraInvertidaViraQuebraDeLinha) {
    EXPECT_EQ(QUEBRALINHACOMBARRAINVERTIDA("A\\B\\"), "A\r\nB\r\n");
    EXPECT_EQ(QUEBRALINHACOMBARRAINVERTIDA("SEM"), "SEM");
}

class Tela : public AmbienteLoop {};

// Which entry, picture and first value each field gets.
TEST_F(Tela, EntradaDeCadaCampo) {
    const struct {
        const char* nome;
        int funcao;
        std::string passo;
        std::function<void()> predefine;
        std::string campo;  // as the screen was asked: entry|picture|value
    } casos[] = {
        {"texto com o máximo em noves", 3, "30 campo=600 min=1 max=6 texto=\"CODIGO\"", [] {}, "texto|999999|"},
        {"validade com a barra", 3, "30 campo=513 min=4 max=4 texto=\"VALIDADE\"", [] {}, "texto|@r ##/##|"},
        {"valor pelo comando 34", 3, "34 campo=999 min=1 max=12 texto=\"VALOR\"", [] {}, "valor|@e 9999999999999.99|0,00"},
        {"146 com o valor predefinido", 3, "30 campo=146 min=1 max=12 texto=\"VALOR\"",
         [] { SITEF_SETDADOSCANCELAMENTO("12,50", "", ""); }, "valor|@e 9999999999999.99|12,50"},
        {"601 sem valor predefinido", 3, "30 campo=601 min=1 max=12 texto=\"VALOR\"", [] {},
         "valor|@e 9999999999999.99|0,00"},
        {"516 com o documento", 3, "30 campo=516 min=1 max=8 texto=\"DOCUMENTO\"",
         [] { SITEF_SETDADOSCANCELAMENTO("", "", "456"); }, "texto|99999999|456"},
        {"516 no máximo 6 sem documento: os zeros", 3, "30 campo=516 min=1 max=6 texto=\"DOCUMENTO\"", [] {},
         "texto|999999|000000"},
        {"515 com a data", 3, "30 campo=515 min=8 max=8 texto=\"DATA\"",
         [] { SITEF_SETDADOSREIMPRESSAO("", "15012025", ""); }, "texto|99999999|15012025"},
        {"515 sem data", 3, "30 campo=515 min=8 max=8 texto=\"DATA\"", [] {}, "texto|99999999|"},
    };
    // Each case scripts a single step, so the one field opened is the field under test. The
    // operator closes the screen as soon as it appears, which makes the function fail; the false
    // from executa is therefore expected and the entry is judged by what the screen recorded.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(funcao(c.funcao, "passo = " + c.passo + "\n"));
        antesDoInicio = c.predefine;
        operador->noCampo("", [](TelaSitefGravada& o) { o.encerra(); });
        EXPECT_FALSE(executa(c.funcao, 12.5));
        // The picture normally follows the step's max, so max=6 gives 999999, but field 513 gets
        // the slash mask, and amounts get the fixed money picture whatever their max. Without a
        // preset an amount starts at 0,00, a date starts empty, and field 516 with max=6 starts at
        // 000000.
        EXPECT_EQ(operador->vistos("campo|").back(), "campo|" + c.campo);
        operador->confere();
    }
    EXPECT_GE(esperasDe(500), 8) << "a value put into the entry waits for the window's messages first";
}

// A short entry must raise the stop box and leave the operator in the field, so the rest is typed
// after what is already there: "12" and then "28" make 1228. The security code becomes "123" but
// is journalled as ***(5), because the reply is sent five digits long.
TEST_F(Tela, ValidadeECodigoCurtosFicamNoCampo) {
    const struct {
        const char* nome;
        std::string passo, linha, curto, resto, caixa, noDiario;
    } casos[] = {
        {"validade", "30 campo=513 min=4 max=4 texto=\"VALIDADE\"", "VALIDADE", "12", "28",
         "Data de validade do cartão é inválida!", "***(4)"},
        {"código de segurança", "30 campo=514 min=3 max=4 texto=\"CVV\"", "Digite o código de segurança do Cartão", "1",
         "23", "Código de segurança do cartão é inválido!", "***(5)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(funcao(3, "passo = " + c.passo + "\n"));
        bool recusado = true;
        operador->noCampo(c.linha, [&](TelaSitefGravada& o) {
            o.digita(c.curto);
        });
        operador->noCampo(c.linha, [&](TelaSitefGravada& o) {
            // refused: the operator is still in the field with what he typed
            recusado = o.campo() != nullptr && Trim(o.texto()) == c.curto;
            o.digita(c.resto);
        });
        EXPECT_TRUE(executa(3, 12.5));
        EXPECT_TRUE(recusado);
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, c.caixa);
        EXPECT_EQ(caixas->caixas[0].titulo, "SITEF");
        EXPECT_EQ(caixas->caixas[0].icone, Icone::Parada);
        // The first continuation carries no reply and fetches the prompt, so k[1] is the one with
        // the operator's answer; a refused entry that leaked through would make a third.
        const auto k = continuacoes();
        ASSERT_EQ(k.size(), 2u) << "one reply only: the refused entry never reached the library";
        EXPECT_EQ(k[1].resposta, c.noDiario);
    }
}

// Line 1 leaves out the prompts a preset will answer; either line becomes the current prompt,
// the title of the menu that follows.
TEST_F(Tela, LinhasEPromptAtual) {
    prepara(funcao(3,
                   "passo = 4 texto=\"SELECIONE A FORMA DE PAGAMENTO\"\n"
                   "passo = 21 texto=\"1:A Vista;2:Parcelado\" espera=2\n"
                   "passo = 4 texto=\"TIPO DO COMPROVANTE A SER RE-IMPRESSO\"\n"
                   "passo = 21 texto=\"1:Documento;2:Ultimo\" espera=1\n"
                   "passo = 4 texto=\"ESCOLHA\"\n"
                   "passo = 11\n"
                   "passo = 21 texto=\"1:X;2:Y\" espera=1\n"
                   "passo = 30 campo=512 min=13 max=19 texto=\"NUMERO DO CARTAO\" espera=4111111111111111\n"));
    antesDoInicio = [] { SETFORMAPAGAMENTOSITEF(2); };
    operador->escolhe("TIPO DO COMPROVANTE A SER RE-IMPRESSO", 1)
        .escolhe("", 1)
        .digitaQuando("Digite o número do Cartão", "4111111111111111");
    EXPECT_TRUE(executa(3, 12.5));
    // The card prompt expected here is the screen's own text for field 512, not the NUMERO DO
    // CARTAO that the step sends.
    EXPECT_EQ(operador->vistos("linha1|"),
              (std::vector<std::string>{"linha1|TIPO DO COMPROVANTE A SER RE-IMPRESSO", "linha1|ESCOLHA", "linha1|",
                                        "linha1|Digite o número do Cartão", "linha1|"}));
    // the menu after a cleared line 1 has no title
    EXPECT_EQ(operador->vistos("menu|"),
              (std::vector<std::string>{"menu|TIPO DO COMPROVANTE A SER RE-IMPRESSO|1=1 - Documento;2=2 - Ultimo",
                                        "menu||1=1 - X;2=2 - Y"}));
    const std::string t = trace();
    EXPECT_NE(t.find("Mensagem para o operador - entrada: SELECIONE A FORMA DE PAGAMENTO"), std::string::npos)
        << "traced even when kept off the screen";
    EXPECT_NE(t.find("Mensagem para o operador - entrada: Digite o número do Cartão"), std::string::npos);
}

// Step 23 repeats without end, so the function can stop early just by the caller's interrupt. With
// no operator screen installed, the last continuation must therefore carry the flag -00001.
TEST_F(Tela, SemOperadorAFuncaoPara) {
    TelaSitefGravada::desinstala();
    prepara(funcao(3, "passo = 3 texto=\"AGUARDE\"\npasso = 23 vezes=sempre\n"));
    EXPECT_FALSE(executa(3, 12.5));
    EXPECT_EQ(continuacoes().back().continua, "-00001");
    // Puts a recorded screen back and takes the new pointer, because the one held until here was
    // uninstalled at the top of the test.
    operador = TelaSitefGravada::instala();
}

}  // namespace
}  // namespace kel::teste
