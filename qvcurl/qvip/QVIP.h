// QVIP: the protocol-neutral transfer object. One object owns one libcurl easy handle and
// every string list and MIME handle handed to it, performs transfers, keeps the body and the
// header lines of the last one, and an error code with its message.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qvcurl/qvip/QVCurl.h"
#include "src/common/Valor.h"

namespace kel {

// Error code of a request refused before any transfer: a header name or value holds CR, LF
// or NUL (a line break would let the text add headers of its own).
inline constexpr long QVIP_ERRO_CABECALHO = -3;

class QVIP {
public:
    // Loads libcurl when needed and creates the handle; a failure is kept as error -2 (no
    // library) or -1 (no handle), never thrown.
    QVIP();
    virtual ~QVIP();
    QVIP(const QVIP&) = delete;
    QVIP& operator=(const QVIP&) = delete;

    // Releases the lists, the handle and the MIME handle; a second call does nothing.
    virtual QVIP& end();

    QVIP& setOption(long opcao, const ValorCurl& valor);
    InfoCurl getInfo(long info);
    std::string encodeString(const std::string& texto);
    std::string decodeString(const std::string& texto);

    // True when the transfer completed, whatever the HTTP status.
    bool perform();
    bool performMail(const std::vector<std::string>& linhas);
    // Body of the last transfer: leading blanks, tabs, CR and LF and trailing blanks removed.
    const std::string& getPerformData() const { return cPerformData_; }
    long long getTimeStamp(const std::string& data);
    // Header lines of the last transfer, as libcurl delivered them (with their CR LF).
    const std::vector<std::string>& getHeaders() const { return aHeaders_; }

    HandleCurl initAttachment();
    // Adds one part to `mime` (default: the current MIME handle); each item only when given.
    QVIP& setAttachment(const std::optional<std::string>& nome, const std::optional<std::string>& dados,
                        std::optional<long long> tamanho, const std::optional<std::string>& arquivo,
                        const std::optional<std::string>& tipo, HandleCurl mime = 0);

    QVIP& newList();
    QVIP& addList(const std::string& texto);
    // Hands the newest list to the option; an empty list leaves the option as it was.
    QVIP& addConnectionList(long opcao);

    bool hasError() const { return nErrorCode_ != 0; }
    QVIP& setErrorCode(long codigo) {
        nErrorCode_ = codigo;
        return *this;
    }
    long getErrorCode() const { return nErrorCode_; }
    // Code page 860 text (see the table in QVIP.cpp).
    std::string getErrorMessage() const;

    QVIP& setDebugFunction(FuncaoTrace trace) {
        bDebugFunction_ = std::move(trace);
        return *this;
    }
    const FuncaoTrace& getDebugFunction() const { return bDebugFunction_; }
    HandleCurl getPonteiro() const { return pUrl_; }

protected:
    void initErrorsMessage();
    std::string getNomeArquivoLibCurl() const;

private:
    HandleCurl pUrl_ = 0;
    HandleCurl pMIME_ = 0;
    std::vector<HandleCurl> aLists_;
    std::vector<std::string> aHeaders_;
    std::map<long, std::string> hErrors_;
    long nErrorCode_ = 0;
    std::string cPerformData_;
    FuncaoTrace bDebugFunction_;
};

// File name of the libcurl library: installation setting "BibliotecaCurl", default "libcurl.so.4".
std::string GETCURLLINKNAME();
// curl date of "yyyy Mon d hh:mm:ss"; the time defaults to now, the transfer object to a new one.
long long DATETOTIMESTAMP(const Data& data, const std::optional<std::string>& hora = std::nullopt,
                          QVIP* transferencia = nullptr);
// "Jan" to "Nov" for 1 to 11, "Dec" for every other value.
void RETORNAMESABREVIADOINGLES(std::string& mes, int numero);
// Runs the command (words split at blanks, no shell) and returns at most 15000 bytes of its
// standard output, trimmed.
std::string EXECUTACOMANDO(const std::string& comando);
// First word of PRETTY_NAME in /etc/os-release, upper-cased; kept for the process.
std::string GETDISTRO();
// "uname -p" upper-cased, without line feeds; kept for the process.
std::string GETARCH();

}  // namespace kel
