// A SiTef shop started on the simulated library (tests/sitef_loop/AmbienteLoop.h) whose
// installation holds the PIN-pad capture's access key and identifier.
#pragma once
#include <string>

#include "sitef_loop/AmbienteLoop.h"
#include "src/common/Instalacao.h"
#include "src/sitef/ConexaoSitef.h"

namespace kel::teste {

inline const std::string kChaveCaptura = std::string(276, 'B') + "Qg==";  // 280 Base64 characters
inline const std::string kIdentificadorCaptura = "12.345.678/0001-95";

class AmbienteCaptura : public AmbienteLoop {
protected:
    void SetUp() override {
        AmbienteLoop::SetUp();
        instalacao::define(sitef::AJUSTE_CHAVE_CAPTURA, kChaveCaptura);
        instalacao::define(sitef::AJUSTE_IDENTIFICADOR_CAPTURA, kIdentificadorCaptura);
    }
};

// A scenario of one capture: its steps, after "[funcao] inicio = captura".
inline std::string captura(const std::string& passos, const std::string& extra = "") {
    return "[funcao]\ninicio = captura\n" + extra + passos;
}

}  // namespace kel::teste
