// Injection points that restore themselves. A hook table, an injected function or an
// installed object is swapped for a scope; when the guard ends (or at desfaz()) what was
// there before comes back. Guards are for the thread that owns the slot (the GUI thread,
// or a test's own); a slot that another thread reads needs its own atomic helper.
#pragma once
#include <functional>
#include <utility>

namespace kel {

// A scoped undo: the action runs once, when the guard ends or at desfaz(), whichever comes
// first. Moving hands the action over; assigning runs the guard's own action first.
class [[nodiscard]] Restaura {
public:
    Restaura() = default;
    explicit Restaura(std::function<void()> desfaz) : desfaz_(std::move(desfaz)) {}
    Restaura(Restaura&& o) noexcept : desfaz_(std::exchange(o.desfaz_, nullptr)) {}
    Restaura& operator=(Restaura&& o) noexcept {
        if (this != &o) {
            desfaz();
            desfaz_ = std::exchange(o.desfaz_, nullptr);
        }
        return *this;
    }
    Restaura(const Restaura&) = delete;
    Restaura& operator=(const Restaura&) = delete;
    ~Restaura() { desfaz(); }

    void desfaz() {
        if (auto f = std::exchange(desfaz_, nullptr)) f();
    }

private:
    std::function<void()> desfaz_;
};

// Puts `novo` into `slot` now, and what was there back when the guard ends.
template <class T>
Restaura troca(T& slot, T novo) {
    T antes = std::exchange(slot, std::move(novo));
    return Restaura([&slot, antes = std::move(antes)]() mutable { slot = std::move(antes); });
}

// Leaves `slot` as it is; what it holds now comes back when the guard ends.
template <class T>
Restaura guarda(T& slot) {
    return Restaura([&slot, antes = slot]() mutable { slot = std::move(antes); });
}

}  // namespace kel
