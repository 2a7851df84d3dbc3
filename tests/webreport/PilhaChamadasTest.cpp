// The call chain that Ctrl+F1 shows: innermost first, one CR LF before each level, marks
// gone when their function returns or throws, one chain per thread.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "src/common/PilhaChamadas.h"

namespace kel::teste {
namespace {

int linhaInterna = 0, linhaExterna = 0;

std::string Interna() {
    linhaInterna = __LINE__ + 1;
    KEL_CHAMADA();
    return TEXTOPILHACHAMADAS();
}

std::string externa() {
    linhaExterna = __LINE__ + 1;
    KEL_CHAMADA();
    return Interna();
}

void falha() {
    KEL_CHAMADA();
    throw std::runtime_error("x");
}

TEST(PilhaChamadas, DeDentroParaFora) {
    ASSERT_EQ(TEXTOPILHACHAMADAS(), "");
    const std::string s = externa();
    EXPECT_EQ(s, "\r\nPilhaChamadasTest.cpp => interna(" + std::to_string(linhaInterna) +
                     ")\r\nPilhaChamadasTest.cpp => externa(" + std::to_string(linhaExterna) + ")");
    EXPECT_TRUE(PILHACHAMADAS().empty());
}

TEST(PilhaChamadas, ExcecaoTiraAMarca) {
    EXPECT_THROW(falha(), std::runtime_error);
    EXPECT_TRUE(PILHACHAMADAS().empty());
}

TEST(PilhaChamadas, CadaThreadComASua) {
    KEL_CHAMADA();
    std::string outra = "?";
    std::thread t([&] { outra = TEXTOPILHACHAMADAS(); });
    t.join();
    EXPECT_EQ(outra, "");
    EXPECT_EQ(PILHACHAMADAS().size(), 1u);
}

}  // namespace
}  // namespace kel::teste
