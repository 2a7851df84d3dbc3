// Daily log files: the transaction log, the configuration log, the trace files of the
// HTTP client, and the operating system's file-error table.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace kel {

// Program folder + prefix + "dd-mm-yyyy" + ".log".
std::string NOMEARQUIVOLOG(const std::string& prefixo);
// Appends one transaction-log record (date and time, title, body, 64 "=") when GERARLOG().
void GRAVALOG(const std::string& titulo, const std::string& corpo);
// Opens (or creates) today's file for the prefix and returns its descriptor, or -1 after an
// alert that explains the failure.
int HANDLEARQUIVOLOG(const std::string& prefixo);
// The 69 pairs {code, description padded to 67 characters}.
std::vector<std::pair<int, std::string>> RETORNAARRAYDEERROS();

// The GUI kit's line writer: appends "dd/mm/yyyy hh:mm:ss: " + text + TAB + CR LF to the
// file, creating it when missing. Failures lose the line silently.
void GRAVALINHALOG(const std::string& arquivo, const std::string& texto);
// One record of the configuration log (today's "tef_conf" file); callers end their text
// with its line of 80 "=".
void LOGCONFIGURACAO(const std::string& texto);

// The Windows file-error code for an errno value (codes of the table above); a value with
// no counterpart gives a code that the table does not hold.
int codigoErroArquivo(int errnoValor);
// The same, for a failure on `caminho`: ENOENT is 3 (path not found) when the file's folder
// is missing, else 2 (file not found).
int codigoErroArquivo(int errnoValor, const std::string& caminho);
// The trimmed description of a code, or "" when the code is not in the table.
std::string descricaoErroArquivo(int codigo);
// The alert text of a trace file that could not be opened, for a file-error code.
std::string mensagemFalhaArquivoLog(int codigo);

}  // namespace kel
