// Helpers that talk to the system itself: the browser-emulation registry values of the
// web report (nothing to do on Linux), the serial ports the PIN pad may use and the PIN
// pad's own port, and an ICMP echo test of a host. GUI thread only; the port list is
// built once and kept, without a lock.
#pragma once
#include <string>
#include <vector>

namespace kel {

// The browser emulation of the web report's browser control. That control does not exist
// here (the report uses Qt's browser or the desktop's), so there is nothing to write.
void ALTERAREGISTROPARAUSARINTERNETEXPLORER11();
// A machine-wide registry value; no registry exists here, so nothing is written.
void ALTERAREGISTROWINDOWS(const std::string& cNomeValor, const std::string& cChave, long nValor, int nTipo);

// The serial ports ("COM1", "COM11", ...): the configured ports COM1 to COM9 that exist,
// plus the PIN pad's port from the serial-device map, sorted as text when that one had to
// be added. Built on the first call; every caller gets the same list, so what one caller
// adds stays there for the later ones.
std::vector<std::string>& ARRAYPORTASSERIAISWINDOWS();
// The PIN pad's port from the serial-device map ("COMn"), or "" when none matched: the
// first entry whose name or device begins with "COM", else the first entry of a known
// PIN-pad driver that names a device.
std::string PORTASERIALPINPADNOREGISTRO();

// True when one ICMP echo to the dotted IPv4 address is answered within 1,000 ms.
bool PING(const std::string& cEndereco);

namespace sistema {
// Tests: forgets the kept port list.
void reinicia();
}  // namespace sistema

}  // namespace kel
