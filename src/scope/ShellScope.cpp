#include "src/scope/ShellScope.h"

namespace kel {

GanchosShellScope& ganchosShellScope() {
    static GanchosShellScope g;
    return g;
}

void scope::setaIconeTray(const std::string& cChave) {
    if (const auto& f = ganchosShellScope().setaIconeTray) f(cChave);
}

}  // namespace kel
