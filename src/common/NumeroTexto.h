// Numbers as text where they cross a boundary: files, libraries, URLs, JSON, SQL and the POS
// protocol. The decimal point is always '.', there are no thousands marks, whatever the
// process locale: the Qt application sets the locale from the environment, and a Brazilian
// shop runs with a decimal comma, which printf, strtod and std::to_string(double) follow.
// What the operator reads keeps the program's display formats (Transform) instead.
//
// Every function here is free of state and of the locale, so any thread may call it; none
// throws.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kel::numero {

// The shortest text that reads back as the same double ("0.25", "-3", "1e+20"); "inf",
// "-inf" and "nan" for the values that have no number form.
std::string curto(double v);

// Exactly `decimais` decimals (negative counts as 0), rounded as "%.*f" rounds in the C
// locale ("12.50", "-0.3", "1235"); right-aligned with blanks in `largura` when the text is
// shorter, as "%*.*f" does (a longer text is not cut).
std::string fixo(double v, int decimais, int largura = 0);

// The whole text as a number in the C form: an optional sign, digits with one optional '.',
// an optional exponent ("12.5", "-.5", "+7", "1.5E+03"). Nothing for any other text, blanks
// included, for "inf" and "nan", and for a value beyond the range of a double.
std::optional<double> le(std::string_view texto);

// The number at the start of a text, as strtod reads it in the C locale: leading blanks, a
// sign, then the longest prefix that forms a number ("  12.5kg" gives 12.5, "1e" gives 1).
// 0 when there is none. `usados` (when given) receives how many bytes were read, 0 for none.
double lePrefixo(std::string_view texto, std::size_t* usados = nullptr);

}  // namespace kel::numero
