// The record a SiTef function fills from its fields, the receipt entry and its lines, and the
// mapping into the finished-transaction record the POS answer and the sales table read.
#include <gtest/gtest.h>

#include <string>

#include "src/common/Relogio.h"
#include "src/sitef/TabelasSitef.h"
#include "src/sitef/TransacaoSitef.h"

namespace kel::teste {
namespace {

using namespace std::string_literals;

// A debit sale's fields as the loop keeps them.
CamposSitef camposDaVenda() {
    // The values are deliberately uneven: zeros in front of the NSUs and blanks around the
    // authorization. The card comes in two parts, 136 with the first six digits and 1190 with the
    // last four, and the mapping joins them as 411111******1111.
    CamposSitef c;
    c.set("121", "VIA CLIENTE\\LINHA 2");
    c.set("122", "VIA LOJA");
    c.set("133", "000123");
    c.set("134", "000456");
    c.set("136", "411111");
    c.set("1190", "1111");
    c.set("951", "1");
    c.set("952", " AUT99 ");
    c.set("131", "5");
    return c;
}

// Fixes the clock at 09:05:07 on 15 January, which the mapping writes as "090507" and "0115". The
// record functions are called directly with a set of fields, without a library or a loop.
class RegistroSitef : public ::testing::Test {
protected:
    void SetUp() override {
        relogio::setAgora([] { return DataHora{Data{2025, 1, 15}, 9, 5, 7, 0}; });
    }
    void TearDown() override { relogio::setAgora(nullptr); }

