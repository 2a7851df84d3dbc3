// Program start and end: the single-instance lock aberto.tef, the tray icons, the main
// window with its init step, the tray icon and its menu.
#pragma once
#include <functional>
#include <string>

#include "platform/win/Processos.h"
#include "src/common/Restaura.h"

namespace kel {

class MyWindow;

// The program entry: `--home DIR` (or `--home=DIR`) sets the program folder, else the
// executable's folder; the process makes it its current folder.
int MAIN(int argc, char** argv);

// The main window; nullptr before it exists and once the program is ending.
MyWindow* oWindow();

// True when another instance holds the lock and this one must end.
bool SISTEMAJAESTAEMEXECUCAO();
// Ends the other running copies of `exe` (this program's executable unless given) of this
// user that hold the lock file `cTrava` open (this program folder's aberto.tef unless
// given), one after the other, serving messages for a second after each. Copies that serve
// another program folder, and other programs that test the lock, are left alone.
void MATAPROCESSOSPRESOS(const std::string& exe = win::executavelProprio(), const std::string& cTrava = "");
// The init step of the main window (then ATIVATIMERS): the tray, the start-up files, the
// SQL driver, the sales tables, the start-up supervisor, the daily clean-up. Requests are
// served only once the tables are open.
void ATIVATRAY();
void MENUTRAY(int nLinha, int nColuna);
// Shows the icon of an IconesTray key ("PinPad", "TudoOff", "BancoOk", "ScopeOk");
// an unknown key changes nothing.
void SETAICONETRAY(const std::string& cChave);
// The key of the icon the tray shows now ("" without a tray).
std::string ICONETRAYATUAL();
void ENCERRAAPLICACAO();

// The steps that other subsystems build. Each has a default that stands until its
// subsystem plugs in (src/app/Ligacoes.cpp is the one place where they are filled).
struct GanchosApp {
    std::function<void()> ajustaTabelas;            // date format, epoch, deleted rows, DBF driver
    std::function<bool()> inicializaDriverQvdbc;    // default: true
    // The start-up supervisor. Default: marks the system up and starts the watcher on the
    // request folder; true.
    std::function<bool(bool lForcar)> validaConexaoCliente;
    std::function<bool()> clienteValidado;          // default: the mark above
    std::function<bool()> sistemaConectado;         // default: the mark above
    std::function<bool()> tentativasConexaoEsgotadas;  // default: false
    std::function<void()> reconectarSistema;
    std::function<bool(bool)> abreTabelas;          // default: true
    std::function<bool()> apagaRegistrosAntigos;    // default: true
    std::function<void()> atualizaCampoConnectyPay;
    std::function<void()> relatorioWeb;
    std::function<void()> reprocessaVendasPendentesConnectyPay;
    std::function<void()> configuraTef;
    std::function<void()> vendaAvulsa;  // the tray's stand-alone sale
};
GanchosApp& ganchosApp();
// Puts every hook back to its default (tests).
void restauraGanchosApp();

namespace app {
// Connects the request loop to the shell (gate, timers, end, re-check). MAIN calls it.
void ligaProtocolo();
// Builds the four tray icons and the main window, as MAIN does before its loop.
void criaJanela();
// Frees what MAIN built, after its loop (tests).
void libera();
// The immediate quit of the init step (tests replace it).
void setSaidaImediata(std::function<void(int)> f);
// The same for a scope: the quit installed before comes back when the guard ends.
Restaura trocaSaidaImediata(std::function<void(int)> f);
}  // namespace app

}  // namespace kel
