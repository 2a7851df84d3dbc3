// What the Scope back-end takes from the program shell without linking it: the tray icon.
// The program fills the hook (src/app/Ligacoes.cpp); an empty hook does nothing.
// Thread: GUI thread only. Failure: none.
#pragma once
#include <functional>
#include <string>

namespace kel {

struct GanchosShellScope {
    // Shows the tray icon of an IconesTray key ("BancoOk" red, "ScopeOk" green).
    std::function<void(const std::string& cChave)> setaIconeTray;
};
GanchosShellScope& ganchosShellScope();

namespace scope {
// The tray icon through the hook.
void setaIconeTray(const std::string& cChave);
}  // namespace scope

}  // namespace kel
