// Icons drawn by the program, the tray icon with its clicks, and pop-up menus.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel::gui {

class TWindow;

// An icon resource: "PINPAD", "PINPAD_VERMELHO", "PINPAD_AMARELO", "PINPAD_VERDE".
class TIcon {
public:
    explicit TIcon(std::string cRecurso);
    ~TIcon();
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;
    const std::string& recurso() const { return recurso_; }
    void End();

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::string recurso_;
    std::unique_ptr<Impl> impl_;
};

class TTrayIcon {
public:
    TTrayIcon(TWindow& oJanela, const TIcon& oIcone, const std::string& cTip);
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;
    void SetIcon(const TIcon& oIcone);
    const std::string& icone() const { return icone_; }  // resource shown now
    const std::string& tip() const { return tip_; }
    void End();
    bool Ended() const;

    // Right click at screen position (x, y); double click.
    std::function<void(int x, int y)> aoClicarDireito;
    std::function<void()> aoClicarDuasVezes;

    struct Impl;

private:
    std::string icone_, tip_;
    std::unique_ptr<Impl> impl_;
};

class TMenu {
public:
    TMenu();
    ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;
    void AddItem(const std::string& cTexto, std::function<void()> acao);
    void AddSeparator();
    // Opens the pop-up at (x, y) and waits for the choice; the chosen entry's action runs
    // after the menu has closed. False when it was left without a choice.
    bool Activate(int x, int y);
    // The entries in order, "" for a separator.
    std::vector<std::string> itens() const;

private:
    struct Item {
        std::string texto;
        std::function<void()> acao;
    };
    std::vector<Item> itens_;
};

}  // namespace kel::gui
