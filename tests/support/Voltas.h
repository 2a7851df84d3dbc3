// The injection points a fixture swaps in SetUp, put back in the reverse order when the
// fixture ends. A derived fixture's guards end before its base's, so a slot both swap
// comes back to the base's value, then to the one before the test.
#pragma once
#include <utility>
#include <vector>

#include "src/common/Restaura.h"

namespace kel::teste {

class Voltas {
public:
    Voltas() = default;
    Voltas(const Voltas&) = delete;
    Voltas& operator=(const Voltas&) = delete;
    ~Voltas() { desfaz(); }

    Voltas& operator+=(Restaura r) {
        v_.push_back(std::move(r));
        return *this;
    }
    void desfaz() {
        while (!v_.empty()) v_.pop_back();
    }

private:
    std::vector<Restaura> v_;
};

}  // namespace kel::teste
