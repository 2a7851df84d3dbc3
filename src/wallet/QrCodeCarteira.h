// A wallet payment's QR picture: the PNG written as the file the screen and the PIN pad
// show, and the picture put on a PIN pad that shows pictures.
// Thread: GUI thread only (the PIN pad is driven from it). Failure: told by the answers;
// nothing throws.
#pragma once
#include <string>

#include "src/dialogs/TelaCarteira.h"

namespace kel::carteira {

// The PIN pad's media kind for a QR picture.
constexpr int kTipoMidiaQrCode = 49;

// Writes `png` (the picture's bytes) as `arquivo`. False when they are not a PNG or the
// write fails; the file of an earlier payment is removed then, so that it is never shown
// for this one.
bool gravaQrCode(const std::string& png, const std::string& arquivo);

// Puts the picture `arquivo` ("QRCode.png" in the program folder) on the PIN pad when it
// shows pictures (ganchosPinPadCarteira()), the screen telling the operator meanwhile with
// its close button off. True when it went to the PIN pad, which is then left open.
bool mostraNoPinPad(TelaCarteira& tela, const std::string& arquivo);
// Takes the picture off the PIN pad and closes it (after mostraNoPinPad answered true).
void tiraDoPinPad();

}  // namespace kel::carteira
