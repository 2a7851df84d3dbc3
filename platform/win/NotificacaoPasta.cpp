#include "platform/win/NotificacaoPasta.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kel::win {

namespace {
constexpr std::uint32_t kMascara =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kNomes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kFim = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
}  // namespace

NotificacaoPasta::NotificacaoPasta() {
    ino_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    parada_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

NotificacaoPasta::~NotificacaoPasta() {
    if (ino_ >= 0) ::close(ino_);
    if (parada_ >= 0) ::close(parada_);
}

bool NotificacaoPasta::abre(const std::string& pasta) {
    pasta_ = pasta;
    return rearma();
}

bool NotificacaoPasta::rearma() {
    if (ino_ < 0 || pasta_.empty()) return false;
    if (wd_ >= 0) return true;
    wd_ = inotify_add_watch(ino_, pasta_.c_str(), kMascara);
    return wd_ >= 0;
}

NotificacaoPasta::Evento NotificacaoPasta::espera() {
    for (;;) {
        if (wd_ < 0) return Evento::Perdida;
        pollfd fds[2] = {{parada_, POLLIN, 0}, {ino_, POLLIN, 0}};
        int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return Evento::Perdida;
        }
        if (fds[0].revents) return Evento::Parada;
        if (!(fds[1].revents & POLLIN)) {
            if (fds[1].revents) return Evento::Perdida;
            continue;
        }
        bool mudou = false, perdida = false;
        alignas(inotify_event) char buf[16384];
        for (;;) {
            ssize_t n = ::read(ino_, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN) perdida = true;
                break;
            }
            if (n == 0) break;
            for (ssize_t i = 0; i < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + i);
                if (ev->mask & IN_Q_OVERFLOW) mudou = true;
                if (ev->wd == wd_) {
                    if ((ev->mask & kNomes) && !(ev->mask & IN_ISDIR)) mudou = true;
                    if (ev->mask & kFim) perdida = true;
                }
                i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        if (perdida) {
            if (wd_ >= 0) inotify_rm_watch(ino_, wd_);  // a moved folder would still report
            wd_ = -1;
            return Evento::Perdida;
        }
        if (mudou) return Evento::Mudanca;
        // only folder entries changed: not a file-name change
    }
}

bool NotificacaoPasta::pausa(int ms) {
    pollfd fd{parada_, POLLIN, 0};
    for (;;) {
        int r = ::poll(&fd, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        return r == 0;
    }
}

void NotificacaoPasta::para() {
    if (parada_ < 0) return;
    std::uint64_t um = 1;
    ssize_t r = ::write(parada_, &um, sizeof um);
    (void)r;
}

}  // namespace kel::win
