// scope.ini, the Scope library's own configuration file, rewritten whole from the shop's
// settings whenever the configuration is saved or imported.
#pragma once
#include <string>

namespace kel {

// Program folder + "scope.ini".
std::string ARQUIVOSCOPEINI();
// The name of the shop's section: the company and branch codes trimmed and joined, as one
// line without brackets (what the writer below names it, and what readers look up).
std::string secaoEmpresaScopeIni(const std::string& cEmpresa, const std::string& cFilial);
// Erases and rewrites the file. Values that reach it from outside lose their line breaks and
// NULs, and the section name its brackets, so that no value can add keys or sections. The
// control-file folder is written as a Linux path (a Windows-form one goes through the
// path mapping).
void ATUALIZASCOPEINI(const std::string& cEmpresa, const std::string& cFilial, const std::string& cServidor,
                      const std::string& cPorta, const std::string& cEnderecoConnector,
                      const std::string& cPortaConnector, int nTimeOutAdm, bool lUsaPinPad, bool lTrace,
                      bool lCarteirasDigitais, const std::string& cPastaControle,
                      const std::string& cSoftDescriptor, int nStatusTef);
// Puts the six ContactlessModeElo lines right after "[PINPAD]".
void ADICIONAPARAMETROSCONTACTLESSMODEELO();

}  // namespace kel
