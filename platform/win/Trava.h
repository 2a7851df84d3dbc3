// Exclusive lock files (aberto.tef, transacao.tef). A Windows exclusive open ("deny all
// sharing") becomes an advisory flock: other processes that test with flock see it held.
// Descriptors are close-on-exec, so a child process never keeps a lock after we end.
#pragma once
#include <string>

namespace kel::win {

// Opens `arquivo` read-only (created empty when missing) and takes the lock without
// waiting. The descriptor, or -1 when the file cannot be opened or another holder has it.
int abreExclusivo(const std::string& arquivo);
// Releases the lock and closes the descriptor; sets it to -1. Nothing when it is -1.
void fechaExclusivo(int& fd);

// The same as an owning object.
class Trava {
public:
    Trava() = default;
    explicit Trava(const std::string& arquivo) : fd_(abreExclusivo(arquivo)) {}
    ~Trava() { fechaExclusivo(fd_); }
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;
    Trava(Trava&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Trava& operator=(Trava&& o) noexcept {
        if (this != &o) {
            fechaExclusivo(fd_);
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
    bool tomada() const { return fd_ >= 0; }
    void solta() { fechaExclusivo(fd_); }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace kel::win
