// The Scope server connection and the TEF session: the back-end's start-up, the connection
// with its retries and the VPN restart, the library settings, the opening and closing of the
// session (confirm or undo, recovery from stale control files) and the question whether to
// run a failed operation again.
//
// Normal mode connects once at start-up and keeps the connection; with
// [PRN] ConectarCadaTransacao "S" each session opening connects and each closing disconnects.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "src/common/Restaura.h"

namespace kel {

// Start-up of the back-end (the start-up supervisor sets the green tray icon on true).
bool INICIALIZACOMUNICACAOSCOPE();
// Opens the server connection unless it is open; true when connected.
bool ABRECONEXAOSCOPE();
// The library settings; one error alert for each that fails.
void CONFIGURASCOPE();
// Opens a TEF session before an operation (the session of an open multi-payment sale
// serves); true when the operation may start.
bool ABRESESSAOTEF();
// Closes the session: nAcao 1 confirms, 0 undoes.
void FECHASESSAOTEF(int nAcao, bool lManterConexao = false);
// After an operation that did not end approved: asks the operator whether to run it again;
// true = run again (the failed run's session was undone, except that the earlier approved
// payments of an open multi-payment sale are never undone).
bool REINICIARTRANSACAO(std::optional<int32_t> nCodigo);
// The "Transação não aprovada!" dialog; true when the operator chose "Sim".
bool MENSAGEMTENTARNOVAMENTE(const std::string& cTexto);
// Deletes the library's control files ("*.sc_" in the folder where the library writes them);
// cErro stays untouched when every one was deleted. The texts name "C:\" as the shop knows them.
void EXCLUIARQUIVOSSC_(std::string& cErro);
// Loads the library and hands it to the bindings; false after the alert.
bool CARREGADLL();
bool SERVIDORSCOPECONECTADO();
// The code of the last failed ScopeOpen.
int PEGAULTIMOERROTEF();

namespace scope {

// Folder of the library's control files: [SCOPEAPI] ArqControlPath of scope.ini, else "C:\",
// through the path mapping (a relative folder counts from the current folder, as the
// library's does).
std::string pastaArquivosControle();
// Bounds of the loops on a library that stays busy or keeps its control files.
constexpr int TENTATIVAS_OCUPADO = 600;    // busy answers of a close, 50 ms apart
constexpr int PAUSA_OCUPADO_MS = 50;
constexpr int RODADAS_ARQUIVOS_CONTROLE = 5;  // deletions of the control files, 500 ms apart
constexpr int PAUSA_ARQUIVOS_CONTROLE_MS = 500;

// Tests: the module state back to the program's start (the library is not touched), and the
// pause between busy tries (empty: a real sleep).
void reiniciaConexao();
void setPausa(std::function<void(int ms)> f);
// The same for a scope: the pause installed before comes back when the guard ends.
Restaura trocaPausa(std::function<void(int ms)> f);

}  // namespace scope

}  // namespace kel
