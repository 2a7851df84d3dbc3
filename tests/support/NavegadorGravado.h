// A browser opener that records the addresses and titles it was given and opens nothing.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "src/app/RelatorioWeb.h"

namespace kel::teste {

class NavegadorGravado : public NavegadorWeb {
public:
    void abre(const std::string& cEndereco, const std::string& cTitulo) override {
        aberturas.emplace_back(cEndereco, cTitulo);
    }
    std::vector<std::pair<std::string, std::string>> aberturas;
};

}  // namespace kel::teste
