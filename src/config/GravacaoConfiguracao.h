// The configuration dialog's save: the two checks of the Ok button, every setting written
// into the store in a fixed order, the configured back-end's ini file rewritten (scope.ini,
// or clisitef.ini for SiTef), the changed settings recorded in the configuration log, the
// shop identity recorded in the companion file and the start-up supervisor rerun.
//
// Values with a line break or a NUL are refused before anything is written: they would
// reach the back-end's ini file in plain text. Secrets (the web report's access code) are
// logged as the mask; the refund password has no change record at all.
//
// Thread: GUI thread. Failures: a refused save leaves the store and the files untouched
// and tells the dialog what to show; write failures of the store are not reported; the ini
// writers report their own problems. Nothing is raised.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "src/config/EstadoConfiguracao.h"

namespace kel {

// What the save asks of the dialog it runs in.
class TelaGravacao {
public:
    virtual ~TelaGravacao() = default;
    // After a refusal's stop box: the tab (0 "Conexão" .. 4 "Log") selected, the control
    // focused.
    virtual void mostra(int aba, const std::string& controle) = 0;
    virtual void fecha() = 0;
};

enum class Gravacao { Gravada, SemCliente, SemProdutoValeCard, QuebraDeLinha };

// The first text control whose value holds a line break or a NUL, or "".
std::string controleComQuebraDeLinha(const EstadoConfiguracao& estado);
// The checks of the Ok button, in their order; Gravada when the save may go on.
Gravacao verificaGravacao(const EstadoConfiguracao& estado, std::string* controle = nullptr);

// A value as the change log shows it: a text in double quotes and trimmed, "SIM"/"NAO",
// a number's decimal text.
std::string TRATAVALOR(const Valor& v);
// The change lines of the records whose control changed; a secret's values masked.
std::vector<std::string> linhasAlteracoes(const EstadoConfiguracao& estado);
void GRAVALOGSALTERACOES(const EstadoConfiguracao& estado);

// [PRN] Bandeiras: the marked brands' three-digit codes when bill payment is on, else "".
void GRAVABANDEIRAS(const EstadoConfiguracao& estado);
// [PRODLIST] <kind>: the marked products' two-digit codes when "CheckBoxUtiliza" + kind is
// on, else "".
void GRAVACONFIGURACOESPRODUTOS(const EstadoConfiguracao& estado, const std::string& cTipo);
// Every key of the dialog into the store, then the back-end's ini file.
void GRAVACONFIGURACOES(const EstadoConfiguracao& estado);

// The whole Ok button: checks, writes, log, close, companion file, paths reset, then
// `reexecutaSupervisor` (the start-up supervisor rerun even when connected).
Gravacao BOTAOGRAVAR(const EstadoConfiguracao& estado, TelaGravacao& tela,
                     const std::function<void()>& reexecutaSupervisor);

}  // namespace kel
