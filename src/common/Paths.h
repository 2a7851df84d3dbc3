// The program folder and the current folder, and the mapping of Windows-form paths.
#pragma once
#include <string>

namespace kel::paths {

// Folder of the program (configuraTEF.ini, logs, lock files, error.log); no trailing slash.
// Set once at start from --home or the executable's folder; tests point it elsewhere.
const std::string& programa();
void setPrograma(const std::string& dir);
// The current working folder (tables, tef_conf.ini, gp_conf.ini and some traces).
std::string atual();

// Joins with exactly one '/' between the parts.
std::string junta(const std::string& a, const std::string& b);

// A stored Windows-form path ("C:\Kelvoran\REQ", "..\Redecard") as a Linux path:
// a drive letter maps to the folder of install setting "RaizDrive<letter>" (default: the
// program folder's "drive_<letter>" sub-folder), backslashes become slashes; an absolute
// Linux path passes unchanged; a relative one stays relative.
std::string mapeia(const std::string& caminho);

// The entry of `dir` whose name equals `nome` without regard to letter case; the exact
// name when it exists; otherwise dir/nome (so callers may create it).
std::string achaSemCaixa(const std::string& dir, const std::string& nome);

}  // namespace kel::paths
