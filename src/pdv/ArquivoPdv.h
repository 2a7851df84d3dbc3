// The one procedure by which every status, answer and liveness file reaches the POS:
// written under a temporary name in the response folder, logged, then renamed over the
// target, so the POS never sees a half-written file.
#pragma once
#include <string>

namespace kel {

// `nomeTemporario` is "intpos.tmp" or "Ativo.tmp"; the target is that name with the
// extension "tmp" replaced by `extensaoDestino` ("sts" or "001"). `conteudo` is the whole
// file, line ends included. False when the file could not be written or renamed.
bool GRAVAARQUIVOPDV(const std::string& nomeTemporario, const std::string& extensaoDestino,
                     const std::string& conteudo);

}  // namespace kel
