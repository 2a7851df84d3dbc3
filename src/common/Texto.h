// Conversions at the edges: program text is Windows-1252 bytes; Qt and the web APIs want UTF-8.
#pragma once
#include <string>

namespace kel {

// Windows-1252 bytes to UTF-8. The five unassigned bytes map to U+FFFD.
std::string cp1252ParaUtf8(const std::string& s);
// UTF-8 to Windows-1252; characters that have no Windows-1252 byte become '?'.
// Malformed sequences are taken byte by byte as Windows-1252.
std::string utf8ParaCp1252(const std::string& s);
// Unicode code point of one Windows-1252 byte (0xFFFD for the unassigned ones).
char32_t cp1252ParaUnicode(unsigned char b);
// A URL query value: every byte except letters, digits and "-._~" as "%XX" (upper-case hex).
// Give it UTF-8 (the web's text).
std::string codificaUrl(const std::string& bytes);
// The OEM code page (860, Portuguese) to Windows-1252, as the HTTP client's error texts need
// before an operator reads them: ASCII unchanged, letters to their Windows-1252 bytes, what
// Windows-1252 lacks (box drawing, Greek) to '?'.
std::string oemParaAnsi(const std::string& s);

}  // namespace kel
