// A library that lacks entry points: nothing is called through a missing address.
#include <gtest/gtest.h>

#include "fakes/ServidorHttp.h"
#include "qvcurl/qvip/QVIPHttp.h"
#include "src/common/Instalacao.h"

namespace kel {
namespace {

TEST(BibliotecaIncompleta, EveryOperationFailsWithoutCallingThroughNull) {
    instalacao::define("BibliotecaCurl", KEL_CURL_INCOMPLETA);
    fakes::ServidorHttp srv;
    QVIPHttp http(srv.url());
    EXPECT_TRUE(QVCURL_LIBJACARREGADA());
    EXPECT_NE(http.getPonteiro(), 0u);  // only curl_easy_init exists
    http.addHeader({"X", "1"}).addCookie(QVIPHttpCookie().setName("a"));
    EXPECT_FALSE(http.get("/"));
    EXPECT_TRUE(http.hasError());
    EXPECT_EQ(srv.total(), 0u);
    EXPECT_EQ(http.encodeString("a b"), "");
    EXPECT_EQ(http.getTimeStamp("2024 Feb 4 10:30:00"), -1);
    http.end();
    instalacao::limpa();
}

}  // namespace
}  // namespace kel
