// clisitef.ini, the SiTef library's own configuration file in the program folder: the four
// keys the system writes when the configuration is saved (every other key and section
// belongs to the library and is kept), and the names the start-up uses.
#pragma once
#include <string>

namespace kel {

// "clisitef.ini".
std::string NOMEINISITEF();
// The program folder with its trailing '/'.
std::string PASTASISTEMA();
// PASTASISTEMA() + NOMEINISITEF().
std::string ARQUIVOCLISITEFINI();
// Writes [SiTef] EnderecoIP, [PinPadCompartilhado] Porta (after SETPORTAPINPADSITEF),
// [CliSiTef] DiretorioTrace (a Windows-form folder goes through the path mapping) and
// [Geral] TransacoesAdicionaisHabilitadas, in that order, each trimmed and without line
// breaks or NULs, so that no value can add keys or sections; creates the file when it is
// missing. The back-end's trace switch takes `lTrace`.
void ATUALIZACLISITEFINI(const std::string& cEndereco, std::string cPorta, bool lUsaPinPad, bool lPortaAutomatica,
                         bool lTrace, const std::string& cPastaTrace);

}  // namespace kel
