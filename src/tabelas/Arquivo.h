// Positional reads, writes and syncs of the engine's files (tables and index bags). Every
// write and sync goes through here so that a test can make any one of them fail.
// Thread contract: the hook is process-wide; install it only while no table is in use on
// another thread (the engine runs on the GUI thread).
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "src/tabelas/Resultado.h"

namespace kel::dbf::arquivo {

// Tables and index bags hold card BINs, NSUs and authorisation codes: not for every user.
inline constexpr mode_t kModo = 0640;

// All n bytes at `off`; false with errno set (EIO for a write that made no progress).
bool escreve(int fd, const void* p, std::size_t n, off_t off);
// All n bytes from `off`; false with errno set (EIO when the file ends first).
bool le(int fd, void* p, std::size_t n, off_t off);
// The file's data on the disk (fdatasync); false with errno set.
bool sincroniza(int fd);
// Cuts the file at `tamanho`; false with errno set.
bool trunca(int fd, off_t tamanho);

// Replaces a whole file at once (a new table, a rebuilt index bag) through the shared atomic
// write; a new file gets kModo. The failure names the step that failed and the system's
// reason. Not seen by the write hook: a replacement is never part of a commit.
Resultado substitui(const std::string& caminho, const std::string& dados);

enum class Operacao { Escrita, Sincronia, Truncamento };
// Tests: called before every write (with its size in bytes), sync and cut (size 0); when it
// returns false the call fails with EIO and nothing reaches the file. An empty function
// removes the hook.
void interceptaEscritas(std::function<bool(Operacao, std::size_t)> antes);

}  // namespace kel::dbf::arquivo
