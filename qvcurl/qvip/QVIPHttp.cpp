#include "qvcurl/qvip/QVIPHttp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qvcurl/qvip/ProxyDesenvolvimento.h"
#include "src/common/Instalacao.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"

namespace kel {

namespace {

// libcurl's option and information numbers.
constexpr long kTimeout = 13;
constexpr long kUpload = 46;
constexpr long kPost = 47;
constexpr long kProxyPort = 59;
constexpr long kPostFieldSize = 60;
constexpr long kConnectTimeout = 78;
constexpr long kHttpGet = 80;
constexpr long kHttpAuth = 107;
constexpr long kUrl = 10002;
constexpr long kProxy = 10004;
constexpr long kPostFields = 10015;
constexpr long kHttpHeader = 10023;
constexpr long kHttpPost = 10024;
constexpr long kSslCert = 10025;
constexpr long kCustomRequest = 10036;
constexpr long kSslCertType = 10086;
constexpr long kSslKey = 10087;
constexpr long kCookieList = 10135;
constexpr long kUsername = 10173;
constexpr long kPassword = 10174;
constexpr long kProxyUsername = 10175;
constexpr long kProxyPassword = 10176;
constexpr long kMailRcpt = 10187;
constexpr long kMimePost = 10269;
constexpr long kInfoResponseCode = 0x200002;
constexpr long kInfoCookieList = 0x40001C;

constexpr long kTempoLimitePadrao = 60;

long tempoLimiteTotal() {
    const std::string v = instalacao::valor("HttpTempoLimite", std::to_string(kTempoLimitePadrao));
    char* fim = nullptr;
    const long n = std::strtol(v.c_str(), &fim, 10);
    return fim != v.c_str() && n > 0 ? n : kTempoLimitePadrao;
}

// CR or LF would end the header line there; libcurl would cut the text at a NUL.
bool quebraLinha(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool soBrancos(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string semCrLf(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            ++i;
            continue;
        }
        r += s[i];
    }
    return r;
}

char minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iniciaSemCaixa(const std::string& s, std::size_t pos, const char* nome) {
    const std::size_t n = std::strlen(nome);
    if (pos + n > s.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (minuscula(s[pos + i]) != nome[i]) return false;
    return true;
}

// Masks the value between `ini` and the end of the value (a closing ']' when the name was
// opened by '[', else the end of the line).
void mascaraValor(std::string& linha, std::size_t ini, bool colchete) {
    std::size_t fim = colchete ? linha.find(']', ini) : std::string::npos;
    if (fim == std::string::npos) fim = linha.size();
    linha.replace(ini, fim - ini, std::string(" ") + detail::kMascara);
}

void mascaraEntreDelimitadores(std::string& linha, const std::string& abre, char fecha) {
    std::size_t pos = 0;
    while ((pos = linha.find(abre, pos)) != std::string::npos) {
        const std::size_t ini = pos + abre.size();
        std::size_t fim = linha.find(fecha, ini);
        if (fim == std::string::npos) fim = linha.size();
        linha.replace(ini, fim - ini, detail::kMascara);
        pos = ini + std::strlen(detail::kMascara);
    }
}

std::string mascaraLinha(std::string linha) {
    static const char* const nomes[] = {"proxy-authorization", "authorization", "set-cookie", "cookie"};
    std::size_t pos = 0;
    while (pos < linha.size()) {
        const char antes = pos == 0 ? ' ' : linha[pos - 1];
        bool mascarou = false;
        if (antes == ' ' || antes == '\t' || antes == '[') {
            for (const char* nome : nomes) {
                if (!iniciaSemCaixa(linha, pos, nome)) continue;
                std::size_t q = pos + std::strlen(nome);
                while (q < linha.size() && linha[q] == ' ') ++q;
                if (q >= linha.size() || linha[q] != ':') continue;
                mascaraValor(linha, q + 1, antes == '[');
                pos = q + 2 + std::strlen(detail::kMascara);
                mascarou = true;
                break;
            }
        }
        if (!mascarou) ++pos;
    }
    // "Server auth using Basic with user 'login'", "Proxy auth using ..."
    mascaraEntreDelimitadores(linha, "with user '", '\'');
    // "Added cookie sid=\"value\" for domain ...", "Replaced cookie ..."
    if (linha.find("Added cookie ") != std::string::npos || linha.find("Replaced cookie ") != std::string::npos) {
        const std::size_t c = linha.find("cookie ");
        const std::size_t ini = linha.find("=\"", c);
        if (ini != std::string::npos) {
            std::size_t fim = linha.find('"', ini + 2);
            if (fim == std::string::npos) fim = linha.size();
            linha.replace(ini + 2, fim - ini - 2, detail::kMascara);
        }
    }
    return linha;
}

std::string doisDigitos(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

}  // namespace

namespace detail {

std::string mascaraTrace(const std::string& texto) {
    std::string r;
    r.reserve(texto.size());
    std::size_t ini = 0;
    while (ini < texto.size()) {
        std::size_t fim = texto.find('\n', ini);
        fim = fim == std::string::npos ? texto.size() : fim + 1;
        std::string linha = texto.substr(ini, fim - ini);
        std::size_t corpo = linha.size();
        while (corpo > 0 && (linha[corpo - 1] == '\n' || linha[corpo - 1] == '\r')) --corpo;
        r += mascaraLinha(linha.substr(0, corpo));
        r += linha.substr(corpo);
        ini = fim;
    }
    return r;
}

}  // namespace detail

QVIPHttp::QVIPHttp(const std::string& url, std::optional<long> porta) {
    cUrl_ = url;
    if (porta) {
        cUrl_ += ':';
        cUrl_ += std::to_string(*porta);
    }
    // Without a whole-transfer limit a peer that accepts and never answers would hold the
    // GUI thread for ever.
    if (getPonteiro() != 0) setOption(kTimeout, tempoLimiteTotal());
    carregaProxyDesenvolvimento();
}

QVIPHttp::~QVIPHttp() { QVIPHttp::end(); }

QVIPHttp& QVIPHttp::end() {
    QVIP::end();
    soltaForm();
    return *this;
}

void QVIPHttp::soltaForm() {
    if (formPrimeiro_ != 0) {
        if (getPonteiro() != 0) setOption(kHttpPost, nullptr);
        CURL_FORMFREE_OLD(formPrimeiro_);
        formPrimeiro_ = 0;
    }
    dadosForm_.clear();
}

QVIPHttp& QVIPHttp::addHeader(QVIPHttpHeader h) {
    aHeaders_.push_back(std::move(h));
    return *this;
}

QVIPHttp& QVIPHttp::clearHeaders() {
    aHeaders_.clear();
    return *this;
}

QVIPHttp& QVIPHttp::addCookie(QVIPHttpCookie c) {
    aCookies_.push_back(std::move(c));
    return *this;
}

QVIPHttp& QVIPHttp::addRecipient(std::shared_ptr<QVIPRecipient> r) {
    if (r) aRecipients_.push_back(std::move(r));
    return *this;
}

QVIPHttp& QVIPHttp::addUrlParameter(std::shared_ptr<QVIPUrlParameter> p) {
    if (!p) return *this;
    if (!p->GETENCODEFUNCTION()) p->SETENCODEFUNCTION([this](const std::string& s) { return encodeString(s); });
    aUrlparameters_.push_back(std::move(p));
    return *this;
}

QVIPHttp& QVIPHttp::clearUrlParameters() {
    aUrlparameters_.clear();
    return *this;
}

QVIPHttp& QVIPHttp::addAttachment(std::shared_ptr<QVIPAttachment> a) {
    if (a) aAttachments_.push_back(std::move(a));
    return *this;
}

QVIPHttp& QVIPHttp::clearAttachments() {
    aAttachments_.clear();
    return *this;
}

QVIPHttp& QVIPHttp::setAnyAuth() {
    setOption(kHttpAuth, -17L);
    return *this;
}

QVIPHttp& QVIPHttp::setBasicAuth() {
    setOption(kHttpAuth, 1L);
    return *this;
}

QVIPHttp& QVIPHttp::setAuthCredentials(const std::string& usuario, const std::string& senha) {
    setOption(kUsername, usuario);
    setOption(kPassword, senha);
    return *this;
}

QVIPHttp& QVIPHttp::setProxy(const std::string& host, long porta) {
    setOption(kProxy, host);
    setOption(kProxyPort, porta);
    return *this;
}

QVIPHttp& QVIPHttp::setProxyCredentials(const std::string& usuario, const std::string& senha) {
    setOption(kProxyUsername, usuario);
    setOption(kProxyPassword, senha);
    return *this;
}

QVIPHttp& QVIPHttp::setCertificateType(const std::string& tipo) {
    setOption(kSslCertType, tipo);
    return *this;
}

QVIPHttp& QVIPHttp::setCertificateFile(const std::string& arquivo) {
    setOption(kSslCert, arquivo);
    return *this;
}

QVIPHttp& QVIPHttp::setCertificateKeyFile(const std::string& arquivo) {
    setOption(kSslKey, arquivo);
    return *this;
}

bool QVIPHttp::send() { return sendCommand(""); }

bool QVIPHttp::get(const std::string& caminho, const std::string& corpo) { return semCorpo("GET", caminho, corpo); }

bool QVIPHttp::delete_(const std::string& caminho, const std::string& corpo) {
    return semCorpo("DELETE", caminho, corpo);
}

bool QVIPHttp::post(const std::string& caminho, const std::string& corpo) {
    if (!aAttachments_.empty()) return comAnexos("POST", caminho);
    corpo_ = corpo;
    setOption(kCustomRequest, "POST");
    setOption(kUpload, false);
    setOption(kPost, true);
    setOption(kPostFieldSize, corpo_.size());
    setOption(kPostFields, corpo_);
    return sendCommand(caminho);
}

bool QVIPHttp::put(const std::string& caminho, const std::string& corpo) {
    if (!aAttachments_.empty()) return comAnexos("PUT", caminho);
    corpo_ = corpo;
    setOption(kPost, false);
    setOption(kCustomRequest, "PUT");
    setOption(kPostFieldSize, corpo_.size());
    setOption(kPostFields, corpo_);
    return sendCommand(caminho);
}

bool QVIPHttp::patch(const std::string& caminho, const std::string& corpo) {
    if (!aAttachments_.empty()) return comAnexos("PATCH", caminho);
    return comCorpo("PATCH", caminho, corpo);
}

bool QVIPHttp::comCorpo(const char* verbo, const std::string& caminho, const std::string& corpo) {
    corpo_ = corpo;
    setOption(kCustomRequest, verbo);
    setOption(kPostFieldSize, corpo_.size());
    setOption(kPostFields, corpo_);
    return sendCommand(caminho);
}

bool QVIPHttp::semCorpo(const char* verbo, const std::string& caminho, const std::string& corpo) {
    corpo_ = corpo;
    // The handle still holds the previous request's body and method: point it at our own
    // buffer and back to a plain GET, so that nothing of an earlier POST or PUT goes out.
    setOption(kPostFieldSize, corpo_.size());
    setOption(kPostFields, corpo_);
    setOption(kHttpGet, true);
    setOption(kCustomRequest, verbo);
    if (!soBrancos(corpo_)) {
        setOption(kPostFieldSize, corpo_.size());
        setOption(kPostFields, corpo_);
    }
    return sendCommand(caminho);
}

bool QVIPHttp::comAnexos(const char* verbo, const std::string& caminho) {
    if (!lUtilizaFORMADD_) {
        const HandleCurl mime = initAttachment();
        for (const auto& a : aAttachments_) setAttachment(a->name(), a->data(), a->lenght(), a->filename(), a->type());
        setOption(kCustomRequest, verbo);
        setOption(kMimePost, reinterpret_cast<void*>(mime));
        return sendCommand(caminho);
    }
    soltaForm();
    HandleCurl ultimo = 0;
    for (const auto& a : aAttachments_) {
        const std::string nome = a->name().value_or("");
        const std::string& dados = dadosForm_.emplace_back(a->data().value_or(""));
        const long tamanho = static_cast<long>(a->lenght().value_or(0));
        if (const auto arquivo = a->filename())
            CURL_FORMADD_FILENAME_OLD(formPrimeiro_, ultimo, nome, *arquivo, dados, tamanho);
        else
            CURL_FORMADD_OLD(formPrimeiro_, ultimo, nome, "", dados, tamanho);
    }
    setOption(kCustomRequest, verbo);
    setOption(kHttpPost, reinterpret_cast<void*>(formPrimeiro_));
    return sendCommand(caminho);
}

bool QVIPHttp::sendCommand(const std::string& caminho) {
    if (getPonteiro() == 0) return false;
    setErrorCode(0);
    for (const auto& h : aHeaders_)
        if (quebraLinha(h.getName()) || quebraLinha(h.getValue())) {
            setErrorCode(QVIP_ERRO_CABECALHO);
            aHeaders_.clear();
            aUrlparameters_.clear();
            aRecipients_.clear();
            return false;
        }
    if (nHandleFileDebug_ > 0 && !traceLigado_) {
        setDebugFunction([this](const std::string& texto) { writeDebugLog(texto); });
        traceLigado_ = true;
    }
    setOption(kConnectTimeout, nTimeout_);
    if (nTimeoutConnection_ != 0) setOption(kTimeout, nTimeoutConnection_);
    const std::string url = cUrl_ + caminho + buildUrlParameters();
    setOption(kUrl, url);
    addConnectionHeaders();
    addConnectionCookies();
    addConnectionRecipients();

    const bool ok = perform();
    if (ok) {
        QVIPHttpResponse r;
        const InfoCurl codigo = getInfo(kInfoResponseCode);
        r.setCode(std::holds_alternative<long>(codigo) ? std::get<long>(codigo) : 0);
        r.setData(getPerformData());
        r.setCookies(getConnectionCookies());
        r.setHeaders(getConnectionHeaders());
        oResponse_ = std::move(r);
    }
    aHeaders_.clear();
    aUrlparameters_.clear();
    aRecipients_.clear();
    return ok;
}

void QVIPHttp::addConnectionHeaders() {
    newList();
    for (const auto& h : aHeaders_) addList(h.toString());
    addConnectionList(kHttpHeader);
}

void QVIPHttp::addConnectionCookies() {
    for (const auto& c : aCookies_) setOption(kCookieList, c.toString());
}

void QVIPHttp::addConnectionRecipients() {
    newList();
    for (const auto& r : aRecipients_) addList(r->toString());
    addConnectionList(kMailRcpt);
}

std::string QVIPHttp::buildUrlParameters() const {
    if (aUrlparameters_.empty()) return "";
    std::string r = "?";
    for (std::size_t i = 0; i < aUrlparameters_.size(); ++i) {
        if (i) r += "&";
        r += aUrlparameters_[i]->toString();
    }
    return r;
}

std::vector<QVIPHttpCookie> QVIPHttp::getConnectionCookies() {
    std::vector<QVIPHttpCookie> r;
    const InfoCurl info = getInfo(kInfoCookieList);
    if (!std::holds_alternative<std::vector<std::string>>(info)) return r;
    for (const std::string& linha : std::get<std::vector<std::string>>(info)) {
        std::vector<std::string> campos;
        std::size_t ini = 0;
        while (true) {
            const std::size_t tab = linha.find('\t', ini);
            campos.push_back(linha.substr(ini, tab == std::string::npos ? std::string::npos : tab - ini));
            if (tab == std::string::npos) break;
            ini = tab + 1;
        }
        campos.resize(7);
        QVIPHttpCookie c;
        c.setHostname(campos[0]);
        c.setIncludeSubdomains(STRINGTOBOOLEAN(campos[1]).value_or(false));
        c.setPath(campos[2]);
        c.setSecure(STRINGTOBOOLEAN(campos[3]).value_or(false));
        c.setExpiresIn(std::strtoll(campos[4].c_str(), nullptr, 10));
        c.setName(campos[5]);
        c.setValue(campos[6]);
        r.push_back(std::move(c));
    }
    return r;
}

std::vector<QVIPHttpHeader> QVIPHttp::getConnectionHeaders() const {
    std::vector<QVIPHttpHeader> r;
    for (const std::string& linha : getHeaders()) {
        if (soBrancos(semCrLf(linha))) continue;
        const std::size_t dp = linha.find(':');
        if (dp == std::string::npos) continue;
        r.emplace_back(semCrLf(linha.substr(0, dp)), semCrLf(linha.substr(dp + 1)));
    }
    return r;
}

void QVIPHttp::writeDebugLog(const std::string& texto) {
    const int fd = nHandleFileDebug_;
    if (fd <= 0) return;
    const DataHora a = relogio::agora();
    std::string registro = std::to_string(a.data.ano) + doisDigitos(a.data.mes) + doisDigitos(a.data.dia) + " " +
                           doisDigitos(a.hora) + ":" + doisDigitos(a.minuto) + ":" + doisDigitos(a.segundo) + "   " +
                           detail::mascaraTrace(texto);
    lseek(fd, 0, SEEK_END);
    const char* p = registro.data();
    std::size_t falta = registro.size();
    while (falta > 0) {
        const ssize_t n = ::write(fd, p, falta);
        if (n <= 0) break;  // a trace failure never fails the request
        p += n;
        falta -= static_cast<std::size_t>(n);
    }
}

void QVIPHttp::carregaProxyDesenvolvimento() {
    const auto proxy = detail::leProxyDesenvolvimento();
    if (!proxy) return;
    detail::registraProxyDesenvolvimento(*proxy);
    setProxy(proxy->host, proxy->porta);
    setProxyCredentials(proxy->usuario, proxy->senha);
}

}  // namespace kel
