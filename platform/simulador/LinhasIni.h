// The INI lines of the simulated card libraries' scenario files, and the small readers of
// their values, so that every simulator's scenario reads alike.
// Thread: any; nothing is kept. Failure: told by the answers (bad lines listed, nullopt).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace simulador {

// Without blanks, tabs and carriage returns at both ends.
std::string apara(const std::string& s);

// The same letters in any case.
bool igual(const std::string& a, const char* b);

// "sim", "s", "1" / "nao", "não", "n", "0" in any case; nothing for anything else.
std::optional<bool> logico(const std::string& v);

// A ';' after a blank, outside quotes, starts a comment: the value before it.
std::string semComentario(const std::string& v);

// Windows-1252 text from a file that may be UTF-8 (Latin-1 range and the Windows-1252 extras).
std::string paraCp1252(const std::string& s);

// "\n" in a value stands for a line feed, "\r" for a carriage return, "\\" for a backslash.
std::string escapes(const std::string& v);

// Words separated by blanks; "..." groups blanks into one word (the quotes are dropped);
// `ok` is false when a quote is left open.
std::vector<std::string> palavras(const std::string& s, bool& ok);

// Lines of an INI file: section, key, value (trimmed, one pair of quotes removed).
struct LinhaIni {
    std::string secao, chave, valor;
    int linha = 0;
};
// The section lines (empty key) and the key lines; `ruins` gets the numbers of the lines
// that are neither.
std::vector<LinhaIni> leIni(const std::string& texto, std::vector<int>* ruins = nullptr);

// The lines of a scenario file (UTF-8 or Windows-1252) in Windows-1252: 0 when every line
// is good, else the first bad line's number, with `erro` saying why.
int linhasDoCenario(const std::string& texto, std::vector<LinhaIni>& linhas, std::string& erro);

}  // namespace simulador
