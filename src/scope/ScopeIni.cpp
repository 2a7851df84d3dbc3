#include "src/scope/ScopeIni.h"

#include <unistd.h>

#include <vector>

#include "platform/win/EscritaAtomica.h"
#include "platform/win/Ini.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"

namespace kel {

namespace {

// A new file readable by all, an existing one keeping its mode.
void gravaScopeIni(const std::string& arquivo, const std::string& texto) {
    win::OpcoesEscrita op;
    op.modo = 0644;
    op.mantemModo = true;
    win::gravaAtomico(arquivo, texto, op);
}

// A value as one line of the file.
std::string umaLinha(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '\r' && c != '\n' && c != '\0') r += c;
    return r;
}

std::string nomeSecao(const std::string& s) {
    std::string r;
    for (char c : umaLinha(s))
        if (c != '[' && c != ']') r += c;
    return r;
}

struct Secao {
    std::string nome;
    std::vector<std::string> linhas;
    void poe(const std::string& chave, const std::string& valor) { linhas.push_back(chave + "=" + valor); }
};

}  // namespace

std::string ARQUIVOSCOPEINI() { return paths::junta(paths::programa(), "scope.ini"); }

std::string secaoEmpresaScopeIni(const std::string& cEmpresa, const std::string& cFilial) {
    return nomeSecao(Trim(cEmpresa) + Trim(cFilial));
}

void ATUALIZASCOPEINI(const std::string& cEmpresa, const std::string& cFilial, const std::string& cServidor,
                      const std::string& cPorta, const std::string& cEnderecoConnector,
                      const std::string& cPortaConnector, int nTimeOutAdm, bool lUsaPinPad, bool lTrace,
                      bool lCarteirasDigitais, const std::string& cPastaControle,
                      const std::string& cSoftDescriptor, int nStatusTef) {
    const std::string cArquivo = ARQUIVOSCOPEINI();
    ::unlink(cArquivo.c_str());

    // Sections in the order of their first key, keys in the order written.
    Secao empresa{secaoEmpresaScopeIni(cEmpresa, cFilial), {}};
    Secao scopeApi{"SCOPEAPI", {}};
    Secao pinPad{"PINPAD", {}};
    empresa.poe("Name", umaLinha(Trim(lCarteirasDigitais ? cEnderecoConnector : cServidor)));
    empresa.poe("Port", umaLinha(Trim(lCarteirasDigitais ? cPortaConnector : cPorta)));
    empresa.poe("TimeOutAdm", std::to_string(nTimeOutAdm));
    const std::string cPasta = umaLinha(paths::mapeia(Trim(cPastaControle)));
    scopeApi.poe("ArqControlPath", cPasta);
    scopeApi.poe("ArqTracePath", cPasta);
    scopeApi.poe("RedecardBit47Tag6", lUsaPinPad ? "0" : "1");
    pinPad.poe("TamMinDados", "4");
    if (CONNECTYPAYHABILITADO(nStatusTef)) empresa.poe("SoftDescriptor", umaLinha(cSoftDescriptor));
    if (lCarteirasDigitais) {
        empresa.poe("ThinClient", "s");
        empresa.poe("CRTYPE", "1");
        empresa.poe("ExibeQRcode", "S");
    }
    if (lTrace) {
        scopeApi.poe("TraceApi", "s");
        scopeApi.poe("TraceSrl", "s");
        scopeApi.poe("TracePin", "s");
    }

    std::string cTexto;
    for (const Secao* s : {&empresa, &scopeApi, &pinPad}) {
        cTexto += "[" + s->nome + "]\r\n";
        for (const auto& l : s->linhas) cTexto += l + "\r\n";
    }
    gravaScopeIni(cArquivo, cTexto);
    ADICIONAPARAMETROSCONTACTLESSMODEELO();
}

void ADICIONAPARAMETROSCONTACTLESSMODEELO() {
    const std::string cArquivo = ARQUIVOSCOPEINI();
    std::string cTexto;
    win::ini::leArquivo(cArquivo, cTexto);
    std::vector<std::string> aLinhas;
    for (std::size_t ini = 0;;) {
        const std::size_t fim = cTexto.find("\r\n", ini);
        if (fim == std::string::npos) {
            aLinhas.push_back(cTexto.substr(ini));
            break;
        }
        aLinhas.push_back(cTexto.substr(ini, fim - ini));
        ini = fim + 2;
    }
    std::size_t nPos = 0;
    for (std::size_t i = 0; i < aLinhas.size(); ++i)
        if (aLinhas[i].rfind("[PINPAD]", 0) == 0) {
            nPos = i + 1;
            break;
        }
    // each insertion at the same point pushes the earlier ones down
    for (const char* cLinha :
         {"ContactlessModeElo=Pagseguro,auto", "ContactlessModeElo=Stone,auto", "ContactlessModeElo=SafraPay,auto",
          "ContactlessModeElo=GetNetLac,auto", "ContactlessModeElo=Cielo,auto", "ContactlessModeElo=Rede,auto"})
        aLinhas.insert(aLinhas.begin() + static_cast<long>(nPos), cLinha);
    while (!aLinhas.empty() && aLinhas.back().empty()) aLinhas.pop_back();
    std::string cNovo;
    for (const auto& l : aLinhas) cNovo += l + "\r\n";
    gravaScopeIni(cArquivo, cNovo);
}

}  // namespace kel
