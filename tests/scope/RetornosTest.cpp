// The return-code table, its lookup, the success test and the error alert.
#include <gtest/gtest.h>

#include "src/scope/ScopeRetornos.h"
#include "support/AlertasGravados.h"

namespace kel::teste {
namespace {

TEST(RetornosScope, TabelaTemOs190CodigosEmOrdem) {
    const auto& t = scope::tabelaErros();
    ASSERT_EQ(t.size(), 190u);
    EXPECT_EQ(t.front().first, 1);
    EXPECT_EQ(t.front().second, "Operação em processamento");
    EXPECT_EQ(t.back().first, 0xFFFF);
    EXPECT_EQ(t.back().second, "Erro genérico");
    for (std::size_t i = 1; i < t.size(); ++i) EXPECT_LT(t[i - 1].first, t[i].first) << i;
    EXPECT_EQ(t[6].second, "Pressionada a tecla \"Limpar/Clear\"");
}

TEST(RetornosScope, TextosSaoWindows1252ComosCaracteresDoManual) {
    // "Operação": ç and ã are one byte each.
    EXPECT_EQ(PEGAMENSAGEMERROSCOPE(1), "Opera\xE7\xE3o em processamento");
    const std::string fe0a = PEGAMENSAGEMERROSCOPE(0xFE0A);
    EXPECT_NE(fe0a.find("h\xE1\xA0mais"), std::string::npos);
    EXPECT_EQ(fe0a.find('\xA0'), fe0a.rfind('\xA0'));  // one no-break space only
    EXPECT_EQ(PEGAMENSAGEMERROSCOPE(0xFF2D), "Quarto bloco do c\xA2" "digo de barras est\xE1 inv\xE1lido");
    EXPECT_EQ(PEGAMENSAGEMERROSCOPE(0xFF17), "\"Service Code\" inv\xE1lido");
    EXPECT_EQ(PEGAMENSAGEMERROSCOPE(0xFF00),
              "ScopeSrv off-line ou o IP configurado no arquivo scope.ini está apontando para a máquina errada");
}

TEST(RetornosScope, CodigosForaDaTabelaDaoErroNaoPrevisto) {
    for (std::optional<int32_t> c : {std::optional<int32_t>(3), std::optional<int32_t>(0xFC7D),
                                     std::optional<int32_t>(-1), std::optional<int32_t>(0xFF2F),
                                     std::optional<int32_t>(0), std::optional<int32_t>()})
        EXPECT_EQ(PEGAMENSAGEMERROSCOPE(c), "Erro não previsto") << (c ? *c : -999);
}

TEST(RetornosScope, SucessoSomenteParaZero) {
    EXPECT_TRUE(ACAOREALIZADACOMSUCESSO(0));
    EXPECT_FALSE(ACAOREALIZADACOMSUCESSO(std::nullopt));
    EXPECT_FALSE(ACAOREALIZADACOMSUCESSO(-1));
    EXPECT_FALSE(ACAOREALIZADACOMSUCESSO(scope::EM_ANDAMENTO));
}

TEST(RetornosScope, AlertaMostraTextoETituloComOCodigoDecimal) {
    ComAlertas a;
    EXIBEMENSAGEMDEERRO(0xFF36);
    EXIBEMENSAGEMDEERRO(0);
    ASSERT_EQ(a->caixas.size(), 2u);
    EXPECT_EQ(a->caixas[0].titulo, "Erro do Scope - código: 65334");
    EXPECT_EQ(a->caixas[0].texto, "Erro no envio da confirmação ou desfazimento da transação anterior");
    EXPECT_EQ(a->caixas[1].titulo, "Erro do Scope - código: 0");
    EXPECT_EQ(a->caixas[1].texto, "Erro não previsto");
    EXPECT_EQ(scope::vezesTabelaConstruida(), 1);  // built on the first lookup only
    CARREGAHASHDEERROS();
    EXPECT_EQ(scope::vezesTabelaConstruida(), 1);
}

}  // namespace
}  // namespace kel::teste
