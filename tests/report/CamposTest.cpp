// Expanding a dataset's field list for the report kit.
#include <gtest/gtest.h>

#include "platform/report/CamposRelatorio.h"

namespace kel::relatorio {
namespace {

TEST(CamposRelatorio, ListaDaConsultaDeVendas) {
    const std::string c = "hora,C;controle,C;valor,N;bandeira,C;nsu,N;tipocartao,C;rede,C;status,C";
    // Fields without a size get one by type: text becomes 300,0 and numbers 20,5, so "valor,N"
    // turns into "valor,N,20,5".
    EXPECT_EQ(defineTamanhoCampos(c),
              (std::vector<std::string>{"hora,C,300,0", "controle,C,300,0", "valor,N,20,5", "bandeira,C,300,0",
                                        "nsu,N,20,5", "tipocartao,C,300,0", "rede,C,300,0", "status,C,300,0"}));
    EXPECT_EQ(ARRAYNOMESCAMPOSFAST(c), (std::vector<std::string>{"hora", "controle", "valor", "bandeira", "nsu",
                                                                 "tipocartao", "rede", "status"}));
}

TEST(CamposRelatorio, TiposEItensEstranhos) {
    // D gives 8,0 and L gives 1,0. An unknown type such as Q and an item with no comma pass
    // through unchanged, while the empty items between semicolons are dropped.
    EXPECT_EQ(defineTamanhoCampos("d,D;l,L;x,Q;semvirgula;;"),
              (std::vector<std::string>{"d,D,8,0", "l,L,1,0", "x,Q", "semvirgula"}));
    EXPECT_TRUE(defineTamanhoCampos("").empty());
}

}  // namespace
}  // namespace kel::relatorio
