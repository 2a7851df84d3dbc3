// A service control that records the commands instead of starting them.
#pragma once
#include <string>
#include <vector>

#include "platform/win/Servicos.h"

namespace kel::teste {

class ServicosGravados : public win::ControleServicos {
public:
    bool executa(const std::vector<std::string>& argv) override {
        comandos.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> comandos;
};

}  // namespace kel::teste
