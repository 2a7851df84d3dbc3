// Header, cookie and response value classes.
#include <gtest/gtest.h>

#include "qvcurl/qvip/QVIPHttpResponse.h"

namespace kel {
namespace {

QVIPHttpResponse comTipo(const std::string& valor) {
    QVIPHttpResponse r;
    r.setHeaders({QVIPHttpHeader("Server", "x"), QVIPHttpHeader("content-type", valor)});
    return r;
}

TEST(Resposta, EachStatusHasItsPredicate) {
    using P = bool (QVIPHttpResponse::*)() const;
    const std::pair<P, long> predicados[] = {
        {&QVIPHttpResponse::isContinue, 100},
        {&QVIPHttpResponse::isAccepted, 202},
        {&QVIPHttpResponse::isSuccessNoContent, 204},
        {&QVIPHttpResponse::isAlreadyReported, 208},
        {&QVIPHttpResponse::isBadRequest, 400},
        {&QVIPHttpResponse::isUnauthorized, 401},
        {&QVIPHttpResponse::isNotFound, 404},
        {&QVIPHttpResponse::isConflict, 409},
        {&QVIPHttpResponse::isUnprocessableEntity, 422},
        {&QVIPHttpResponse::isInternalServerError, 500},
        {&QVIPHttpResponse::isServiceTemporarilyUnavailable, 503},
    };
    for (long codigo : {0L, 100L, 200L, 201L, 202L, 204L, 208L, 302L, 400L, 401L, 404L, 409L, 422L, 500L, 503L}) {
        QVIPHttpResponse r;
        r.setCode(codigo);
        EXPECT_EQ(r.isSuccess(), codigo == 200 || codigo == 201) << codigo;
        for (const auto& [p, c] : predicados) EXPECT_EQ((r.*p)(), codigo == c) << codigo << " vs " << c;
    }
}

TEST(Resposta, FreshResponseIsEmpty) {
    QVIPHttpResponse r;
    EXPECT_EQ(r.getCode(), 0);
    EXPECT_EQ(r.getData(), "");
    EXPECT_TRUE(r.getCookies().empty());
    EXPECT_TRUE(r.getHeaders().empty());
    EXPECT_FALSE(r.isSuccess());
    EXPECT_FALSE(r.isContentTypeAplicationJSON());
    EXPECT_FALSE(r.isContentType("application/json"));
}

TEST(Resposta, ContentType) {
    // Received values keep the blank after the colon.
    EXPECT_TRUE(comTipo(" application/json").isContentType("application/json"));
    EXPECT_TRUE(comTipo(" application/json").isContentType(" application/json "));
    EXPECT_FALSE(comTipo(" Application/JSON").isContentType("application/json"));  // value case matters
    EXPECT_FALSE(comTipo(" application/json; charset=utf-8").isContentType("application/json"));
    EXPECT_TRUE(comTipo(" application/json; charset=utf-8").isContentTypeAplicationJSON());
    EXPECT_TRUE(comTipo(" Application/JSON").isContentTypeAplicationJSON());
    EXPECT_FALSE(comTipo(" text/html").isContentTypeAplicationJSON());
    QVIPHttpResponse r;
    r.setHeaders({QVIPHttpHeader("X-Content-Type", "application/json")});
    EXPECT_FALSE(r.isContentTypeAplicationJSON());
}

TEST(Cabecalho, RendersNameColonBlankValue) {
    EXPECT_EQ(QVIPHttpHeader("Content-Type", "application/json").toString(), "Content-Type: application/json");
    EXPECT_EQ(QVIPHttpHeader("X-Pdv", 42).toString(), "X-Pdv: 42");
    EXPECT_EQ(QVIPHttpHeader("X-Valor", 12.5).toString(), "X-Valor: 12.5");
    EXPECT_EQ(QVIPHttpHeader("X-Vazio", "").toString(), "X-Vazio: ");
}

TEST(Cookie, RendersTheCookieFileLine) {
    QVIPHttpCookie c;
    EXPECT_EQ(c.toString(), "\tFALSE\t\tFALSE\t0\t\t");
    c.setHostname(".exemplo.com.br").setIncludeSubdomains(true).setPath("/api").setSecure(true).setName("sid").setValue(
        "a b");
    EXPECT_EQ(c.toString(), ".exemplo.com.br\tTRUE\t/api\tTRUE\t0\tsid\ta b");
    c.setIncludeSubdomains(false).setExpiresIn(1707042600);
    EXPECT_EQ(c.toString(), ".exemplo.com.br\tFALSE\t/api\tTRUE\t1707042600\tsid\ta b");
}

}  // namespace
}  // namespace kel
