#include "qvcurl/qvip/QVIPHttpResponse.h"

#include <charconv>

#include "src/common/Util.h"

namespace kel {

namespace {

bool mesmoNomeSemCaixa(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

QVIPHttpHeader::QVIPHttpHeader(std::string nome, double valor) : cName_(std::move(nome)) {
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, valor);
    cValue_.assign(b, r.ptr);
}

std::string QVIPHttpCookie::toString() const {
    return cHostname_ + "\t" + BOOLEANTOSTRING(lIncludeSubdomains_) + "\t" + cPath_ + "\t" + BOOLEANTOSTRING(lSecure_) +
           "\t" + std::to_string(nExpiresIn_) + "\t" + cName_ + "\t" + cValue_;
}

bool QVIPHttpResponse::isContentTypeAplicationJSON() const {
    for (const auto& h : aHeaders_)
        if (mesmoNomeSemCaixa(Trim(h.getName()), "CONTENT-TYPE") &&
            Upper(Trim(h.getValue())).find("APPLICATION/JSON") != std::string::npos)
            return true;
    return false;
}

bool QVIPHttpResponse::verifyHeader(const std::string& nome, const std::string& valor) const {
    const std::string n = Trim(nome), v = Trim(valor);
    for (const auto& h : aHeaders_)
        if (mesmoNomeSemCaixa(Trim(h.getName()), n) && Trim(h.getValue()) == v) return true;
    return false;
}

}  // namespace kel
