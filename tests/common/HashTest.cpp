#include <gtest/gtest.h>

#include "src/common/Hash.h"
#include "support/TempDir.h"

using namespace kel;

TEST(Hash, KnownDigests) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    kel::teste::TempDir d;
    kel::teste::escreve(d / "f", "abc");
    EXPECT_EQ(md5ArquivoHex(d / "f"), md5Hex("abc"));
    EXPECT_EQ(md5ArquivoHex(d / "missing"), "");
}

TEST(Hash, Base64Vectors) {
    const char* casos[][2] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (auto& c : casos) {
        EXPECT_EQ(base64Codifica(c[0]), c[1]);
        EXPECT_EQ(base64Decodifica(c[1]), c[0]);
    }
    std::string todos;
    for (int i = 0; i < 256; ++i) todos += static_cast<char>(i);
    EXPECT_EQ(base64Decodifica(base64Codifica(todos)), todos);
    EXPECT_EQ(base64Decodifica("Zm9v\r\nYmFy"), "foobar");
}
