// A libcurl that cannot be loaded: objects report it and refuse every request.
#include <gtest/gtest.h>

#include "qvcurl/qvip/QVIPHttp.h"
#include "src/common/Instalacao.h"

namespace kel {
namespace {

TEST(SemBiblioteca, ReportedAndRetriedByTheNextObject) {
    instalacao::define("BibliotecaCurl", "libcurl-que-nao-existe.so.4");
    {
        QVIPHttp http("http://127.0.0.1:1");
        EXPECT_FALSE(QVCURL_LIBJACARREGADA());
        EXPECT_TRUE(http.hasError());
        EXPECT_EQ(http.getErrorCode(), -2);
        EXPECT_EQ(http.getErrorMessage(),
                  "Erro de abertura da LIB. Verifique a existencia do arquivo (libcurl-que-nao-existe.so.4)");
        http.setProxy("127.0.0.1", 3128).setHandleFileDebug(2).addHeader({"X", "1"});
        EXPECT_FALSE(http.get("/"));
        EXPECT_FALSE(http.post("/", "{}"));
        EXPECT_EQ(http.getErrorCode(), -2);
        EXPECT_EQ(http.encodeString("a b"), "");
    }
    instalacao::limpa();
    QVIPHttp http("http://127.0.0.1:1");
    EXPECT_TRUE(QVCURL_LIBJACARREGADA());
    EXPECT_FALSE(http.hasError());
}

}  // namespace
}  // namespace kel
