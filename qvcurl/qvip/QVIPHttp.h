// QVIPHttp: HTTP and HTTPS requests on one libcurl handle. A base URL, time-outs, request
// headers, cookies, URL parameters, attachments, authentication, proxy and client
// certificates, and the verbs GET, POST, PUT, PATCH and DELETE (`delete_`). Each verb performs
// one transfer and, when it completes (any HTTP status), leaves a QVIPHttpResponse behind.
//
//   QVIPHttp http(base);
//   http.setHandleFileDebug(fd);                       // optional trace (HttpDebugLog)
//   http.addHeader({"Content-Type", "application/json"});
//   if (!http.post("/order", corpo)) erro = http.getErrorMessage();
//   else if (http.getResponse().isSuccess()) ... http.getResponse().getData() ...
//   http.end();                                        // before the caller closes fd
//
// Headers, URL parameters and recipients are per request; cookies, attachments and every
// option set stay for later requests. A request without headers goes on sending the
// previous request's header list.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvcurl/qvip/QVIP.h"
#include "qvcurl/qvip/QVIPHttpResponse.h"

namespace kel {

// Objects that callers bring; the request only sends them the messages named.
class QVIPRecipient {
public:
    virtual ~QVIPRecipient() = default;
    virtual std::string toString() const = 0;  // one recipient address
};

class QVIPUrlParameter {
public:
    using FuncaoCodifica = std::function<std::string(const std::string&)>;
    virtual ~QVIPUrlParameter() = default;
    virtual FuncaoCodifica GETENCODEFUNCTION() const = 0;
    virtual void SETENCODEFUNCTION(FuncaoCodifica f) = 0;
    virtual std::string toString() const = 0;  // name=value, encoded with the callback
};

class QVIPAttachment {
public:
    virtual ~QVIPAttachment() = default;
    virtual std::optional<std::string> name() const = 0;
    virtual std::optional<std::string> data() const = 0;
    virtual std::optional<long long> lenght() const = 0;
    virtual std::optional<std::string> filename() const = 0;
    virtual std::optional<std::string> type() const = 0;
};

class QVIPHttp : public QVIP {
public:
    // Base URL, followed by ":" and the port when one is given. Picks up the development
    // proxy file "proxy-desenvolvimento.json" of the current folder.
    explicit QVIPHttp(const std::string& url, std::optional<long> porta = std::nullopt);
    ~QVIPHttp() override;

    QVIPHttp& end() override;

    QVIPHttp& setUrl(std::string url) {
        cUrl_ = std::move(url);
        return *this;
    }
    const std::string& getUrl() const { return cUrl_; }
    // Connection-phase limit in seconds (default 30).
    QVIPHttp& setTimeout(long s) {
        nTimeout_ = s;
        return *this;
    }
    long getTimeout() const { return nTimeout_; }
    // Whole-transfer limit in seconds; 0 keeps the limit in force (by default the
    // installation setting "HttpTempoLimite", 60 s), so that no peer can hold a request for ever.
    QVIPHttp& setTimeoutConnection(long s) {
        nTimeoutConnection_ = s;
        return *this;
    }
    long getTimeoutConnection() const { return nTimeoutConnection_; }
    QVIPHttp& setResponse(QVIPHttpResponse r) {
        oResponse_ = std::move(r);
        return *this;
    }
    // Response of the last completed transfer; an empty one (status 0) before the first.
    const QVIPHttpResponse& getResponse() const { return oResponse_; }
    // File descriptor of the caller's trace file; greater than 0 switches the trace on.
    QVIPHttp& setHandleFileDebug(int fd) {
        nHandleFileDebug_ = fd;
        return *this;
    }
    int getHandleFileDebug() const { return nHandleFileDebug_; }

