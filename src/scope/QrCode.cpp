#include "src/scope/QrCode.h"

#include <png.h>
#include <qrencode.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/win/EscritaAtomica.h"

namespace kel {

namespace {

constexpr int kMargem = 4;      // quiet zone, in modules
constexpr int kLadoAlvo = 200;  // the picture is shown 200 x 200 on screen

// Encoded in memory, then replaces the file at once, so a reader never sees half a picture.
bool gravaPng(const std::string& arquivo, png_image& img, const void* pixels) {
    png_alloc_size_t tamanho = 0;
    if (!png_image_write_to_memory(&img, nullptr, &tamanho, 0, pixels, 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    std::string dados(tamanho, '\0');
    if (!png_image_write_to_memory(&img, dados.data(), &tamanho, 0, pixels, 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    dados.resize(tamanho);
    win::OpcoesEscrita op;
    op.temporario = arquivo.substr(arquivo.rfind('/') + 1) + ".tmp";
    return static_cast<bool>(win::gravaAtomico(arquivo, dados, op));
}

}  // namespace

int32_t QRCODE(const std::string& texto, const std::string& arquivo) {
    std::remove(arquivo.c_str());
    if (texto.empty() || texto.find('\0') != std::string::npos) return 1;
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(QRcode_encodeString8bit(texto.c_str(), 0, QR_ECLEVEL_M),
                                                  QRcode_free);
    if (!qr) return 2;
    const int modulos = qr->width + 2 * kMargem;
    const int escala = (kLadoAlvo + modulos - 1) / modulos;
    const int lado = modulos * escala;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(lado) * lado, 0xFF);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x) {
            if (!(qr->data[y * qr->width + x] & 1)) continue;
            for (int dy = 0; dy < escala; ++dy) {
                unsigned char* linha = &pixels[static_cast<std::size_t>((y + kMargem) * escala + dy) * lado];
                std::memset(linha + (x + kMargem) * escala, 0, escala);
            }
        }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(lado);
    img.height = static_cast<png_uint_32>(lado);
    img.format = PNG_FORMAT_GRAY;
    return gravaPng(arquivo, img, pixels.data()) ? 0 : 3;
}

namespace qrcode {

bool redimensionaPng(const std::string& arquivo, int lado) {
    if (lado <= 0 || lado > 4096) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, arquivo.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> origem(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, origem.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    const std::size_t l0 = img.width, a0 = img.height;
    std::vector<unsigned char> destino(static_cast<std::size_t>(lado) * lado * 4);
    for (std::size_t y = 0; y < static_cast<std::size_t>(lado); ++y)
        for (std::size_t x = 0; x < static_cast<std::size_t>(lado); ++x) {
            std::size_t sx = x * l0 / lado, sy = y * a0 / lado;
            std::memcpy(&destino[(y * lado + x) * 4], &origem[(sy * l0 + sx) * 4], 4);
        }
    png_image out;
    std::memset(&out, 0, sizeof out);
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(lado);
    out.height = static_cast<png_uint_32>(lado);
    out.format = PNG_FORMAT_RGBA;
    return gravaPng(arquivo, out, destino.data());
}

bool dimensoesPng(const std::string& arquivo, int& largura, int& altura) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, arquivo.c_str())) return false;
    largura = static_cast<int>(img.width);
    altura = static_cast<int>(img.height);
    png_image_free(&img);
    return true;
}

}  // namespace qrcode
}  // namespace kel
