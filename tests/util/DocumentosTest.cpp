#include <gtest/gtest.h>

#include "src/common/Util.h"
#include "support/AlertasGravados.h"

using namespace kel;
using kel::teste::ComAlertas;

TEST(Documentos, CpfCnpjCheckDigitsAndMessages) {
    const std::string obrigatorio = "O CNPJ/CPF \xE9 de preenchimento obrigat\xF3rio!";
    struct Caso {
        std::string texto;
        bool vazioPermitido;
        bool mensagem;
        bool valido;
        std::string caixa;  // "" = no box
    };
    const Caso casos[] = {
        {"", true, true, true, ""},
        {"", false, true, false, obrigatorio},
        {"  -./ ", false, true, false, obrigatorio},
        {"", false, false, false, ""},
        {"529.982.247-25", true, true, true, ""},
        {"52998224725", false, true, true, ""},
        {"10000000108", true, true, true, ""},  // first check digit 0
        {"10000000280", true, true, true, ""},  // second check digit 0
        {"52998224724", true, true, false, "CPF incorreto!"},
        {"52998224715", true, true, false, "CPF incorreto!"},
        {"52998224724", true, false, false, ""},
        {"11.222.333/0001-81", true, true, true, ""},
        {"11222333000505", true, true, true, ""},  // first check digit 0
        {"11222333000182", true, true, false, "CNPJ incorreto!"},
        {"11222333000191", true, true, false, "CNPJ incorreto!"},
        {"123456789012", true, true, false, "CNPJ/CPF incorreto!"},  // 12 digits
        {"1234567890", true, true, false, "CNPJ/CPF incorreto!"},
        {"1122233300018100", true, true, false, "CNPJ incorreto!"},  // more than 14 digits
        {"123456789012", true, false, false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        ComAlertas caixas;
        EXPECT_EQ(CPF_CNPJ_VALIDO(c.texto, c.vazioPermitido, c.mensagem), c.valido);
        if (c.caixa.empty()) {
            EXPECT_TRUE(caixas->caixas.empty());
        } else {
            ASSERT_EQ(caixas->caixas.size(), 1u);
            EXPECT_EQ(caixas->caixas[0].texto, c.caixa);
            EXPECT_EQ(caixas->caixas[0].titulo, "");
            EXPECT_EQ(caixas->caixas[0].icone, Icone::Exclamacao);
        }
    }
    ComAlertas caixas;
    EXPECT_TRUE(CPF_CNPJ_VALIDO(""));  // defaults: empty allowed
}

TEST(Documentos, FormatCnpjAndCpf) {
    EXPECT_EQ(FORMATACNPJECPF("52998224725"), "529.982.247-25");
    EXPECT_EQ(FORMATACNPJECPF("52998224725", "/"), "529.982.247/25");
    EXPECT_EQ(FORMATACNPJECPF("529.982.247-25"), "529.982.247-25");
    EXPECT_EQ(FORMATACNPJECPF("11222333000181"), "11.222.333/0001-81");
    EXPECT_EQ(FORMATACNPJECPF("11222333000181", "/"), "11.222.333/0001-81");
    EXPECT_EQ(FORMATACNPJECPF(""), "");
}
