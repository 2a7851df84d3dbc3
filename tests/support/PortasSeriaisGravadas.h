// A serial-port source with the ports and the device map a test gives, counting its reads.
#pragma once
#include <string>
#include <vector>

#include "platform/win/PortasSeriais.h"

namespace kel::teste {

class PortasSeriaisGravadas : public win::FontePortasSeriais {
public:
    std::vector<std::string> portas() override {
        ++leituras;
        return registradas;
    }
    std::vector<win::DispositivoSerial> mapaDispositivos() override {
        ++leituras;
        return mapa;
    }
    std::vector<std::string> registradas;  // value names, "COMn:"
    std::vector<win::DispositivoSerial> mapa;
    int leituras = 0;
};

}  // namespace kel::teste
