// The GUI kit's top-level window: receives messages posted from any thread and hands them
// to HandleEvent on the GUI thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/Mensagens.h"

namespace kel::gui {

class TWindow {
public:
    // `cIcone`: icon resource name ("" for none); `cTitulo`: caption text (Windows-1252).
    explicit TWindow(const std::string& cIcone = "", const std::string& cTitulo = "");
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Every posted message arrives here; the base class does nothing and returns 0.
    virtual long HandleEvent(unsigned nMensagem, std::intptr_t nWParam, std::intptr_t nLParam);
    virtual const char* ClassName() const { return "TWindow"; }

    // Shows the window and runs the message loop until the window ends; `aoIniciar` runs
    // from a zero-time timer inside the loop. Returns the loop's exit code.
    int Activate(std::function<void()> aoIniciar = {});
    void Show();
    // Ends the window: it closes, later posts are dropped, and the loop of Activate ends.
    void End();
    bool Ended() const;

    // The handle through which other threads post messages to this window.
    win::HWND hWnd() const;
    // Closing by the window manager runs this (when set) instead of End().
    std::function<void()> aoFechar;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kel::gui
