/*
 * Lists the serial ports, finds the one of the PIN pad and tests whether a host answers an echo
 * request. The port list is built on the first request and then kept in one shared Portas, until
 * sistema::reinicia empties it.
 */
#include "src/common/UtilSistema.h"

#include <algorithm>

#include "platform/win/Eco.h"
#include "platform/win/PortasSeriais.h"

namespace kel {

namespace {

constexpr int kEsperaEcoMs = 1000;

// Device-name prefixes of the PIN-pad drivers, in the order they are tried.
const char* const kDriversPinPad[] = {"\\Device\\gertec_usbcdc_AcmSerial0", "\\Device\\USBSER000", "\\Device\\VFIV"};

struct Portas {
    bool montada = false;
    std::vector<std::string> lista;
};
Portas& portas() {
    static Portas p;
    return p;
}

bool comeca(const std::string& s, const std::string& prefixo) { return s.compare(0, prefixo.size(), prefixo) == 0; }

}  // namespace

void ALTERAREGISTROPARAUSARINTERNETEXPLORER11() {}

void ALTERAREGISTROWINDOWS(const std::string&, const std::string&, long, int) {}

// Returns the shared list itself, so changes made by a caller last until reinicia.
std::vector<std::string>& ARRAYPORTASSERIAISWINDOWS() {
    Portas& p = portas();
    if (p.montada) return p.lista;
    p.montada = true;
    const std::vector<std::string> registradas = win::fontePortasSeriais().portas();
    for (int n = 1; n <= 9; ++n) {
        const std::string nome = "COM" + std::to_string(n);
        // Registered names carry a colon, "COM3:", but the list holds "COM3".
        if (std::find(registradas.begin(), registradas.end(), nome + ":") != registradas.end()) p.lista.push_back(nome);
    }
    const std::string pinPad = PORTASERIALPINPADNOREGISTRO();
    if (!pinPad.empty() && std::find(p.lista.begin(), p.lista.end(), pinPad) == p.lista.end()) {
        p.lista.push_back(pinPad);
        // Sorted as text, so "COM12" comes before "COM3".
        std::sort(p.lista.begin(), p.lista.end());
    }
    return p.lista;
}

std::string PORTASERIALPINPADNOREGISTRO() {
    for (const win::DispositivoSerial& d : win::fontePortasSeriais().mapaDispositivos()) {
        // A device with a COM name on either side wins at once; the driver prefixes are tried only
        // for a device without one.
        if (comeca(d.nome, "COM") || comeca(d.porta, "COM")) return comeca(d.nome, "COM") ? d.nome : d.porta;
        for (const char* driver : kDriversPinPad)
            if (comeca(d.nome, driver) && !d.porta.empty()) return d.porta;
    }
    return "";
}

bool PING(const std::string& cEndereco) { return win::ecoIcmp(cEndereco, kEsperaEcoMs) == win::ECO_RESPONDIDO; }

namespace sistema {
void reinicia() { portas() = Portas{}; }
}  // namespace sistema

}  // namespace kel
