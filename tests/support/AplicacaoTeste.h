// The one GUI application object of a test process (Qt allows a single one), made on first use.
#pragma once
#include "platform/gui/Aplicacao.h"

namespace kel::teste {

inline void garanteAplicacao() {
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static gui::Aplicacao* app = new gui::Aplicacao(argc, argv);
    (void)app;
}

}  // namespace kel::teste
