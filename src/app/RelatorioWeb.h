// The web sales report of the tray menu: its address (the shop's report with its access
// code, or the SiTef web portal for SiTef shops) and the browser window that shows it.
// The access code is a credential: it goes into the address percent-encoded and is never
// written to a log. GUI thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace kel {

// Installation settings (instalacao.ini) and their defaults.
inline constexpr const char* kAjusteHostRelatorioWeb = "RelatorioWebHost";
inline constexpr const char* kPadraoHostRelatorioWeb = "relatorio.kelvoran.com.br";
inline constexpr const char* kAjusteHostPortalSitef = "PortalSitefHost";
inline constexpr const char* kPadraoHostPortalSitef = "portal-sitef.kelvoran.com.br";
inline constexpr const char* kAjusteCodigoRelatorioWeb = "CodigoRelatorioWeb";
inline constexpr const char* kPadraoCodigoRelatorioWeb = "";

// The installation's default access code, for a shop that stored none.
std::string CODIGORELATORIOWEBPADRAO();
// "https://<report host>/index.php/admin/a/login?code=<code>", the code being
// [PRN] CodigoRelatorioWeb trimmed (the installation's default when that is empty), as
// UTF-8 percent-encoded; for SiTef shops "https://<portal host>/sitefweb".
std::string ENDERECORELATORIOWEB();
// Opens the window "Relatório WEB" on that address; returns at once (the window is modeless).
void RELATORIOWEB();
// Runs one browser method, ignoring any error it raises (going back on the first page).
void TRATAWEBACTIVEXDO(const std::function<void()>& metodo);

// What shows an address in a browser window; tests install one that records.
class NavegadorWeb {
public:
    virtual ~NavegadorWeb() = default;
    // Opens a window titled `cTitulo` (Windows-1252) on the address and returns at once.
    virtual void abre(const std::string& cEndereco, const std::string& cTitulo) = 0;
};
// The shipped one: the program's own browser window when it was built with Qt's web
// engine, else the desktop's browser.
std::shared_ptr<NavegadorWeb> navegadorPadrao();
NavegadorWeb& navegadorWeb();
// nullptr puts back the shipped one.
void instalaNavegadorWeb(std::shared_ptr<NavegadorWeb> n);

}  // namespace kel
