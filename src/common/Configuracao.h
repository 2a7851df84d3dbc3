// The configuration store configuraTEF.ini: one shared ini object in the program folder,
// values enciphered with a keyed byte cipher and stored as upper-case hexadecimal text,
// and the companion file tef_conf.ini in the current folder with the store's checksum.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Ini.h"

namespace kel {

// The store object (program folder + "configuraTEF.ini", write-back off); every write
// leaves the file 0600, whatever mode it had.
win::TIni& GETINIOBJECT();
// Stored form of a plain text (hexadecimal of the enciphered bytes); "" gives "".
std::string CRIPTOGRAFA(const std::string& plano);
// Plain text of a stored value, with every double quote removed; "" gives "".
std::string DESCRIPTOGRAFA(const std::string& armazenado);

// Records the shop identity of the first configuration in tef_conf.ini and refreshes the
// store's checksum there.
void CRIATEFCONFINISENAOEXISTIR(const std::string& cnpj, const std::string& pdv, std::string porta,
                                bool usaPinPad, bool portaAutomatica);
// Writes the MD5 of the store into [configuraTEF.ini] MD5 of the companion file.
void ATUALIZAMD5DOCONFIGURATEF_INI(const win::TIni* tefConf = nullptr);
// A fresh companion-file object on ./tef_conf.ini (write-back on).
win::TIni TEFCONFINI();
// The SiTef PIN-pad port rule: "NENHUM" without a PIN pad, "AUTO_USB" when the port is
// found automatically, otherwise the port unchanged.
void SETPORTAPINPADSITEF(std::string& porta, bool usaPinPad, bool portaAutomatica);

namespace config {

// The cipher key: installation setting "ChaveCifra"; false when it is empty (the program
// refuses to start, since an empty key cannot encipher).
bool chaveValida();
// Tests: forget the store object so that it is rebuilt on the program folder of now.
void reinicia();

// Enciphered settings. `ler` deciphers the stored value; a missing key gives the plain
// default (or "" when none is given); a present empty key gives "".
std::string ler(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao = std::nullopt);
void grava(const std::string& secao, const std::string& chave, const std::string& plano);
// Plain settings ([TABELAS] and the Ambiente keys).
std::string lerPlano(const std::string& secao, const std::string& chave, const std::string& padrao = "");
void gravaPlano(const std::string& secao, const std::string& chave, const std::string& valor);

// Typed reads, each with the reader's own default.
// True exactly when the deciphered text is "S".
bool flagS(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao = std::nullopt);
// True unless the deciphered text is exactly "N".
bool flagNaoN(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao = std::nullopt);
// The deciphered text, trimmed.
std::string texto(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao = std::nullopt);
// The value of the leading number of the text ("        90" and "90" give 90; "" gives 0).
double numero(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao = std::nullopt);

// Plain forms that the writers store.
std::string formaTexto(const std::string& texto, int largura = -1);  // quoted, padded/cut to width when >= 0
std::string formaFlag(bool on);                                      // "S" or "N"
std::string formaNumero(double v, int largura = 10, int decimais = 0);  // right-aligned
std::string formaNumeroCurto(double v);                              // shortest decimal text

}  // namespace config
}  // namespace kel

namespace kel::cifra {
// The value cipher itself, on raw bytes (exposed for tests and tools).
std::vector<std::size_t> ordem(const std::string& chave, std::size_t n);
std::string cifra(const std::string& plano, const std::string& chave);
std::string decifra(const std::string& dados, const std::string& chave);
}  // namespace kel::cifra
