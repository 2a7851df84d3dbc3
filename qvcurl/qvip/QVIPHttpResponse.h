// Value classes of the HTTP client: one header, one cookie in the cookie-file form that
// libcurl's cookie engine reads and writes, and the response of one completed transfer.
#pragma once

#include <concepts>
#include <string>
#include <vector>

namespace kel {

class QVIPHttpHeader {
public:
    QVIPHttpHeader() = default;
    QVIPHttpHeader(std::string nome, std::string valor) : cName_(std::move(nome)), cValue_(std::move(valor)) {}
    QVIPHttpHeader(std::string nome, const char* valor) : cName_(std::move(nome)), cValue_(valor ? valor : "") {}
    // A number becomes its plain decimal text.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    QVIPHttpHeader(std::string nome, T valor) : cName_(std::move(nome)), cValue_(std::to_string(valor)) {}
    QVIPHttpHeader(std::string nome, double valor);

    // "name: value", no line end.
    std::string toString() const { return cName_ + ": " + cValue_; }
    QVIPHttpHeader& setName(std::string nome) {
        cName_ = std::move(nome);
        return *this;
    }
    const std::string& getName() const { return cName_; }
    QVIPHttpHeader& setValue(std::string valor) {
        cValue_ = std::move(valor);
        return *this;
    }
    const std::string& getValue() const { return cValue_; }

private:
    std::string cName_;
    std::string cValue_;
};

class QVIPHttpCookie {
public:
    QVIPHttpCookie() = default;

    QVIPHttpCookie& setHostname(std::string v) {
        cHostname_ = std::move(v);
        return *this;
    }
    const std::string& getHostname() const { return cHostname_; }
    QVIPHttpCookie& setIncludeSubdomains(bool v) {
        lIncludeSubdomains_ = v;
        return *this;
    }
    bool getIncludeSubdomains() const { return lIncludeSubdomains_; }
    QVIPHttpCookie& setPath(std::string v) {
        cPath_ = std::move(v);
        return *this;
    }
    const std::string& getPath() const { return cPath_; }
    QVIPHttpCookie& setSecure(bool v) {
        lSecure_ = v;
        return *this;
    }
    bool getSecure() const { return lSecure_; }
    // Seconds since 1970-01-01 UTC; 0 = no expiry date.
    QVIPHttpCookie& setExpiresIn(long long v) {
        nExpiresIn_ = v;
        return *this;
    }
    long long getExpiresIn() const { return nExpiresIn_; }
    QVIPHttpCookie& setName(std::string v) {
        cName_ = std::move(v);
        return *this;
    }
    const std::string& getName() const { return cName_; }
    QVIPHttpCookie& setValue(std::string v) {
        cValue_ = std::move(v);
        return *this;
    }
    const std::string& getValue() const { return cValue_; }

    // The seven fields joined by TAB: domain, TRUE/FALSE, path, TRUE/FALSE, expiry, name, value.
    std::string toString() const;

private:
    std::string cHostname_;
    bool lIncludeSubdomains_ = false;
    std::string cPath_;
    bool lSecure_ = false;
    long long nExpiresIn_ = 0;
    std::string cName_;
    std::string cValue_;
};

class QVIPHttpResponse {
public:
    QVIPHttpResponse() = default;

    bool isContinue() const { return nCode_ == 100; }
    // Only 200 and 201: 202 and 204 have predicates of their own.
    bool isSuccess() const { return nCode_ == 200 || nCode_ == 201; }
    bool isAccepted() const { return nCode_ == 202; }
    bool isSuccessNoContent() const { return nCode_ == 204; }
    bool isAlreadyReported() const { return nCode_ == 208; }
    bool isBadRequest() const { return nCode_ == 400; }
    bool isNotFound() const { return nCode_ == 404; }
    bool isUnauthorized() const { return nCode_ == 401; }
    bool isConflict() const { return nCode_ == 409; }
    bool isUnprocessableEntity() const { return nCode_ == 422; }
    bool isInternalServerError() const { return nCode_ == 500; }
    bool isServiceTemporarilyUnavailable() const { return nCode_ == 503; }
    // A received Content-Type equal to `tipo` (blanks around it ignored, case significant).
    bool isContentType(const std::string& tipo) const { return verifyHeader("Content-Type", tipo); }
    // A received Content-Type whose value holds "application/json" in any case.
    bool isContentTypeAplicationJSON() const;

    QVIPHttpResponse& setData(std::string v) {
        cData_ = std::move(v);
        return *this;
    }
    const std::string& getData() const { return cData_; }
    QVIPHttpResponse& setCode(long v) {
        nCode_ = v;
        return *this;
    }
    long getCode() const { return nCode_; }
    QVIPHttpResponse& setCookies(std::vector<QVIPHttpCookie> v) {
        aCookies_ = std::move(v);
        return *this;
    }
    const std::vector<QVIPHttpCookie>& getCookies() const { return aCookies_; }
    QVIPHttpResponse& setHeaders(std::vector<QVIPHttpHeader> v) {
        aHeaders_ = std::move(v);
        return *this;
    }
    const std::vector<QVIPHttpHeader>& getHeaders() const { return aHeaders_; }

private:
    bool verifyHeader(const std::string& nome, const std::string& valor) const;

    std::string cData_;
    long nCode_ = 0;
    std::vector<QVIPHttpCookie> aCookies_;
    std::vector<QVIPHttpHeader> aHeaders_;
};

}  // namespace kel
