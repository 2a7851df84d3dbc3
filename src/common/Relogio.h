// The clock and the waits, injected so that tests run the program's waits without real time.
#pragma once
#include <cstdint>
#include <functional>

#include "src/common/Valor.h"

namespace kel {

struct DataHora {
    Data data;
    int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
};

namespace relogio {

// Local date and time now.
DataHora agora();
// Milliseconds of a monotonic clock (for time-outs and intervals).
std::int64_t msMonotonico();
// Waits `ms` milliseconds while serving the GUI's messages when a pump is installed
// (otherwise a plain sleep); 0 serves the messages that are waiting, once.
void espera(int ms);

// Tests: replace the clock and the wait; an empty function restores the real one.
void setAgora(std::function<DataHora()> f);
void setMonotonico(std::function<std::int64_t()> f);
void setEspera(std::function<void(int)> f);

}  // namespace relogio
}  // namespace kel
