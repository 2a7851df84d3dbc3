// Installation settings: values that the configuration store does not hold (the store's
// cipher key, screen passwords, web hosts, ...). They live in "instalacao.ini" in the
// program folder, section [Instalacao], in plain text; the file should be readable by the
// program's user only. Each reader names its default, like the store's readers.
#pragma once
#include <string>

namespace kel::instalacao {

// The setting's value, or `def` when the file or the key is missing.
std::string valor(const std::string& chave, const std::string& def);
// Tests and tools: a value that wins over the file until cleared.
void define(const std::string& chave, const std::string& v);
void limpa();

}  // namespace kel::instalacao
