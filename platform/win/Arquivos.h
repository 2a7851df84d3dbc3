// Deleting and renaming files where a failure must be noticed: the table swap of the daily
// clean-up checks every step and puts things back when one fails. Tests install a variant
// that fails a chosen step. Every operation reports its failure in errno and the result;
// none of them throws. Any thread, though the clean-up runs on the GUI thread only.
#pragma once
#include <memory>
#include <string>

namespace kel::win {

class OperacoesArquivos {
public:
    virtual ~OperacoesArquivos() = default;
    // Removes the name; true once it is gone (also when it never existed).
    virtual bool apaga(const std::string& arquivo) = 0;
    // Gives the file a second name; never replaces: false when `novoNome` exists (EEXIST).
    virtual bool vincula(const std::string& arquivo, const std::string& novoNome) = 0;
    // Moves the file to `destino` in one step, replacing what had that name: at every
    // moment `destino` names either the old file or the new one.
    virtual bool substitui(const std::string& arquivo, const std::string& destino) = 0;
    // Makes the names of the folder's entries durable.
    virtual bool sincronizaPasta(const std::string& pasta) = 0;
};

// The real operations (unlink, link, rename, fsync of the folder).
std::shared_ptr<OperacoesArquivos> operacoesReais();
OperacoesArquivos& operacoesArquivos();
// nullptr puts the real ones back.
void instalaOperacoesArquivos(std::shared_ptr<OperacoesArquivos> o);

}  // namespace kel::win
