// Text, number, date, document, list and file helpers shared by every subsystem.
// Text is Windows-1252 bytes unless a function says otherwise.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "src/common/Valor.h"

namespace kel {

// Text and numbers
std::string APENASNUMEROS(const std::string& texto);
// Digits read as an amount whose last two digits are the cents ("1234" -> 12.34).
double RETORNAVALORNUMERICO(const std::string& texto);
// Number -> its decimal text; date -> "dd/mm/yyyy"; text -> without NULs, trimmed; else none.
std::optional<std::string> CONVERTEPARASTRING(const Valor& v);
std::optional<bool> STRINGTOBOOLEAN(const std::string& texto);
std::string BOOLEANTOSTRING(bool v);
std::string STRINGJSONESCAPE(const std::string& texto, bool tiraAcentos = true);
std::string RETIRAACENTOUTF8(const std::string& texto, const std::string& manter = ",.'", bool maiusculas = true);
std::string T_ACENTOS(const std::string& texto, bool maiusculas = true, const std::string& manter = "");

// Documents
std::string FORMATACNPJECPF(const std::string& texto, const std::string& separador = "-");
bool CPF_CNPJ_VALIDO(const std::string& texto, bool vazioPermitido = true, bool mensagem = true);

// Dates
std::string DDMMAAAA(const Data& d, const std::string& separador = "/");
std::string DDMMAA(const Data& d, const std::string& separador = "");
// The optional callback stands for refreshing the entry control.
bool DATAVALIDA(const Data& d, void (*atualiza)() = nullptr);
bool DATAMAIORVALIDA(const Data& inicio, const std::optional<Data>& fim = std::nullopt, void (*atualiza)() = nullptr);
Data hoje();
// A day of the calendar (years 1 to 9999).
bool dataExiste(const Data& d);
// The date `dias` days later (earlier when negative); a date that does not exist stays as it is.
Data somaDias(const Data& d, int dias);

// Lists and maps
bool INARRAY(const Valor& v, const Lista& lista);
// The map's value for the key when the key is present (whatever its value), else `padrao`.
Valor PEGACAMPOSEEXISTE(const Mapa& mapa, const std::string& chave, const Valor& padrao);
Lista ARRAYTRANSPOSE(const Lista& lista, bool quadrada = false);

// Files
// A copy of `origem` at `destino` (an existing `destino` kept as .old). The copy is made
// readable by its owner and group only, like the sales tables it backs up.
bool RCOPY(const std::string& origem, const std::string& destino);
std::string MULT_PATH(const std::string& caminho);

// The value of the leading number of a text: blanks, a sign, digits and one decimal point
// ("        90" and "90" give 90, " 12.50" 12.5, "12ab" 12, "X" and "" 0).
double Val(const std::string& s);

// Text utilities used everywhere. Trimming removes blanks, TAB, CR, LF, VT and FF.
std::string Trim(const std::string& s);
std::string LTrim(const std::string& s);
std::string RTrim(const std::string& s);
std::string Upper(const std::string& s);  // ASCII letters only
// Every Windows-1252 letter in capitals, accented ones included ("São" -> "SÃO"): for texts
// the operator reads or a receipt prints.
std::string MaiusculasCp1252(const std::string& s);
// Padding to n characters; a longer text is cut to its first n characters.
std::string PadR(const std::string& s, std::size_t n, char c = ' ');
std::string PadL(const std::string& s, std::size_t n, char c = ' ');
std::string PadC(const std::string& s, std::size_t n, char c = ' ');  // centred, odd blank on the right
// Zero-padded to the width ("-05" for -5 in 3); asterisks when it does not fit.
std::string StrZero(long long n, int largura);
// The picture formatter: "[@functions ]mask".
// Numbers: '9' and '#' are digit positions, the first '.' the decimal point, ',' a thousands
// mark shown only between digits, anything else literal; the value is rounded, right-aligned
// with its sign before the first digit, and a value that does not fit gives asterisks over
// the whole width. "@E" swaps the marks (comma decimal, point thousands).
// Texts: "9 # A N X L Y !" take the next character ('!' upper-cased), missing ones blank;
// other mask characters are literals that take the place of a character, or are inserted
// with "@R"; "@!" upper-cases. Function letters may be lower case ("@e", "@r").
// A number with functions only ("@E") gives its text with two decimals. "@Z" shows a zero
// as blanks.
std::string Transform(double valor, const std::string& picture);
std::string Transform(const std::string& texto, const std::string& picture);
// Money in whole cents, rounded (12.34 -> 1234).
long long centavos(double reais);

}  // namespace kel
