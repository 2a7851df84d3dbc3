#include "src/pdv/ArquivoPdv.h"

#include <cstdio>

#include "platform/win/EscritaAtomica.h"
#include "platform/win/EntradaPasta.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"

namespace kel {

bool GRAVAARQUIVOPDV(const std::string& nomeTemporario, const std::string& extensaoDestino,
                     const std::string& conteudo) {
    const std::string pasta = pastaResposta();
    std::string nomeDestino = nomeTemporario;
    auto ponto = nomeDestino.rfind('.');
    nomeDestino = (ponto == std::string::npos ? nomeDestino : nomeDestino.substr(0, ponto)) + "." + extensaoDestino;
    const std::string destino = paths::junta(pasta, nomeDestino);

    win::OpcoesEscrita op;
    op.temporario = nomeTemporario;
    bool registrado = false;
    op.antesDeRenomear = [&](const std::string& tmp) {
        std::remove(destino.c_str());
        // The log shows what reached the disk, read back; from a folder others write, so
        // never through a link or from a FIFO put there meanwhile, and no more than we wrote.
        GRAVALOG(destino, win::leEntrada(tmp, conteudo.size()).conteudo);
        registrado = true;
    };
    const bool ok = static_cast<bool>(win::gravaAtomico(destino, conteudo, op));
    // Nothing reached the POS: the log shows the target with no text.
    if (!registrado) GRAVALOG(destino, "");
    return ok;
}

}  // namespace kel
