// QR pictures: the text decodes back from the file, the resize keeps it readable, a failure
// leaves no picture behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>

#include "src/scope/QrCode.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

bool temZbar() { return access("/usr/bin/zbarimg", X_OK) == 0; }

std::string decodifica(const std::string& png) {
    std::string cmd = "/usr/bin/zbarimg --raw -q -Sbinary '" + png + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 512> b;
    size_t n;
    while (p && (n = fread(b.data(), 1, b.size(), p.get())) > 0) out.append(b.data(), n);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(QrCode, FiguraDecodificaNoMesmoTextoTambemRedimensionada) {
    if (!temZbar()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    TempDir dir;
    const std::string png = dir / "QRCode.png";
    const std::string texto =
        "00020101021226850014br.gov.bcb.pix2563pix.simulador.invalid/qr/v2/SIMULADOR-PIX-100001"
        "5204000053039865802BR5909SIMULADOR6009SAO PAULO62070503***6304ABCD";
    ASSERT_EQ(QRCODE(texto, png), 0);
    int l = 0, a = 0;
    ASSERT_TRUE(qrcode::dimensoesPng(png, l, a));
    EXPECT_EQ(l, a);
    EXPECT_GE(l, 200);
    EXPECT_EQ(decodifica(png), texto);

    ASSERT_TRUE(qrcode::redimensionaPng(png, 235));
    ASSERT_TRUE(qrcode::dimensoesPng(png, l, a));
    EXPECT_EQ(l, 235);
    EXPECT_EQ(a, 235);
    EXPECT_EQ(decodifica(png), texto);
}

TEST(QrCode, FalhaNaoDeixaFiguraAntiga) {
    TempDir dir;
    const std::string png = dir / "QRCode.png";
    ASSERT_EQ(QRCODE("PAGAMENTO ANTERIOR", png), 0);
    ASSERT_TRUE(existe(png));
    EXPECT_NE(QRCODE(std::string(8000, 'A'), png), 0);  // beyond what a QR code holds
    EXPECT_FALSE(existe(png));
    EXPECT_NE(QRCODE("", png), 0);
    EXPECT_FALSE(existe(png));
    EXPECT_FALSE(qrcode::redimensionaPng(png, 100));
    escreve(png, "not a picture");
    EXPECT_FALSE(qrcode::redimensionaPng(png, 100));
}

}  // namespace
}  // namespace kel::teste
