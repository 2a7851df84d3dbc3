// The records of configuration changes in the configuration log (today's "tef_conf" file,
// LOGCONFIGURACAO): the configuration dialog's list of changed settings and the report of
// the unattended import of gp_conf.ini. Secrets never reach the log in the clear: a secret's
// value is written as a fixed mask, and control characters of any value as \xHH, so that
// no value can forge lines of the log.
//
// Thread: GUI thread, like every writer of the store. Failures: a log file that cannot be
// written loses the record silently (LOGCONFIGURACAO); nothing is raised.
#pragma once
#include <string>
#include <vector>

namespace kel {

// What a secret's non-empty value is logged as.
inline constexpr const char* kMascaraSegredo = "********";

// The store's keys whose values are secrets: the web report's access code, the refund
// password and the Shipay keys.
bool chaveSecreta(const std::string& chave);
// A value as the log shows it: the mask for a non-empty secret, else the value with every
// control character (below 0x20, and 0x7F) written as \xHH.
std::string valorParaLog(const std::string& valor, bool segredo);

// The import's report: one line each, ended by CR LF; secret keys masked.
// "CONFIGURADO CAMPO: " + key + " = " + value.
void LOGALTERACAOAUTOMATICA(std::string& cRelatorio, const std::string& cChave, const std::string& cValor);
// "ERRO - FORMATO INVALIDO CAMPO: " + key + " = " + value.
void LOGFORMATOINVALIDOALTERACAOAUTOMATICA(std::string& cRelatorio, const std::string& cChave,
                                           const std::string& cValor);
// Appends "CONFIGURACOES AUTOMATICAS (INI)", CR LF, the report, CR LF, CR LF and 80 "=" (also
// for an empty report).
void GRAVALOGALTERACAOAUTOMATICA(const std::string& cRelatorio);

// The dialog's record. One changed setting: "* " + label + " --> de " + old + " para " +
// new, the values in their logged form (a text in double quotes, "SIM"/"NAO", a number);
// a secret's values are both written as the mask in double quotes.
std::string linhaAlteracaoConfiguracao(const std::string& cRotulo, const std::string& cDe, const std::string& cPara,
                                       bool lSegredo = false);
// Appends "CONFIGURACOES DO GP ALTERADAS", CR LF, each line and CR LF, then CR LF and 80 "=";
// nothing when there is no line.
void gravaAlteracoesConfiguracao(const std::vector<std::string>& aLinhas);

}  // namespace kel
