// Processes through /proc: the other running copies of one executable, the ones that hold a
// given file open, and their ending. Thread: any. Failure: a process that cannot be read
// (gone, another user's) is left out; nothing throws.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace kel::win {

// The executable file of a process ("" when it cannot be read: gone, or another user's).
std::string executavelDe(pid_t pid);
std::string executavelProprio();

// The processes of the user `uid` that run the executable `exe` (also when that file was
// replaced or deleted since they started), in ascending order, without `exceto`.
std::vector<pid_t> processosDoExecutavel(const std::string& exe, uid_t uid, pid_t exceto);

// The same processes, of those only the ones that hold `arquivo` open (the file itself,
// whatever path they opened it by), in ascending order. None when `arquivo` does not exist.
std::vector<pid_t> processosComArquivo(const std::string& arquivo, const std::string& exe, uid_t uid, pid_t exceto);
// True when the process has a descriptor open on `arquivo`.
bool seguraArquivo(pid_t pid, const std::string& arquivo);

// One process held through a pid descriptor, so that a recycled pid is never signalled.
class Processo {
public:
    // Takes hold of `pid` only while it still runs `exe`.
    Processo(pid_t pid, const std::string& exe);
    ~Processo();
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;
    bool valido() const { return fd_ >= 0; }
    // Sends the signal; false when the process is gone or not held.
    bool sinal(int sig);
    // True while the process has not ended.
    bool vivo() const;

private:
    int fd_ = -1;
};

}  // namespace kel::win
