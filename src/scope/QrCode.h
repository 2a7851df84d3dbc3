// QR-code pictures: the QR code of a text written as a PNG file, and the resize that puts a
// picture on a PIN pad's display (shared with the wallet back-ends).
#pragma once
#include <cstdint>
#include <string>

namespace kel {

// Writes the QR code of `texto` (its bytes as they are) into the PNG file `arquivo`, about
// 200 pixels wide with a quiet zone; 0 when written. The file is removed first, so a failure
// never leaves an earlier payment's code to be shown.
int32_t QRCODE(const std::string& texto, const std::string& arquivo);

namespace qrcode {

// Rescales a PNG picture to lado x lado pixels in place (nearest neighbour, so QR modules stay
// sharp); false when it cannot be read or written.
bool redimensionaPng(const std::string& arquivo, int lado);
// Width and height of a PNG picture; false when it is not one.
bool dimensoesPng(const std::string& arquivo, int& largura, int& altura);

}  // namespace qrcode
}  // namespace kel
