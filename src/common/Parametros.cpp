#include "src/common/Parametros.h"

#include <optional>

#include "src/common/Configuracao.h"
#include "src/common/Paths.h"

namespace kel {

namespace {
struct Cache {
    std::optional<std::string> req, resp;
    std::optional<bool> gerarLog, conectarCada;
    bool pinPad = false;
};
Cache& cache() {
    static Cache c;
    return c;
}

// A folder configured in Windows form is mapped; the unconfigured Windows default stands
// for the folder of the same name under the program folder.
std::string pastaLinux(const std::string& guardado, const std::string& padraoWindows, const std::string& sub) {
    if (guardado == padraoWindows) return paths::junta(paths::programa(), sub);
    if (guardado.empty()) return paths::programa();
    return paths::mapeia(guardado);
}
}  // namespace

std::string PEGACAMINHOPASTAREQUISICAO() {
    auto& c = cache().req;
    if (!c) c = config::texto("PRN", "PathREQ", "C:\\Kelvoran\\REQ");
    return *c;
}

std::string PEGACAMINHOPASTARESPOSTA() {
    auto& c = cache().resp;
    if (!c) c = config::texto("PRN", "PathRESP", "C:\\Kelvoran\\RESP");
    return *c;
}

void RESETCAMINHOSDASPASTAS() {
    cache().req.reset();
    cache().resp.reset();
}

bool GERARLOG() {
    auto& c = cache().gerarLog;
    if (!c) c = config::flagS("PRN", "GerarLog", "N");
    return *c;
}

bool CONECTARACADATRANSACAO() {
    auto& c = cache().conectarCada;
    if (!c) c = config::flagS("PRN", "ConectarCadaTransacao");
    return *c;
}

void RECARREGARPARAMETROS() {
    cache().gerarLog.reset();
    cache().conectarCada.reset();
}

bool CONNECTYPAYHABILITADO(int statusTef) {
    return statusTef == STATUSTEF_CONNECTYPAYMATRIZ() || statusTef == STATUSTEF_CONNECTYPAYFILIAL();
}

bool ISPARAMETRIZADOTEF_SITEF() {
    return static_cast<int>(config::numero("CNXSRV", "StatusTef", "0")) == STATUSTEF_SITEF();
}

void SETUTILIZAPINPAD(bool usa) { cache().pinPad = usa; }
bool GETUTILIZAPINPAD() { return cache().pinPad; }

std::string pastaRequisicao() { return pastaLinux(PEGACAMINHOPASTAREQUISICAO(), "C:\\Kelvoran\\REQ", "REQ"); }
std::string pastaResposta() { return pastaLinux(PEGACAMINHOPASTARESPOSTA(), "C:\\Kelvoran\\RESP", "RESP"); }

}  // namespace kel
