// Colours of the dialogs' controls, as the screens name them (Qt side).
// Plain values: no thread or failure contract of their own.
#pragma once
#include <QColor>
#include <utility>

namespace kel::dialogos {

struct Cor {
    int r = 0, g = 0, b = 0;
    QColor qt() const { return QColor(r, g, b); }
    bool operator==(const Cor&) const = default;
};
inline constexpr Cor PRETO{0, 0, 0}, BRANCO{255, 255, 255}, VERMELHO{255, 0, 0}, AMARELO{255, 255, 0},
    AZUL{0, 0, 255}, AZUL_ESCURO{0, 0, 128}, VERDE{0, 128, 0};
using Cores = std::pair<Cor, Cor>;  // text, background
// A Windows colour value (red in the low byte, blue in the high one) as a colour.
constexpr Cor corWindows(long v) {
    return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)};
}

}  // namespace kel::dialogos
