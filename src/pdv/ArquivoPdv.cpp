#include "src/pdv/ArquivoPdv.h"

#include <cstdio>

#include "platform/win/Ini.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"

namespace kel {

bool GRAVAARQUIVOPDV(const std::string& nomeTemporario, const std::string& extensaoDestino,
                     const std::string& conteudo) {
    const std::string pasta = pastaResposta();
    const std::string tmp = paths::junta(pasta, nomeTemporario);
    std::string nomeDestino = nomeTemporario;
    auto ponto = nomeDestino.rfind('.');
    nomeDestino = (ponto == std::string::npos ? nomeDestino : nomeDestino.substr(0, ponto)) + "." + extensaoDestino;
    const std::string destino = paths::junta(pasta, nomeDestino);

    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        GRAVALOG(destino, "");  // nothing reached the POS: the log shows the target with no text
        return false;
    }
    bool ok = std::fwrite(conteudo.data(), 1, conteudo.size(), f) == conteudo.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::remove(tmp.c_str());
        GRAVALOG(destino, "");
        return false;
    }
    std::remove(destino.c_str());
    std::string lido;
    win::ini::leArquivo(tmp, lido);
    GRAVALOG(destino, lido);
    return std::rename(tmp.c_str(), destino.c_str()) == 0;
}

}  // namespace kel
