// The machine's serial ports under the names the program and the card library use ("COM"
// and a number), read from the kernel's tty class folder (/sys/class/tty). They stand in
// for the two registry places that list ports: the configured ports and the map of the
// serial devices present. A tty counts when a device backs it (its "device" entry) and,
// for a built-in UART, when the kernel found one there ("type" other than 0). Numbering,
// fixed so that a stored port keeps naming the same device:
//   ttyS<k> is COM<k+1>, ttyACM<k> is COM<k+11>, ttyUSB<k> is COM<k+21>, for k 0 to 9;
// other ttys are no ports of ours. Reads only; failures give fewer ports, never an error.
// GUI thread (the callers'); no state of its own.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace kel::win {

// One entry of the serial-device map: the device's name and its port ("COMn").
struct DispositivoSerial {
    std::string nome;
    std::string porta;
    bool operator==(const DispositivoSerial&) const = default;
};

class FontePortasSeriais {
public:
    virtual ~FontePortasSeriais() = default;
    // The ports, as the value names of the configured-ports key ("COM1:", "COM11:"), in
    // port-number order.
    virtual std::vector<std::string> portas() = 0;
    // The serial-device map in enumeration order: USB devices first (ttyACM, then ttyUSB),
    // then the built-in UARTs, each family by number; names are the device files.
    virtual std::vector<DispositivoSerial> mapaDispositivos() = 0;
};

// The port name of a tty ("ttyACM0" -> "COM11"); "" for a tty that is no port of ours.
std::string portaDoTty(const std::string& tty);

// The reader of a tty class folder; tests point it at a tree of their own.
std::shared_ptr<FontePortasSeriais> fonteSysfs(const std::string& raiz = "/sys/class/tty");
FontePortasSeriais& fontePortasSeriais();
// nullptr puts back the reader of /sys/class/tty.
void instalaFontePortasSeriais(std::shared_ptr<FontePortasSeriais> f);

}  // namespace kel::win
