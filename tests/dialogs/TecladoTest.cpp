// The keypad's key step, its "OK" check and its keyboard mapping, without the dialog.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "src/dialogs/Dialogos.h"
#include "src/dialogs/Teclado.h"
#include "src/dialogs/Teclas.h"

namespace kel {
namespace {

struct CasoTeclas {
    const char* nome;
    bool numerico;
    double limite;
    std::vector<std::string> teclas;
    std::string buffer;
    bool ponto;
};

void PrintTo(const CasoTeclas& c, std::ostream* os) { *os << c.nome; }

class PassoDoTeclado : public ::testing::TestWithParam<CasoTeclas> {};

TEST_P(PassoDoTeclado, DaOBufferEsperado) {
    const CasoTeclas& c = GetParam();
    int tons = 0;
    ganchosDialogos().tom = [&](int hz, int ms) {
        EXPECT_EQ(hz, 1500);
        EXPECT_EQ(ms, 55);
        ++tons;
    };
    std::string buffer;
    bool ponto = false;
    for (const auto& t : c.teclas) EXPECT_TRUE(FWTRATAACAOTEC(t, buffer, ponto, c.numerico, c.limite));
    EXPECT_EQ(buffer, c.buffer);
    EXPECT_EQ(ponto, c.ponto);
    EXPECT_EQ(tons, static_cast<int>(c.teclas.size())) << "every key sounds, ignored ones too";
    ganchosDialogos() = {};
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, PassoDoTeclado,
    ::testing::Values(
        CasoTeclas{"digitos", true, 0, {"1", "2", "5"}, "125", false},
        CasoTeclas{"duplo_zero", true, 0, {"1", "2", "5", "00"}, "12500", false},
        CasoTeclas{"ponto_primeiro", true, 0, {"."}, "0.", true},
        CasoTeclas{"ponto_duas_vezes", true, 0, {"1", ".", ".", "5"}, "1.5", true},
        CasoTeclas{"ponto_depois_de_digitos", true, 0, {"7", ".", "2", "5"}, "7.25", true},
        CasoTeclas{"limpar", true, 0, {"1", ".", "5", "L"}, "", false},
        CasoTeclas{"limpar_e_de_novo_ponto", true, 0, {"1", ".", "L", ".", "3"}, "0.3", true},
        CasoTeclas{"limite_100", true, 100, {"1", "5", "0"}, "15", false},
        CasoTeclas{"limite_100_aceita_100", true, 100, {"1", "0", "0"}, "100", false},
        CasoTeclas{"texto_seis", false, 6, {"1", "2", "3", "4", "5", "6", "7"}, "123456", false},
        CasoTeclas{"texto_ponto_nada", false, 6, {"1", ".", "2"}, "12", false},
        CasoTeclas{"texto_duplo_zero_no_limite", false, 3, {"1", "2", "00"}, "12", false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(TesteDoOk, LimiteNumericoETextoPreenchido) {
    int errados = 0;
    ganchosDialogos().tom = [&](int hz, int ms) {
        EXPECT_EQ(hz, 800);
        EXPECT_EQ(ms, 110);
        ++errados;
    };
    double n = 150;
    EXPECT_FALSE(TESTTAMVAR(100, &n));
    n = 100;
    EXPECT_TRUE(TESTTAMVAR(100, &n));
    n = 1e9;
    EXPECT_TRUE(TESTTAMVAR(0, &n)) << "0 is no limit";

    std::string t = "12";
    EXPECT_TRUE(TESTTAMVAR(6, &t));
    EXPECT_EQ(t, "12    ");
    t = "1234567";
    EXPECT_FALSE(TESTTAMVAR(6, &t));
    EXPECT_EQ(t, "1234567") << "a text over the limit is not cut";
    EXPECT_EQ(errados, 2);
    ganchosDialogos() = {};
}

TEST(TecladoFisico, TeclasQueContamESeusTextos) {
    const struct {
        int vk;
        const char* texto;
    } casos[] = {
        {VK_NUMPAD0, "0"}, {VK_NUMPAD0 + 7, "7"}, {VK_NUMPAD0 + 9, "9"}, {'0', "0"}, {'5', "5"},
        {VK_BACK, "L"},    {VK_OEM_PERIOD, "."},  {VK_ABNT_C2, "."},     {'A', ""},  {VK_RETURN, ""},
        {VK_DECIMAL, ""},  {VK_OEM_COMMA, ""},    {VK_F11, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TRATAKBD(c.vk, true), c.texto) << c.vk;
        EXPECT_EQ(VERTECLA(c.vk, true), *c.texto != '\0') << c.vk;
    }
}

TEST(TecladoFisico, BufferLidoComoNumero) {
    EXPECT_DOUBLE_EQ(valorDoBuffer(""), 0);
    EXPECT_DOUBLE_EQ(valorDoBuffer("0."), 0);
    EXPECT_DOUBLE_EQ(valorDoBuffer("12."), 12);
    EXPECT_DOUBLE_EQ(valorDoBuffer("12500"), 12500);
    EXPECT_DOUBLE_EQ(valorDoBuffer("1.25"), 1.25);
}

}  // namespace
}  // namespace kel
