// Folder paths and switches read once from the store and kept, the back-end code, and the
// process-wide "PIN pad in use" flag.
#pragma once
#include <string>

namespace kel {

std::string PEGACAMINHOPASTAREQUISICAO();
std::string PEGACAMINHOPASTARESPOSTA();
void RESETCAMINHOSDASPASTAS();
bool GERARLOG();
bool CONECTARACADATRANSACAO();
void RECARREGARPARAMETROS();

constexpr int STATUSTEF_SCOPE() { return 0; }
constexpr int STATUSTEF_SITEF() { return 1; }
constexpr int STATUSTEF_CONNECTYPAYMATRIZ() { return 3; }
constexpr int STATUSTEF_CONNECTYPAYFILIAL() { return 4; }
bool CONNECTYPAYHABILITADO(int statusTef);
bool ISPARAMETRIZADOTEF_SITEF();

void SETUTILIZAPINPAD(bool usa);
bool GETUTILIZAPINPAD();

// The request and response folders as Linux paths (the stored Windows form mapped; an
// unconfigured store gives REQ/ and RESP/ under the program folder).
std::string pastaRequisicao();
std::string pastaResposta();

}  // namespace kel
