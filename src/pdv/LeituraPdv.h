// Reading a file that the POS (or whoever can write its folders) dropped: only a regular
// file is read; a link, FIFO, device or folder at the name is not, and is logged once and
// removed when it may be. Each version of a file is logged once however often it is read
// (its first 64 KiB, with its size when it is larger), and it is parsed whole. GUI thread
// only; the logged version is module state, forgotten when the request is consumed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/EntradaPasta.h"
#include "src/pdv/ComunicacaoPdv.h"

namespace kel::pdv {

// Bytes of a request that the log keeps.
inline constexpr std::size_t kRegistroMaximo = 64 * 1024;
// A file beyond this is not a request of any POS: it is not read at all (its size is logged
// once) so that a huge or sparse file cannot exhaust the memory.
inline constexpr std::uint64_t kLeituraMaxima = 128ull * 1024 * 1024;
// A file caught before its 000-000 line is written: how many more times the same version is
// looked at, and how long apart, before the POS is taken to have had its time.
inline constexpr int kReleiturasSemComando = 5;
inline constexpr int kIntervaloReleituraMs = 500;

enum class Situacao {
    Ausente,     // nothing at the name
    NaoLido,     // a link, FIFO, device, folder or a file too large: not read (already logged)
    Lido,        // a regular file, parsed (a file that could not be read parses empty)
};

struct RequisicaoLida {
    Situacao situacao = Situacao::Ausente;
    Requisicao requisicao;
    win::VersaoEntrada versao;
};

// Reads and parses the request file at `arquivo` by the protocol's rules, logging it as above.
RequisicaoLida leRequisicao(const std::string& arquivo, Valores v = Valores::AteOutroIgual);

// Deletes the request just read (it is consumed); false, with errno set, when it could not be.
bool apagaRequisicao(const std::string& arquivo);

// The patience with a file without 000-000: the same version is looked at again a bounded
// number of times; a changed file starts afresh.
class EsperaSemComando {
public:
    // Counts one look at `v`; true while it may still be looked at again.
    bool aindaEspera(const win::VersaoEntrada& v) {
        if (!(v == versao_)) {
            versao_ = v;
            vezes_ = 0;
        }
        return vezes_++ < kReleiturasSemComando;
    }
    void esquece() { *this = EsperaSemComando{}; }

private:
    win::VersaoEntrada versao_;
    int vezes_ = 0;
};

// Tests: forget the logged version.
void esqueceVersaoRegistrada();

}  // namespace kel::pdv
