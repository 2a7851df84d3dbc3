// A folder in which nothing can be created, deleted or renamed, for as long as the object
// lives: the file system's immutable flag (works for root on ext4 and the like), else, for
// a user other than root, mode 0555. ativa() is false when neither can be had; the test
// then skips.
#pragma once
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace kel::teste {

class PastaImutavel {
public:
    explicit PastaImutavel(const std::string& pasta) {
        fd_ = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int flags = 0;
        if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags_ = flags;
            flags |= FS_IMMUTABLE_FL;
            imutavel_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
        struct stat st;
        if (!imutavel_ && ::geteuid() != 0 && ::fstat(fd_, &st) == 0) {
            modo_ = st.st_mode & 07777;
            soLeitura_ = ::fchmod(fd_, 0555) == 0;
        }
    }
    ~PastaImutavel() { desfaz(); }
    PastaImutavel(const PastaImutavel&) = delete;
    PastaImutavel& operator=(const PastaImutavel&) = delete;

    bool ativa() const { return imutavel_ || soLeitura_; }
    // Back to normal before the object ends (to check what the folder holds, say).
    void desfaz() {
        if (fd_ < 0) return;
        if (imutavel_) ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        if (soLeitura_) ::fchmod(fd_, modo_);
        imutavel_ = soLeitura_ = false;
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int flags_ = 0;
    mode_t modo_ = 0755;
    bool imutavel_ = false;
    bool soLeitura_ = false;
};

}  // namespace kel::teste
