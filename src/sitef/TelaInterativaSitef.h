// The SiTef operator screen's rules, on the back-end's side: the title, the two message lines
// (prompts that a preset answers stay off), the reading of a field (which entry, prefilled
// value, picture, checks of the typed datum, the wait for the operator), the menus and
// notices of the library, and the operator's ways to stop. What the operator sees and does
// goes through src/dialogs/TelaSitef.h, src/dialogs/DialogosSitef.h and the message boxes.
//
// The continue loop (src/sitef/ContinuaSitef.h) drives these while a function runs; the
// replies and the stop request they leave are its state. Waits go through relogio::espera.
// Thread: GUI thread only. Failure: none reported; the operator's stop is a request that the
// loop hands to the library.
#pragma once
#include <string>
#include <vector>

#include "src/dialogs/DialogosSitef.h"

namespace kel {

// Opens the screen with the title (registered with the transaction time-out by the screen).
void SITEF_INICIATELAINTERATIVAOPERADOR(const std::string& cTitulo);
// Closes the screen when one is open.
void SITEF_FINALIZATELAINTERATIVAOPERADOR();
// "SITEF", " - DEBITO" (functions 2, 211) or " - CREDITO" (3, 210), and " (VALOR: 1.234,50)"
// unless the amount is 0.
std::string RETORNATITULODIALOGINTERATIVA(double nValor, int nFuncao);

// Line 1 and line 2; either becomes the current prompt.
void SET_MENSAGEMPRIMEIRALINHAOPERADOR(const std::string& cTexto);
void SET_MENSAGEMSEGUNDALINHAOPERADOR(const std::string& cTexto);

// Command 30: field 500 is the loop's; 512 and 514 have their own line 1, other fields show
// the command's text; then the field is read.
void ACAOCOMANDOLEITURACAMPO();
void MOSTRAMENSAGEMCONFORMETIPOCAMPO();
// Reads the field of the current command (30, 34, 35) into the reply, or leaves the stop
// request for the next call.
void AGUARDALEITURADOCAMPOSOLICITADO();
// The presets first, then the operator until he confirms the entry or asks to stop.
void AGUARDAINTERACAODIALOGOPERADOR();
// The preset rules of a field read; true when one answered (the current prompt and the done
// flag are then cleared).
bool TRATADADOSJAOBTIDOS();

// Command 21: the presets of a menu, else the menu box.
void AGUARDAOPCAOSERSELECIONADA();
// The rows of a menu text: pieces "n:text" joined by ";" give {n, "n - text"} (n not 0);
// no row at all gives the single row {0, ""}.
std::vector<OpcaoMenuSitef> RETORNADADOSBROWSESITEF(const std::string& cTexto);
// The menu box over the screen, titled with the current prompt; the choice becomes the last
// entry, Encerrar the stop request.
void BROWSESELECAOOPCOES(const std::vector<OpcaoMenuSitef>& aOpcoes);

// Command 22: the command's text in a notice titled "SITEF: " + the field type (an
// information box, or the multi-line box above 40 characters).
void SITEF_AVISOINTERATIVOOPERADOR();
void AVISOMULTILINHA(const std::vector<std::string>& aLinhas = {"Aviso do Sistema"},
                     const std::string& cTitulo = "Aviso do Sistema", long nCor = 0);

// Command 23: a stop request that counts goes to the next call's continue flag.
void AGUARDAINTERACAOPINPAD();

// Every "\" as CR LF.
std::string QUEBRALINHACOMBARRAINVERTIDA(const std::string& cTexto);

}  // namespace kel
