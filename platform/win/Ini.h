// Private-profile INI files as a Windows program sees them: section and key names match
// without regard to ASCII letter case, blanks around names and values are dropped, one
// pair of surrounding quotes is removed from a value, the first match wins, a present
// empty key is "" and a missing key has no value. Writes edit the file in place, keep
// every other line, and replace the file at once (`EscritaAtomica.h`); a new file is private
// (0600), an existing one keeps its mode unless the file holds secrets (`ModoArquivo`).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kel::win::ini {

// What a write leaves as the file's permission bits.
enum class ModoArquivo {
    Mantem,   // an existing file keeps its own; a new one gets 0600
    Privado,  // 0600 whatever the file had (files that hold keys and passwords)
};

std::optional<std::string> ler(const std::string& arquivo, const std::string& secao, const std::string& chave);
// Creates the file, the section and the key as needed; false when the file cannot be written.
bool grava(const std::string& arquivo, const std::string& secao, const std::string& chave, const std::string& valor,
           ModoArquivo modo = ModoArquivo::Mantem);
bool apagaChave(const std::string& arquivo, const std::string& secao, const std::string& chave,
                ModoArquivo modo = ModoArquivo::Mantem);
std::vector<std::string> secoes(const std::string& arquivo);
std::vector<std::string> chaves(const std::string& arquivo, const std::string& secao);

// Reads a whole file as bytes; false when it cannot be opened.
bool leArquivo(const std::string& arquivo, std::string& conteudo);

}  // namespace kel::win::ini

namespace kel::win {

// The GUI kit's ini object: a path and the write-back switch. With write-back on, a Get
// whose result equals the default it was given writes that default into the file.
class TIni {
public:
    explicit TIni(std::string arquivo, bool gravaPadrao = false, ini::ModoArquivo modo = ini::ModoArquivo::Mantem)
        : arquivo_(std::move(arquivo)), gravaPadrao_(gravaPadrao), modo_(modo) {}
    // Missing key: the default (or "" when none is given).
    std::string Get(const std::string& secao, const std::string& chave) const;
    std::string Get(const std::string& secao, const std::string& chave, const std::string& padrao) const;
    void Set(const std::string& secao, const std::string& chave, const std::string& valor) const;
    const std::string& arquivo() const { return arquivo_; }

private:
    std::string arquivo_;
    bool gravaPadrao_;
    ini::ModoArquivo modo_;
};

}  // namespace kel::win
