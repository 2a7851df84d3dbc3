// Field lists of a report's array dataset: "name,T;name,T" with T one of C, D, N, L,
// expanded with the width and decimals the report kit expects (C 300,0; D 8,0; N 20,5;
// L 1,0). Plain C++.
// Thread: any. Failure: none; an item without a comma or with another letter is left as it is.
#pragma once
#include <string>
#include <vector>

namespace kel::relatorio {

std::vector<std::string> defineTamanhoCampos(const std::string& cCampos);
std::vector<std::string> ARRAYNOMESCAMPOSFAST(const std::string& cCampos);

}  // namespace kel::relatorio
