#include "src/app/MyWindow.h"

#include "src/common/Alertas.h"
#include "src/common/PilhaChamadas.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/MonitoraDiretorio.h"

namespace kel {

namespace {
bool& caixaFalhaAberta() {
    static bool b = false;
    return b;
}
}  // namespace

MyWindow::MyWindow() : gui::TWindow("PINPAD", "") {}

long MyWindow::HandleEvent(unsigned nMensagem, std::intptr_t nWParam, std::intptr_t nLParam) {
    KEL_CHAMADA();
    if (nMensagem == WM_MONITORAPASTA) {
        // a folder that keeps failing must not pile one box on another
        if (nWParam == MONITORAPASTA_FALHOU && !caixaFalhaAberta()) {
            caixaFalhaAberta() = true;
            struct Fecha {
                ~Fecha() { caixaFalhaAberta() = false; }
            } fecha;
            MSGINFO("Problema ao monitorar pasta! Reinicie o Gerenciador!");
        }
        VERIFICASESOLICITOUTRANSACAO(0);
    }
    return gui::TWindow::HandleEvent(nMensagem, nWParam, nLParam);
}

}  // namespace kel
