/*
 * Writes the connection, pinpad and trace settings into the SiTef library's ini file, at a path
 * built from the program folder on each call.
 */
#include "src/sitef/SitefIni.h"

#include "platform/win/Ini.h"
#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"
#include "src/sitef/ConexaoSitef.h"

namespace kel {

namespace {

// A value as one line of the file.
std::string umaLinha(std::string s) {
    // Callers trim first, so a break inside a value just joins its two sides: "COM1\r\n[Geral]"
    // becomes "COM1[Geral]".
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return s;
}

}  // namespace

std::string NOMEINISITEF() { return "clisitef.ini"; }

std::string PASTASISTEMA() { return paths::programa() + "/"; }

std::string ARQUIVOCLISITEFINI() { return PASTASISTEMA() + NOMEINISITEF(); }

void ATUALIZACLISITEFINI(const std::string& cEndereco, std::string cPorta, bool lUsaPinPad, bool lPortaAutomatica,
                         bool lTrace, const std::string& cPastaTrace) {
    // Has to come first: the port written below is cPorta as this call leaves it. The parameter is
    // a copy, so the caller's string stays unchanged.
    SETPORTAPINPADSITEF(cPorta, lUsaPinPad, lPortaAutomatica);
    const std::string arquivo = ARQUIVOCLISITEFINI();
    win::ini::grava(arquivo, "SiTef", "EnderecoIP", umaLinha(Trim(cEndereco)));
    win::ini::grava(arquivo, "PinPadCompartilhado", "Porta", umaLinha(Trim(cPorta)));
    win::ini::grava(arquivo, "CliSiTef", "DiretorioTrace", umaLinha(paths::mapeia(Trim(cPastaTrace))));
    win::ini::grava(arquivo, "Geral", "TransacoesAdicionaisHabilitadas", "7;8;27;29;42;56;57;58");
    sitef::setTrace(lTrace);
}

}  // namespace kel
