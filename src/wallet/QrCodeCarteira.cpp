/*
 * Stores a payment's QR picture on disk and hands that file to the PIN pad through hooks that may
 * be unset. The file has to be written before it is shown, and a pad left open by showing it is
 * closed by the last function.
 */
#include "src/wallet/QrCodeCarteira.h"

#include <cstdio>

#include "platform/win/EscritaAtomica.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/wallet/PinPadCarteira.h"

namespace kel::carteira {

bool gravaQrCode(const std::string& png, const std::string& arquivo) {
    static const std::string kAssinaturaPng("\x89PNG\r\n\x1A\n", 8);
    // An empty or cut-off picture fails the signature test, so it ends in the removal below.
    if (png.compare(0, kAssinaturaPng.size(), kAssinaturaPng) == 0 && win::gravaAtomico(arquivo, png)) return true;
    std::remove(arquivo.c_str());
    return false;
}

bool mostraNoPinPad(TelaCarteira& tela, const std::string& arquivo) {
    auto& pp = ganchosPinPadCarteira();
    int lado = 0;
    if (!pp.suportaQrCode || !pp.suportaQrCode(lado)) return false;
    tela.mostraSituacao("CARREGANDO QR CODE NO PINPAD...", corcarteira::Amarelo);
    tela.habilitaEncerrar(false);
    relogio::espera(0);  // the status shows before the PIN pad takes its time
    if (pp.redimensiona) pp.redimensiona(arquivo, lado);
    if (pp.exibeQrCode) pp.exibeQrCode("QRCode.png", paths::programa() + "/", kTipoMidiaQrCode);
    tela.habilitaEncerrar(true);
    return true;
}

void tiraDoPinPad() {
    auto& pp = ganchosPinPadCarteira();
    if (pp.removeQrCode) pp.removeQrCode();
    if (pp.fechaPinPad) pp.fechaPinPad();
}

}  // namespace kel::carteira
