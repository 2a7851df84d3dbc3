// The main window: turns each request-folder message into one call of the request handler.
#pragma once
#include "platform/gui/Janela.h"

namespace kel {

class MyWindow : public gui::TWindow {
public:
    MyWindow();
    long HandleEvent(unsigned nMensagem, std::intptr_t nWParam, std::intptr_t nLParam) override;
    const char* ClassName() const override { return "TWindow"; }
};

}  // namespace kel
