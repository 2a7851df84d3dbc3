// The shop's receipt line put into the library's receipts.
#include <gtest/gtest.h>

#include "src/scope/ComprovantesScope.h"

namespace kel::teste {
namespace {

TEST(Comprovantes, LinhaDaLoja) {
    const std::string L = "LOJA TESTE                    ";  // 30 characters
    const struct {
        const char* nome;
        std::string cupom;
        std::string esperado;
    } casos[] = {
        {"sem marca nem CONTROLE", "A\nB\n", "A\nB\n"},
        {"marca trocada, sem segunda cópia", "X\nITAUTEC SCOPE\nCONTROLE 1\n", "X\n\r\n" + L + "\nCONTROLE 1\n"},
        {"as três marcas", "OKI BRASIL SCOPE|NCR BRASIL SCOPE", "\r\n" + L + "|\r\n" + L},
        {"antes do fim da linha de CONTROLE", "A\nCONTROLE 123\nB\n", "A\nCONTROLE 123\r\n" + L + "\nB\n"},
        {"CONTROLE sem fim de linha", "AB CONTROLE 1", "AB\r\n" + L + " CONTROLE 1"},
        {"CONTROLE no começo", "CONTROLE 1", "\r\n" + L + "CONTROLE 1"},
        {"linha já presente", "CONTROLE 1\n" + L + "\n", "CONTROLE 1\n" + L + "\n"},
    };
    for (const auto& c : casos) {
        std::string cupom = c.cupom;
        COLOCAMENSAGEMTEF(cupom, L);
        EXPECT_EQ(cupom, c.esperado) << c.nome;
    }
}

}  // namespace
}  // namespace kel::teste
