// Folder change notification: file-name changes (a file created, deleted or renamed in or
// out) directly in one folder. Contents changes, sub-folders and entries that are folders
// themselves are not reported. One waiting thread; para() may be called from any thread.
#pragma once
#include <string>

namespace kel::win {

class NotificacaoPasta {
public:
    enum class Evento {
        Mudanca,  // one or more file names changed
        Perdida,  // the folder went away (deleted, moved, unmounted) or cannot be read
        Parada,   // para() was called
    };

    NotificacaoPasta();
    ~NotificacaoPasta();
    NotificacaoPasta(const NotificacaoPasta&) = delete;
    NotificacaoPasta& operator=(const NotificacaoPasta&) = delete;

    // Starts watching `pasta`; false when it does not exist or cannot be watched (rearma()
    // tries again).
    bool abre(const std::string& pasta);
    bool vigiando() const { return wd_ >= 0; }
    // False when the system gave no notification at all: no folder can ever be watched.
    bool utilizavel() const { return ino_ >= 0 && parada_ >= 0; }
    // Waits without time-out. Changes that happen while nobody waits are kept and end the
    // next wait at once. Returns Perdida at once when the folder is not being watched.
    Evento espera();
    // Sleeps `ms` milliseconds; false when para() was called (before or during the pause).
    bool pausa(int ms);
    // Watches the folder again after it was lost; true when it is watched now.
    bool rearma();
    // Wakes the waiting thread; every later wait or pause returns at once.
    void para();

private:
    std::string pasta_;
    int ino_ = -1;
    int wd_ = -1;
    int parada_ = -1;  // eventfd
};

}  // namespace kel::win
