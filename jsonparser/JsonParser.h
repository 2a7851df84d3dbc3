// Compact JSON: the encoder of our own and the decoder over cJSON.
#pragma once

#include <string>

#include "src/common/Valor.h"

namespace kel {

// What QV_JSON_DECODE returns for text that is not JSON.
inline constexpr char QV_JSON_ERRO_DECODE[] = "[ERROR!] The argument passed is not a valid JSON string";
// What QV_JSON_ENCODE writes in place of a value it cannot encode (a JSON string).
inline constexpr char QV_JSON_ERRO_ENCODE[] = "\"[ERROR!] A Value Type in the JSON structure could not be encoded\"";

// Compact JSON text (no blanks) of the value, in UTF-8 as the decoder reads it and the peers
// expect: texts and keys are program text (Windows-1252) with apostrophes dropped and
// c-cedillas that came in as UTF-8 bytes turned into "c"/"C", then converted to UTF-8.
std::string QV_JSON_ENCODE(const Valor& xValue);

// The value of a JSON text (map, list, text, number, logical or none), or the text
// QV_JSON_ERRO_DECODE when it does not parse. A number with a fractional part carries 16
// decimals. Texts come back as Windows-1252; bytes that are not UTF-8 are kept as they are.
Valor QV_JSON_DECODE(const std::string& cText);

}  // namespace kel
