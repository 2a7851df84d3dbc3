// What the wallet back-ends take from the Scope back-end's PIN-pad functions to put a
// payment's QR picture on a PIN pad that shows pictures, and take it off again. The program
// fills the hooks (src/app/Ligacoes.cpp); without them no PIN pad shows pictures and the QR
// code stays on the screen only.
// Thread: GUI thread only. Failure: the hooks report none; a picture that does not reach the
// PIN pad leaves the screen's code in use.
#pragma once
#include <functional>
#include <string>

namespace kel {

struct GanchosPinPadCarteira {
    // True when the PIN pad can show a QR picture, with the picture's side in pixels; the
    // PIN pad is then left open.
    std::function<bool(int& nLado)> suportaQrCode;
    // Rescales the PNG file in place to side x side pixels.
    std::function<bool(const std::string& cArquivo, int nLado)> redimensiona;
    // Loads the picture file (its name, the folder ending in "/", the media kind) and shows it.
    std::function<void(const std::string& cArquivo, const std::string& cPasta, int nTipo)> exibeQrCode;
    // Takes the picture off the PIN pad, then closes the PIN pad.
    std::function<void()> removeQrCode;
    std::function<void()> fechaPinPad;
};
GanchosPinPadCarteira& ganchosPinPadCarteira();

}  // namespace kel
