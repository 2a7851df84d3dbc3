// Digests and Base64.
#pragma once
#include <string>

namespace kel {

std::string md5Hex(const std::string& bytes);     // 32 lower-case hex digits
std::string sha256Hex(const std::string& bytes);  // 64 lower-case hex digits
// MD5 of a whole file; "" when it cannot be opened.
std::string md5ArquivoHex(const std::string& arquivo);
std::string base64Codifica(const std::string& bytes);
// Skips characters outside the alphabet; stops at the first '='.
std::string base64Decodifica(const std::string& texto);

}  // namespace kel