    // Takes fields all the way to the finished record. The order matters: the first call fills t,
    // the second builds the receipt entry from the fields and t, and the last maps both into r.
    // The defaults describe a debit sale, function 2 with card type "D".
    RetornoTransacao mapeia(const CamposSitef& c, int nFuncao = 2, const std::string& cTipo = "D") {
        TransacaoSitef t = ARRAYTRANSACAOSITEF();
        long long nsu = -1;
        RECEBEVALORESPARARETORNO(t, nFuncao, c, nsu, 12.5);
        ComprovantesSitef l;
        // These have to be variables, because the receipt step writes to both when field 130 is
        // present.
        double v = 12.5, adicional = 0;
        PREPARAARRAYPARAEMISSAODECOMPROVANTE(c, l, "TEF", t, v, adicional, 12.5);
        RetornoTransacao r;
        SITEF_PEGADADOSDATRANSACAO(r, t, cTipo, l);
        return r;
    }
};

TEST_F(RegistroSitef, CriacaoEPreenchimento) {
    // The arguments go to valor, x and y. A new record is marked "C" until a function number says
    // otherwise.
    const TransacaoSitef novo = ARRAYTRANSACAOSITEF(7.5, 3, 4);
    EXPECT_EQ(novo.valor, 7.5);
    EXPECT_EQ(novo.x, 3);
    EXPECT_EQ(novo.y, 4);
    EXPECT_EQ(novo.debitoCredito, "C");
    EXPECT_TRUE(novo.campos.empty());

    CamposSitef c = camposDaVenda();
    c.set("505", "03");
    // Field 4029 is in hundredths, so "250" becomes a discount of 2.50.
    c.set("4029", "250");
    c.set("950", " 11222333000181 ");
    TransacaoSitef t = ARRAYTRANSACAOSITEF();
    long long nsu = 0;
    RECEBEVALORESPARARETORNO(t, 2, c, nsu, 12.5);
    EXPECT_EQ(t.debitoCredito, "D");
    // The NSU comes back twice, through the reference argument and in the record, both from field
    // 133.
    EXPECT_EQ(nsu, 123);
    EXPECT_EQ(t.nsuSitef, 123);
    EXPECT_EQ(t.nsuHost, 456) << "leading zeros are lost";
    // Field 134 feeds both nsuHost and controle.
    EXPECT_EQ(t.controle, 456);
    EXPECT_EQ(t.bin, 411111);
    EXPECT_EQ(t.parcelas, 3);
    EXPECT_DOUBLE_EQ(t.desconto, 2.5);
    EXPECT_EQ(t.cnpj, "11222333000181");
    EXPECT_EQ(t.codigoBandeira, 1);
    EXPECT_EQ(t.autorizacao, "AUT99");
    EXPECT_EQ(t.codigoRede, 5);
    EXPECT_EQ(t.valor, 12.5);
    EXPECT_EQ(t.campos, c);

    // credit and management functions mark "C"
    for (int f : {3, 0}) {
        // A new record for each function, so that the "D" of the debit call above cannot carry
        // over.
        TransacaoSitef u = ARRAYTRANSACAOSITEF();
        RECEBEVALORESPARARETORNO(u, f, c, nsu, 0);
        EXPECT_EQ(u.debitoCredito, "C") << f;
    }
}

TEST_F(RegistroSitef, LinhasDoComprovante) {
    struct Caso {
        std::string texto;
        std::vector<std::string> linhas;
    };
    // The result always starts with two empty lines, and even an empty text adds a third.
    // Backslash, CR LF and LF each end a line, so "A\r\nB\n" leaves an empty one after B. The
    // bytes A5 and A7 are turned into A and C before the printable check, and ESC is dropped, so
    // none of them blanks its line. A tab does.
    const std::vector<Caso> casos = {
        {"LINHA 1\\LINHA 2", {"", "", "LINHA 1", "LINHA 2"}},
        {"A\r\nB\n", {"", "", "A", "B", ""}},
        {"", {"", "", ""}},
        {"S\xA5O PAULO \xA7", {"", "", "SAO PAULO C"}},
        {"\x1B" "NEGRITO\x1B", {"", "", "NEGRITO"}},
        // one byte outside printable ASCII blanks the whole line, not only the byte
        {"CART\xC3O\\OK", {"", "", "", "OK"}},
        {"TAB\tAQUI", {"", "", ""}},
    };
    for (const auto& c : casos) EXPECT_EQ(TRANSFORMABUFFETEMARRAY(c.texto), c.linhas) << c.texto;
}

TEST_F(RegistroSitef, EntradaDoComprovanteSomaOCampo130) {
    CamposSitef c = camposDaVenda();
    // Unlike 4029, this field has a decimal point: "2.50" is 2.50. Added to the sale's 10 it gives
    // the 12.50 expected in both v and the entry.
    c.set("130", "2.50");
    TransacaoSitef t = ARRAYTRANSACAOSITEF();
    long long nsu = 0;
    RECEBEVALORESPARARETORNO(t, 3, c, nsu, 10);
    ComprovantesSitef l;
    double v = 10, adicional = 0;
    PREPARAARRAYPARAEMISSAODECOMPROVANTE(c, l, "TEF", t, v, adicional, 10, 41, Data{2025, 1, 15}, "090507");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_DOUBLE_EQ(adicional, 2.5);
    EXPECT_DOUBLE_EQ(l[0].valor, 12.5);
    EXPECT_DOUBLE_EQ(l[0].diferenca, 0) << "taken before field 130 is added";
    EXPECT_EQ(l[0].nsuSitef, 123);
    // The raw text joins the two copies with nothing between them, so the line where one ends
    // cannot be found from it; the split lines are kept separately.
    EXPECT_EQ(l[0].textoBruto, "VIA CLIENTE\\LINHA 2VIA LOJA");
    EXPECT_EQ(l[0].linhasCliente, (std::vector<std::string>{"", "", "VIA CLIENTE", "LINHA 2"}));
    EXPECT_EQ(l[0].linhasLoja, (std::vector<std::string>{"", "", "VIA LOJA"}));
    EXPECT_EQ(l[0].cupom, 41);
    EXPECT_EQ(l[0].hora, "090507");
}

TEST_F(RegistroSitef, MapeamentoDeUmaVenda) {
    const RetornoTransacao r = mapeia(camposDaVenda());
    using namespace retorno;
    // NSU is the host's number, from field 134, while NSUPDV is SiTef's, from 133.
    EXPECT_EQ(texto(r, NSU), "456");
    EXPECT_EQ(texto(r, Controle), "456");
    EXPECT_EQ(texto(r, NSUPDV), "123");
    // No field 505 was sent, and the record says "0", not an empty text.
    EXPECT_EQ(texto(r, Parcelas), "0");
    EXPECT_EQ(texto(r, NumeroCartao), "411111******1111");
    EXPECT_EQ(texto(r, BinCartao), "411111");
    EXPECT_EQ(texto(r, CodigoAutorizacao), "AUT99");
    // The brand is padded to 20 characters: 4 letters and 16 blanks.
    EXPECT_EQ(texto(r, Bandeira), "VISA" + std::string(16, ' '));
    EXPECT_EQ(texto(r, CodigoRede), "5");
    EXPECT_EQ(texto(r, NomeRede), RETORNANOMEADQUIRENTE(5));
    // Qualified because Data is also the name of the date type.
    EXPECT_EQ(texto(r, retorno::Data), "0115");
    EXPECT_EQ(texto(r, Hora), "090507");
    EXPECT_EQ(texto(r, TipoCartao), "D");
    // The key is present with an empty value, although the sale has brand code 1. A reader that
    // only tests for presence would find it.
    EXPECT_TRUE(tem(r, CodigoBandeira));
    EXPECT_EQ(texto(r, CodigoBandeira), "");
    // An optional field the library did not send gets no key at all, unlike the ones above that
    // fall back to "0".
    EXPECT_FALSE(tem(r, PortadorCartao));
    EXPECT_EQ(linhas(r, CupomCliente), (std::vector<std::string>{"", "", "VIA CLIENTE", "LINHA 2"}));
    // With a store copy at hand, the reduced receipt is that copy.
    EXPECT_EQ(linhas(r, CupomReduzido), linhas(r, CupomLoja));
    // NomeRede set twice keeps its first place
    ASSERT_GE(r.size(), 1u);
    EXPECT_EQ(r.at(0).first, NomeRede);
}

TEST_F(RegistroSitef, MapeamentoDosCamposAusentesEOpcionais) {
    using namespace retorno;
    CamposSitef c;
    c.set("121", "SO CLIENTE");
    c.set("136", "411111");  // BIN without the last digits
    c.set("951", "9");       // no such brand
    // The s suffix keeps the NUL and the blank after it in the string; a plain literal would end
    // at the NUL. Both must be gone from the holder's name.
    c.set("1003", "FULANO\0 "s);
    c.set("1002", "1229");
    c.set("953", "SAT1");
    const RetornoTransacao r = mapeia(c, 3, "C");
    EXPECT_EQ(texto(r, NSU), "0");
    EXPECT_EQ(texto(r, Controle), "0");
    // The first six digits alone do not make a masked number, so the record gets "0".
    EXPECT_EQ(texto(r, NumeroCartao), "0");
    // An unknown brand fills the same 20 characters that a known one is padded to.
    EXPECT_EQ(texto(r, Bandeira), std::string(20, 'X'));
    EXPECT_EQ(texto(r, NomeRede), "OUTRA/NAO DEFINIDA");
    EXPECT_EQ(texto(r, PortadorCartao), "FULANO");
    EXPECT_EQ(texto(r, ValidadeCartao), "1229");
    EXPECT_EQ(texto(r, CodigoSAT), "SAT1");
    // Entries keep the order in which they were first set, and the holder's name, when there is
    // one, comes before NomeRede.
    EXPECT_EQ(r.at(0).first, PortadorCartao);
    EXPECT_TRUE(linhas(r, CupomLoja).empty());
    // With no store copy, the reduced receipt falls back to the customer's.
    EXPECT_EQ(linhas(r, CupomReduzido), linhas(r, CupomCliente));
}

TEST_F(RegistroSitef, CartaoDigitadoNuncaEntraNoRegistro) {
    CamposSitef c = camposDaVenda();
    // Field 512 is the number typed by hand, in full. It must be masked on the way into the record
    // and dropped from the fields the record keeps.
    c.set("512", "4111111111111111");
    TransacaoSitef t = ARRAYTRANSACAOSITEF();
    long long nsu = 0;
    RECEBEVALORESPARARETORNO(t, 3, c, nsu, 1);
    EXPECT_FALSE(t.campos.contains("512"));
    EXPECT_EQ(t.cartaoDigitado, "411111******1111");
    RetornoTransacao r;
    SITEF_PEGADADOSDATRANSACAO(r, t, "C", {});
    EXPECT_EQ(retorno::texto(r, retorno::NumeroCartao), "411111******1111");
    // Looks through every value, so the full number is caught under whatever key it might turn up.
    for (const auto& [k, v] : r) EXPECT_EQ(v.texto().find("4111111111111111"), std::string::npos) << k;

    struct Caso {
        std::string digitado, mascara;
    };
    // Blanks are removed first, then the first six and last four digits are kept around six
    // asterisks. With 10 digits only the last four stay, so "1234567890" gives "******7890". Two
    // digits are shown behind the asterisks, and an empty number stays empty.
    for (const auto& m : std::vector<Caso>{{"5555 6666 7777 8888", "555566******8888"},
                                           {"1234567890", "******7890"},
                                           {"12", "******12"},
                                           {"", ""}})
        EXPECT_EQ(sitef::mascaraCartao(m.digitado), m.mascara) << m.digitado;
}

}  // namespace
}  // namespace kel::teste
