// The loop's pure rules: the data buffer's text for each kind of reply, its length text, the
// preset answers of field reads and menus, and the texts kept off the PIN pad.
#include <gtest/gtest.h>

#include "src/common/Util.h"
#include "src/sitef/ContinuaSitef.h"
#include "src/sitef/PinPadSitef.h"
#include "src/sitef/PredefinicoesSitef.h"

namespace kel::teste {
namespace {

// A blank-padded buffer text is 20001 characters long, so the counts expected below are 20001 less
// the answer's own length: "03" leaves 19999 blanks, "GERENCIADOR" 19990.
std::string brancos(std::size_t n) { return std::string(n, ' '); }

// Two shapes come out of textoDaResposta: the trimmed answer with nothing after it, as for the
// card number, or the answer followed by blanks up to 20001 characters. For field 516 the function
// and the maximum decide between them: the cancellations (200, 210, 211) trim at maximum 10, 12 or
// 20, 210 pads at 6, and the reprint, 112, pads at both 8 and 20.
TEST(RespostaSitef, TextoDoBufferPorCampoComandoEFuncao) {
    const struct {
        const char* nome;
        // Some pairs also bring the answer to a fixed number of digits. Field 514 always fills to
        // five here, so "123 " is trimmed and becomes "00123". Field 516 in function 112 fills to
        // twenty when the maximum is 20, giving 17 zeros and 456, but leaves "456" alone when it
        // is 8.
        int tipo, comando, maximo, funcao;
        // Command 35 puts "0:" in front, outside the 20001: "8469" gives "0:8469" and 19997
        // blanks, 20003 characters in all. A card number under that command gets the prefix but
        // still no blanks.
        std::string resposta, texto;
    } casos[] = {
        {"cartão aparado", 512, 30, 19, 3, "4111111111111111  ", "4111111111111111"},
        {"código de segurança em 5 dígitos", 514, 30, 4, 3, "123 ", "00123"},
        {"código de segurança já com zeros", 514, 30, 4, 3, "0099", "00099"},
        {"506 aparado", 506, 30, 10, 3, "  12345  ", "12345"},
        {"parcelas com o preenchimento", 505, 30, 2, 3, "03", "03" + brancos(19999)},
        {"documento de cancelamento de crédito, máximo 10: aparado", 516, 30, 10, 210, "    456", "456"},
        {"documento de cancelamento, máximo 6: preenchido", 516, 30, 6, 210, "000456", "000456" + brancos(19995)},
        {"documento de cancelamento sem tipo, máximo 12: aparado", 516, 30, 12, 200, "456", "456"},
        {"documento de cancelamento de débito: aparado", 516, 30, 20, 211, "456", "456"},
        {"documento de reimpressão, máximo 20: 20 dígitos", 516, 30, 20, 112, "456",
         "00000000000000000456" + brancos(19981)},
        {"documento de 20 dígitos sem perder nenhum", 516, 30, 20, 112, "12345678901234567891",
         "12345678901234567891" + brancos(19981)},
        {"documento de reimpressão, máximo 8: preenchido", 516, 30, 8, 112, "456", "456" + brancos(19998)},
        {"código de barras do comando 35", 0, 35, 48, 310, "8469", "0:8469" + brancos(19997)},
        {"cartão no comando 35", 512, 35, 19, 3, "4111", "0:4111"},
        {"sim", 0, 20, 0, 3, "0", "0" + brancos(20000)},
        {"opção de menu", 0, 21, 0, 3, "2", "2" + brancos(20000)},
        {"gerenciador", 500, 30, 20, 210, "GERENCIADOR", "GERENCIADOR" + brancos(19990)},
        {"valor", 146, 34, 12, 210, "12.50", "12.50" + brancos(19996)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string t = sitef::textoDaResposta(c.tipo, c.comando, c.maximo, c.funcao, c.resposta);
        // With the length compared too, a wrong blank count shows as two plain numbers beside two
        // texts of some 20000 characters.
        EXPECT_EQ(t.size(), c.texto.size());
        EXPECT_EQ(t, c.texto);
    }
}

// The length text says how much the buffer holds, never less than the library's longest text.
TEST(RespostaSitef, TamanhoDoBufferNuncaMenorQueOMaiorTexto) {
    // dadosDaChamada adds the two braces, and tamanhoDosDados writes the length in six digits with
    // a floor of 20003, which is 20001 blanks plus the braces. A typed card makes 18 characters of
    // data and still reports "020003". With the command 35 prefix the data is 2 + 20001 + 2 =
    // 20005, above the floor, so its real length is reported.
    const struct {
        const char* nome;
        std::string texto, dados, tamanho;
    } casos[] = {
        {"em branco", brancos(20001), "{" + brancos(20001) + "}", "020003"},
        {"cartão digitado", "4111111111111111", "{4111111111111111}", "020003"},
        {"vazio", "", "{}", "020003"},
        {"comando 35", "0:" + brancos(20001), "{0:" + brancos(20001) + "}", "020005"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string d = sitef::dadosDaChamada(c.texto);
        EXPECT_EQ(d, c.dados);
        EXPECT_EQ(sitef::tamanhoDosDados(d), c.tamanho);
    }
}

// The presets are set through free functions and outlive a test, so they are cleared on both sides
// of each one; a value left behind would answer another test's prompt. The helpers build two of
// the possible replies, a preset's text and the menu. The third, a default {}, means that no
// preset answers and the field is left to the operator.
class Predefinicao : public ::testing::Test {
protected:
    void SetUp() override { sitef::limpaPredefinicoes(); }
    void TearDown() override { sitef::limpaPredefinicoes(); }
    using R = sitef::RespostaPredefinida;
    static R resposta(std::string c) { return {R::Tipo::Resposta, std::move(c)}; }
    static R menu() { return {R::Tipo::Menu, ""}; }
};

TEST_F(Predefinicao, LeituraDeCampo) {
    // Prompts are not all matched alike. The payment prompt is found in lower case and with blanks
    // around it. The date prompt also ignores case but is compared on its first 23 characters,
    // which end at "(DDMM", so the six- and eight-digit forms share them; a leading blank shifts
    // the text and the match fails.
    const struct {
        const char* nome;
        std::function<void()> predefine;
        std::string prompt;
        // The field's maximum shapes the cancellation document: "456" becomes "000456" at 6, and
        // nine blanks plus 456 at 12. With no document set, the zeros made for width 6 still count
        // as an answer, while at 8 nothing does.
        int maximo;
        sitef::RespostaPredefinida esperada;
    } casos[] = {
        {"forma de pagamento", [] { SETFORMAPAGAMENTOSITEF(2); }, " selecione a forma de pagamento ", 1, resposta("2")},
        {"forma de pagamento sem preset: o menu", [] {}, "SELECIONE A FORMA DE PAGAMENTO", 1, menu()},
        {"parcelas em 2 dígitos", [] { SETNUMEROPARCELASSITEF(3); }, "FORNECA O NUMERO DE PARCELAS", 2, resposta("03")},
        {"parcelas sem preset", [] {}, "FORNECA O NUMERO DE PARCELAS", 2, {}},
        {"data, pelos 23 primeiros caracteres", [] { SITEF_SETDADOSCANCELAMENTO("12.50", "15012025", "456"); },
         "Data da Transacao (DDMMAAAA)", 8, resposta("15012025")},
        {"data com branco na frente não é o prompt", [] { SITEF_SETDADOSCANCELAMENTO("12.50", "15012025", "456"); },
         " DATA DA TRANSACAO (DDMMAAAA)", 8, {}},
        {"data sem preset", [] {}, "DATA DA TRANSACAO (DDMMAA)", 6, {}},
        {"documento com zeros no máximo 6", [] { SITEF_SETDADOSCANCELAMENTO("12.50", "15012025", "456"); },
         "FORNECA O NUMERO DO DOCUMENTO A SER CANCELADO", 6, resposta("000456")},
        {"documento com brancos no máximo 12", [] { SITEF_SETDADOSCANCELAMENTO("12.50", "15012025", "456"); },
         "FORNECA O NUMERO DO DOCUMENTO A SER CANCELADO", 12, resposta("         456")},
        {"sem documento, máximo 6: zeros respondem", [] {}, "FORNECA O NUMERO DO DOCUMENTO A SER CANCELADO", 6,
         resposta("000000")},
        {"sem documento, máximo 8: o operador digita", [] {}, "FORNECA O NUMERO DO DOCUMENTO A SER CANCELADO", 8, {}},
        {"documento de reimpressão", [] { SITEF_SETDADOSREIMPRESSAO("789", "15012025", "30.00"); },
         "FORNECA O DOCUMENTO A SER RE-IMPRESSO", 20, resposta("789")},
        {"tipo de reimpressão sem preset: o menu", [] {}, "TIPO DO COMPROVANTE A SER RE-IMPRESSO", 1, menu()},
        {"valor da venda", [] { SITEF_SETDADOSREIMPRESSAO("789", "15012025", "30.00"); }, "VALOR DA VENDA", 12,
         resposta("30.00")},
        {"valor a cancelar", [] { SITEF_SETDADOSCANCELAMENTO("12.50", "", ""); },
         "FORNECA O VALOR DA TRANSACAO A SER CANCELADA", 12, resposta("12.50")},
        {"valor digitado", [] { SITEF_SETDADOSCANCELAMENTO("12.50", "", ""); }, "DIGITE O VALOR DA TRANSACAO", 12,
         resposta("12.50")},
        {"valor sem preset", [] {}, "VALOR DA VENDA", 12, {}},
        {"concessionária: o menu", [] {}, "CONCESSIONARIA", 2, menu()},
        {"valor da recarga: o menu", [] {}, "SELECIONE O VALOR", 2, menu()},
        {"correspondente bancário: o menu", [] {}, "CORRESP. BANCARIO - SELECIONE UMA OPCAO", 2, menu()},
        {"outro prompt", [] { SETFORMAPAGAMENTOSITEF(1); }, "DIGITE O CODIGO", 6, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // SetUp runs once for the whole table, not once per row. Without this, the payment form 2
        // set by the first row would answer the second row, which expects the menu.
        sitef::limpaPredefinicoes();
        c.predefine();
        EXPECT_EQ(sitef::respostaDeLeitura(c.prompt, c.maximo), c.esperada);
    }
}

// The reprint type answers a field read once; a menu leaves it set.
TEST_F(Predefinicao, TipoDeReimpressaoVoltaAZeroSoNaLeitura) {
    // The order of the calls matters. The menu returns the 1 and leaves it in place; the field
    // read then returns the same 1 and sets it to 0. Asked the other way round, the menu would
    // find no preset.
    SET_REIMPRESSAOSITEF(1);
    EXPECT_EQ(sitef::respostaDeMenu("TIPO DO COMPROVANTE A SER RE-IMPRESSO"), resposta("1"));
    EXPECT_EQ(GET_REIMPRESSAOSITEF(), 1);
    EXPECT_EQ(sitef::respostaDeLeitura("TIPO DO COMPROVANTE A SER RE-IMPRESSO", 1), resposta("1"));
    EXPECT_EQ(GET_REIMPRESSAOSITEF(), 0);
    EXPECT_EQ(sitef::respostaDeLeitura("TIPO DO COMPROVANTE A SER RE-IMPRESSO", 1), menu());
}

TEST_F(Predefinicao, Menu) {
    // A menu prompt without a usable preset gives menu(), where an unknown field read gives {}.
    // The unset value of the via is 0, so -1 counts as a choice and is passed on as the text "-1".
    // The instalments answer a field read but not a menu, even when they are set.
    const struct {
        const char* nome;
        std::function<void()> predefine;
        std::string prompt;
        sitef::RespostaPredefinida esperada;
    } casos[] = {
        {"via", [] { SITEF_SETVIAREIMPRESSAO(3); }, "VIA A SER REIMPRESSA", resposta("3")},
        {"via -1 do PDV que não escolheu", [] { SITEF_SETVIAREIMPRESSAO(-1); }, "via a ser reimpressa ", resposta("-1")},
        {"via sem preset", [] {}, "VIA A SER REIMPRESSA", menu()},
        {"forma de pagamento", [] { SETFORMAPAGAMENTOSITEF(3); }, "SELECIONE A FORMA DE PAGAMENTO", resposta("3")},
        {"forma de pagamento sem preset", [] {}, "SELECIONE A FORMA DE PAGAMENTO", menu()},
        {"tipo de reimpressão", [] { SET_REIMPRESSAOSITEF(2); }, "TIPO DO COMPROVANTE A SER RE-IMPRESSO", resposta("2")},
        {"parcelas não respondem um menu", [] { SETNUMEROPARCELASSITEF(3); }, "FORNECA O NUMERO DE PARCELAS", menu()},
        {"outro", [] { SETFORMAPAGAMENTOSITEF(3); }, "ESCOLHA A OPERADORA", menu()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        sitef::limpaPredefinicoes();
        c.predefine();
        EXPECT_EQ(sitef::respostaDeMenu(c.prompt), c.esperada);
    }
}

TEST_F(Predefinicao, DadosDeReimpressaoECancelamentoDividemDataEValor) {
    // Both setters write the same date and value, so the later call wins: 01022025 and 30.00 give
    // way to 15012025 and 12.50. The reprint's control number, 789, is not shared and survives the
    // second call.
    SITEF_SETDADOSREIMPRESSAO("789", "01022025", "30.00");
    SITEF_SETDADOSCANCELAMENTO("12.50", "15012025", "456");
    EXPECT_EQ(GET_CONTROLEREIMPRESSAOSITEF(), "789");
    EXPECT_EQ(GET_DATATRANSACAOSITEF(), "15012025");
    EXPECT_EQ(GET_VALORTRANSACAOSITEF(), "12.50");
    // The argument is the width wanted, and it also picks the filler: zeros at 6, blanks at 8.
    EXPECT_EQ(SITEF_GETDOCUMENTOCANCELAMENTO(6), "000456");
    EXPECT_EQ(SITEF_GETDOCUMENTOCANCELAMENTO(8), "     456");
    // Emptying the reprint data also wipes the date that the cancellation had just set, because
    // the two share it.
    SITEF_SETDADOSREIMPRESSAO("", "", "");
    EXPECT_EQ(GET_DATATRANSACAOSITEF(), "");
    EXPECT_EQ(SITEF_GETDOCUMENTOCANCELAMENTO(6), "000456") << "the cancellation document is its own";

    SETFORMAPAGAMENTOSITEF(2);
    SETNUMEROPARCELASSITEF(4);
    SET_REIMPRESSAOSITEF(1);
    SITEF_SETVIAREIMPRESSAO(3);
    sitef::limpaPredefinicoes();
    EXPECT_EQ(GETFORMAPAGAMENTOSITEF(), 0);
    EXPECT_EQ(GETNUMEROPARCELASSITEF(), 0);
    EXPECT_EQ(GET_REIMPRESSAOSITEF(), 0);
    EXPECT_EQ(GET_VIAREIMPRESSAOSITEF(), 0);
    // A cleared document still comes back filled to the width asked for, so a caller that looks
    // for "no document" has to trim it before comparing with an empty text.
    EXPECT_EQ(SITEF_GETDOCUMENTOCANCELAMENTO(8), brancos(8));
}

TEST_F(Predefinicao, PromptsQueALinhaNaoMostra) {
    // Checked before and after its preset is set: the same prompt is shown first and hidden later,
    // so the hiding depends on the preset and not on the text alone.
    EXPECT_FALSE(sitef::promptOcultado("SELECIONE A FORMA DE PAGAMENTO"));
    SETFORMAPAGAMENTOSITEF(1);
    SETNUMEROPARCELASSITEF(2);
    SET_REIMPRESSAOSITEF(2);
    SITEF_SETDADOSREIMPRESSAO("789", "", "");
    // The second text has a leading blank and a stray capital; neither keeps it from matching.
    for (const char* p : {"SELECIONE A FORMA DE PAGAMENTO", " fornEca o numero de parcelas",
                          "TIPO DO COMPROVANTE A SER RE-IMPRESSO", "FORNECA O DOCUMENTO A SER RE-IMPRESSO"})
        EXPECT_TRUE(sitef::promptOcultado(p)) << p;
    // These two stay visible although other presets are set, so hiding is decided prompt by
    // prompt.
    EXPECT_FALSE(sitef::promptOcultado("VIA A SER REIMPRESSA"));
    EXPECT_FALSE(sitef::promptOcultado("DATA DA TRANSACAO (DDMMAAAA)"));
}

// A withheld text is still recognised with one or two characters missing at its end: "DIGITE A
// SEN" is held back, while "DIGITE A SE", three short, goes to the PIN pad. An empty message is
// not taken for a shortened text and goes too.
TEST(PinPadSitef, TextosQueNaoVaoAoPinPad) {
    const struct {
        const char* mensagem;
        bool vai;
    } casos[] = {
        {"DIGITE A SENH", false},  // "DIGITE A SENHA" less its last character
        {"DIGITE A SENHA", false},
        {"DIGITE A SEN", false},
        {"DIGITE A SE", true},
        {"CONECTANDO SITEF", false},  // "CONECTANDO SITEF 1" less two
        {"AGUARDE, EM PROCESSAMENTO...(35", false},
        {"RETIRE O CARTA", true},
        {"", true},
    };
    for (const auto& c : casos) EXPECT_EQ(MENSAGEMDEVESERENVIADAPARAPINPAD(c.mensagem), c.vai) << c.mensagem;
    // Adding a text to the withheld list, or removing one, means changing this count.
    EXPECT_EQ(RETORNAMENSAGEMQUENAOSERAOEXIBIDASNOPINPAD().size(), 10u);
}

}  // namespace
}  // namespace kel::teste
