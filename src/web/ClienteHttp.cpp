/*
 * Prepares an HTTP client for JSON and opens its trace, whose descriptor the caller must close.
 */
#include "src/web/ClienteHttp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kel::web {

namespace {

constexpr mode_t kModoTrace = 0640;

}  // namespace

int abreTrace(const std::string& arquivo) {
    int fd;
    do {
        fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kModoTrace);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // With a standard stream closed, open can return 0, 1 or 2; the copy takes the lowest free
    // number from 3 up.
    if (fd < 3) {
        const int alto = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        if (alto < 0) return -1;
        fd = alto;
    }
    ::lseek(fd, 0, SEEK_END);
    return fd;
}

void preparaJson(QVIPHttp& http, int fdTrace) {
    http.addHeader({"Content-Type", "application/json"});
    if (fdTrace > 0) http.setHandleFileDebug(fdTrace);
}

}  // namespace kel::web