    QVIPHttp& addHeader(QVIPHttpHeader h);
    QVIPHttp& clearHeaders();
    QVIPHttp& addCookie(QVIPHttpCookie c);
    QVIPHttp& addRecipient(std::shared_ptr<QVIPRecipient> r);
    QVIPHttp& addUrlParameter(std::shared_ptr<QVIPUrlParameter> p);
    QVIPHttp& clearUrlParameters();
    QVIPHttp& addAttachment(std::shared_ptr<QVIPAttachment> a);
    QVIPHttp& clearAttachments();

    QVIPHttp& setAnyAuth();
    QVIPHttp& setBasicAuth();
    QVIPHttp& setAuthCredentials(const std::string& usuario, const std::string& senha);
    QVIPHttp& setProxy(const std::string& host, long porta);
    QVIPHttp& setProxyCredentials(const std::string& usuario, const std::string& senha);
    QVIPHttp& setCertificateType(const std::string& tipo);
    QVIPHttp& setCertificateFile(const std::string& arquivo);
    QVIPHttp& setCertificateKeyFile(const std::string& arquivo);

    // True when the transfer completed (any HTTP status); false when the object is unusable,
    // when a header's name or value holds CR, LF or NUL (QVIP_ERRO_CABECALHO: nothing is
    // sent, and the request's headers and parameters are dropped) or when the transfer failed
    // (getErrorMessage tells why; the previous response stays).
    bool send();
    bool get(const std::string& caminho = "", const std::string& corpo = "");
    bool post(const std::string& caminho, const std::string& corpo);
    bool put(const std::string& caminho, const std::string& corpo);
    bool patch(const std::string& caminho, const std::string& corpo);
    bool delete_(const std::string& caminho = "", const std::string& corpo = "");

    QVIPHttp& setUtilizaFORMADD(bool v) {
        lUtilizaFORMADD_ = v;
        return *this;
    }
    bool getUtilizaFORMADD() const { return lUtilizaFORMADD_; }

private:
    void addConnectionHeaders();
    void addConnectionCookies();
    void addConnectionRecipients();
    std::string buildUrlParameters() const;
    std::vector<QVIPHttpCookie> getConnectionCookies();
    std::vector<QVIPHttpHeader> getConnectionHeaders() const;
    bool sendCommand(const std::string& caminho);
    void writeDebugLog(const std::string& texto);
    void carregaProxyDesenvolvimento();

    bool semCorpo(const char* verbo, const std::string& caminho, const std::string& corpo);
    bool comCorpo(const char* verbo, const std::string& caminho, const std::string& corpo);
    bool comAnexos(const char* verbo, const std::string& caminho);
    void soltaForm();

    std::string cUrl_;
    long nTimeout_ = 30;
    long nTimeoutConnection_ = 0;
    QVIPHttpResponse oResponse_;
    int nHandleFileDebug_ = 0;
    std::vector<QVIPHttpHeader> aHeaders_;
    std::vector<QVIPHttpCookie> aCookies_;
    std::vector<std::shared_ptr<QVIPRecipient>> aRecipients_;
    std::vector<std::shared_ptr<QVIPUrlParameter>> aUrlparameters_;
    std::vector<std::shared_ptr<QVIPAttachment>> aAttachments_;
    bool lUtilizaFORMADD_ = false;

    bool traceLigado_ = false;
    // libcurl keeps a pointer to the request body and to the form data: they live here
    // until the next request replaces them.
    std::string corpo_;
    std::deque<std::string> dadosForm_;  // a deque keeps each string in place
    HandleCurl formPrimeiro_ = 0;
};

namespace detail {
// The trace text with every credential replaced: values of Authorization,
// Proxy-Authorization, Cookie and Set-Cookie (header lines and libcurl's "[name: value]"
// notes), the user of "... auth using Basic with user '...'" and cookie values of
// "Added cookie"/"Replaced cookie".
std::string mascaraTrace(const std::string& texto);
// Placeholder of a masked value.
inline constexpr const char* kMascara = "********";
}  // namespace detail

}  // namespace kel
