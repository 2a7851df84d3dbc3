// Replacing a whole file at once. The content goes to a temporary file in the target's
// folder, is flushed to disk, and is renamed over the target; then the folder is flushed.
// A reader, or the next start after a crash or power loss, finds either the old file
// whole or the new one whole, never a mix or a half-written target (a leftover temporary
// file may remain after a crash; the next write of the same name removes it).
// Any thread may call it; two writers of the same target with the same temporary name at
// the same time are the caller's to avoid.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kel::win {

struct OpcoesEscrita {
    // Name of the temporary file, in the target's folder; empty: "<target>.tmp<pid>".
    // Whatever is at that name beforehand (a stale file, a link, a FIFO) is removed, never
    // opened or followed; the new one is created exclusively.
    std::string temporario;
    // Permission bits of a new file, less the umask.
    unsigned modo = 0666;
    // True: the file ends with exactly the permission bits the target has when it exists,
    // else exactly `modo`, whatever the umask.
    bool mantemModo = false;
    // Called with the temporary file's path once its content is on disk and closed, just
    // before the rename (the answer files' log copy reads it back here). An exception
    // from it removes the temporary file, leaves the target alone and propagates.
    std::function<void(const std::string& temporario)> antesDeRenomear;
};

enum class EtapaEscrita {
    Nenhuma,     // no failure
    Cria,        // the temporary file could not be created (read-only folder, no folder, ...)
    Grava,       // writing, flushing or closing it failed (disk full, I/O error)
    Renomeia,    // it could not take the target's name
};

struct ResultadoEscrita {
    EtapaEscrita falha = EtapaEscrita::Nenhuma;
    int erro = 0;             // errno of the failed step
    std::string temporario;   // path of the temporary file
    // False when the folder could not be flushed after the rename: the new file is in place
    // and readers see it, but the rename may not survive a power loss. Not a failure.
    bool pastaSincronizada = false;
    explicit operator bool() const { return falha == EtapaEscrita::Nenhuma; }
};

// Writes `conteudo` as the whole of `arquivo`. On any failure the target is untouched and
// the temporary file is gone; the result says which step failed and its errno.
ResultadoEscrita gravaAtomico(const std::string& arquivo, std::string_view conteudo, const OpcoesEscrita& opcoes = {});

}  // namespace kel::win
