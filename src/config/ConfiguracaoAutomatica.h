// The unattended import of gp_conf.ini: an installer configures the terminal by dropping the
// file into the current folder; at start-up the supervisor imports it and then deletes it.
// Section [Config] (written exactly so) holds the keys; each value is checked against its
// key's pattern and, when it passes, written into the store; a CNPJ also looks the shop up
// at the management service and fills its identity, and rewrites scope.ini when the shop is
// found. What was stored and what was refused is recorded in the configuration log.
//
// Values that carry a line break or a NUL are refused whatever their pattern, so that no
// value can add keys or sections to the files it reaches. Request and response folders may
// be given in Windows form or as absolute Linux paths.
//
// Thread: GUI thread, inside the start-up supervisor; the lookup blocks until the service
// answers or the HTTP client's limit ends the transfer. Failures: a refused value is logged
// and counted in one information box, the other keys are still imported; a file without
// [Config] changes nothing but the log; a shop that is not found (or a service that does not
// answer) leaves the identity keys empty and scope.ini as it was. Nothing is raised.
#pragma once
#include <string>
#include <vector>

namespace kel {

// One key of the import: its pattern, the store's section and the kind of value
// ('C' text, stored quoted; 'L' flag, stored trimmed; 'N' number, stored as its digits).
struct ParametroIni {
    std::string chave;
    std::string expressao;
    std::string secao;
    char tipo;
};

// The 46 keys, in the order they are imported.
const std::vector<ParametroIni>& RETORNAHASHDEPARAMETROS();
// The trimmed value, in double quotes for 'C'.
std::string FORMATAVALORINI(const std::string& cValor, char cTipo);
// A text key written with an empty value under its exact name (`aChavesSecao`: the names of
// [Config] as written) is stored as the empty text and reported; true when it was.
bool GRAVARSTRINGEMBRANCO(const std::string& cChave, const std::string& cValor, const ParametroIni& oParametro,
                          const std::vector<std::string>& aChavesSecao, std::string& cRelatorio);
// The whole import of the current folder's gp_conf.ini (found without regard to letter
// case). It leaves the file in place: the caller deletes it.
void IMPORTAINICONFIGURACAOAUTOMATICA();

}  // namespace kel
