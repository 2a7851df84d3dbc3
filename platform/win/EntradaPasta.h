// An entry of a folder that other users can write (the POS's request and response folders,
// often network shares): read only when it is a regular file, never through a link at its
// name, never waiting on a FIFO or a device; and removed as the entry itself, never what it
// points to. Any thread may call these; nothing here keeps state. Failures are reported in
// the result, never thrown.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace kel::win {

enum class TipoEntrada {
    Ausente,      // nothing at the name
    Regular,
    Link,         // a symbolic link, dangling or not
    Fifo,
    Dispositivo,  // character or block device
    Pasta,
    Soquete,
    Desconhecido,
};

// One version of an entry: another file at the name, or the same file changed (size, times
// or, for a file read whole, its bytes), compares different.
struct VersaoEntrada {
    TipoEntrada tipo = TipoEntrada::Ausente;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    std::uint64_t tamanho = 0;
    std::int64_t modificadoNs = 0;
    std::int64_t alteradoNs = 0;
    std::size_t resumo = 0;  // digest of the bytes read; 0 when nothing was read
    bool operator==(const VersaoEntrada&) const = default;
};

struct LeituraEntrada {
    VersaoEntrada versao;     // versao.tipo says what was found at the name
    int erro = 0;             // errno when a regular file could not be opened or read
    std::uint64_t tamanho = 0;  // the file's size in bytes, when it is a regular file
    std::string conteudo;     // its bytes: all of them, or the first `limite`
    bool lido() const { return versao.tipo == TipoEntrada::Regular && erro == 0; }
};

// What is at the name, without following a link there.
VersaoEntrada olhaEntrada(const std::string& caminho);

// Reads the file at `caminho` when it is a regular file: opened without following a link at
// its name, without blocking, close-on-exec, and checked after the open to be the regular
// file that was looked at. Any other kind of entry is not opened (or, when it changed in
// between, not read). Reads until the end of the file or `limite` bytes.
LeituraEntrada leEntrada(const std::string& caminho, std::size_t limite = std::numeric_limits<std::size_t>::max());

// Removes the entry at `caminho` when it is still the one `vista` describes (same file):
// unlink for a link, FIFO, socket, device or regular file, rmdir for a folder (only an empty
// one goes). Never touches what a link points to. 0, or the errno of the failure (ESTALE
// when another entry took the name meanwhile).
int removeEntrada(const std::string& caminho, const VersaoEntrada& vista);

}  // namespace kel::win
