#include "platform/win/Processos.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdlib>

namespace kel::win {

namespace {
std::string leLink(const std::string& caminho) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink(caminho.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// A descriptor of the process on the file (device and inode), looked up in /proc/<pid>/fd.
bool temDescritor(pid_t pid, dev_t dev, ino_t ino) {
    const std::string pasta = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(pasta.c_str());
    if (!d) return false;
    bool achou = false;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        struct stat st;
        // stat follows the descriptor's link to the open file itself
        if (::stat((pasta + "/" + e->d_name).c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) {
            achou = true;
            break;
        }
    }
    ::closedir(d);
    return achou;
}

bool mesmoExecutavel(const std::string& visto, const std::string& exe) {
    if (exe.empty() || visto.empty()) return false;
    // a copy replaced by an updater shows its old path with this suffix
    return visto == exe || visto == exe + " (deleted)";
}
}  // namespace

std::string executavelDe(pid_t pid) { return leLink("/proc/" + std::to_string(pid) + "/exe"); }
std::string executavelProprio() { return leLink("/proc/self/exe"); }

std::vector<pid_t> processosDoExecutavel(const std::string& exe, uid_t uid, pid_t exceto) {
    std::vector<pid_t> r;
    DIR* d = ::opendir("/proc");
    if (!d) return r;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (!*n || !std::all_of(n, n + std::char_traits<char>::length(n),
                                [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        pid_t pid = static_cast<pid_t>(std::strtol(n, nullptr, 10));
        if (pid == exceto) continue;
        struct stat st;
        if (::stat(("/proc/" + std::string(n)).c_str(), &st) != 0 || st.st_uid != uid) continue;
        if (mesmoExecutavel(executavelDe(pid), exe)) r.push_back(pid);
    }
    ::closedir(d);
    std::sort(r.begin(), r.end());
    return r;
}

std::vector<pid_t> processosComArquivo(const std::string& arquivo, const std::string& exe, uid_t uid, pid_t exceto) {
    std::vector<pid_t> r;
    struct stat alvo;
    if (::stat(arquivo.c_str(), &alvo) != 0) return r;
    for (pid_t pid : processosDoExecutavel(exe, uid, exceto))
        if (temDescritor(pid, alvo.st_dev, alvo.st_ino)) r.push_back(pid);
    return r;
}

bool seguraArquivo(pid_t pid, const std::string& arquivo) {
    struct stat alvo;
    return ::stat(arquivo.c_str(), &alvo) == 0 && temDescritor(pid, alvo.st_dev, alvo.st_ino);
}

Processo::Processo(pid_t pid, const std::string& exe) {
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return;
    // checked after the descriptor exists: the pid cannot be recycled under us any more
    if (!mesmoExecutavel(executavelDe(pid), exe)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

Processo::~Processo() {
    if (fd_ >= 0) ::close(fd_);
}

bool Processo::sinal(int sig) {
    return fd_ >= 0 && ::syscall(SYS_pidfd_send_signal, fd_, sig, nullptr, 0) == 0;
}

bool Processo::vivo() const {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

}  // namespace kel::win
