// Run-time binding of libcurl. The library is loaded once per process with dlopen (its file
// name is the installation setting "BibliotecaCurl", default "libcurl.so.4") and never
// released; every entry point is looked up by name. Handles travel as plain numbers, 0 = none.
// Only QVIP and QVIPHttp call this.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kel {

using HandleCurl = std::uintptr_t;

// The value handed to one option, by kind. Text passes a pointer to the caller's bytes
// (libcurl copies every text option except CURLOPT_POSTFIELDS, whose bytes the caller keeps
// alive until the transfer has ended). Numbers and logicals reach libcurl as `long`
// (curl_off_t for the off_t options). A value of no kind leaves the option unchanged.
class ValorCurl {
public:
    enum class Tipo { Nenhum, Texto, Numero, Logico, Ponteiro };

    ValorCurl() = default;
    ValorCurl(std::nullopt_t) {}
    ValorCurl(const char* s) : tipo_(Tipo::Texto), texto_(s) {}
    ValorCurl(const std::string& s) : tipo_(Tipo::Texto), texto_(s.c_str()) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    ValorCurl(T n) : tipo_(Tipo::Numero), numero_(static_cast<long long>(n)) {}
    ValorCurl(bool b) : tipo_(Tipo::Logico), numero_(b ? 1 : 0) {}
    ValorCurl(void* p) : tipo_(Tipo::Ponteiro), ponteiro_(p) {}
    ValorCurl(std::nullptr_t) : tipo_(Tipo::Ponteiro) {}

    Tipo tipo() const { return tipo_; }
    const char* texto() const { return texto_; }
    long long numero() const { return numero_; }
    void* ponteiro() const { return ponteiro_; }

private:
    Tipo tipo_ = Tipo::Nenhum;
    const char* texto_ = nullptr;
    long long numero_ = 0;
    void* ponteiro_ = nullptr;
};

// What an information read stores: text, long, double or a list of texts.
using InfoCurl = std::variant<std::monostate, std::string, long, double, std::vector<std::string>>;

// Receives each trace text (libcurl's informational texts and header blocks).
using FuncaoTrace = std::function<void(const std::string&)>;
// Receives the body and the header lines of one transfer, also of a failed one.
using FuncaoResultado = std::function<void(const std::string& corpo, const std::vector<std::string>& cabecalhos)>;

// Loading
bool QVCURL_LIBJACARREGADA();
bool QVCURL_OPENLIBRARY_OLD();

// Easy interface. Result codes are libcurl's; -1 when the call could not be made (a value of
// no kind, a library not loaded or an entry point it lacks).
HandleCurl CURL_EASY_INIT_OLD();
void CURL_EASY_CLEANUP_OLD(HandleCurl easy);
long CURL_EASY_SETOPT_OLD(HandleCurl easy, long opcao, const ValorCurl& valor);
// Stores into `resultado` by the information's kind; no result for an unknown kind.
std::optional<long> CURL_EASY_GETINFO_OLD(HandleCurl easy, long info, InfoCurl& resultado);
long CURL_EASY_PERFORM_OLD(HandleCurl easy, const FuncaoTrace& trace = {}, const FuncaoResultado& resultado = {});
// `tamanho` 0: up to the first zero byte.
std::string CURL_EASY_ESCAPE_OLD(HandleCurl easy, const std::string& texto, long tamanho = 0);
std::string CURL_EASY_UNESCAPE_OLD(HandleCurl easy, const std::string& texto, long tamanho = 0,
                                   long* tamanhoSaida = nullptr);

// String lists (the text is copied)
HandleCurl CURL_SLIST_APPEND_OLD(HandleCurl lista, const std::string& texto);
void CURL_SLIST_FREE_ALL_OLD(HandleCurl lista);

// Seconds since 1970-01-01 UTC; -1 when the text cannot be parsed.
long long CURL_GETDATE_OLD(const std::string& data);

// MIME posts (data copied)
HandleCurl CURL_MIME_INIT_OLD(HandleCurl easy);
HandleCurl CURL_MIME_ADDPART_OLD(HandleCurl mime);
long CURL_MIME_DATA_OLD(HandleCurl parte, const std::string& dados, std::size_t tamanho);
long CURL_MIME_NAME_OLD(HandleCurl parte, const std::string& nome);
long CURL_MIME_FILENAME_OLD(HandleCurl parte, const std::string& arquivo);
long CURL_MIME_TYPE_OLD(HandleCurl parte, const std::string& tipo);
// Releases a MIME handle once no easy handle uses it any more.
void CURL_MIME_FREE_OLD(HandleCurl mime);

// Classic form posts. The data go by pointer: the caller keeps `dados` alive until the
// transfer has ended. The new first and last items are stored back.
void CURL_FORMADD_OLD(HandleCurl& primeiro, HandleCurl& ultimo, const std::string& nome,
                      const std::string& ignorado, const std::string& dados, long tamanho);
void CURL_FORMADD_FILENAME_OLD(HandleCurl& primeiro, HandleCurl& ultimo, const std::string& nome,
                               const std::string& arquivo, const std::string& dados, long tamanho);
void CURL_FORMADD_TYPE_OLD(HandleCurl& primeiro, HandleCurl& ultimo, const std::string& nome,
                           const std::string& arquivo, const std::string& dados, long tamanho,
                           const std::string& tipo);
// Releases a form once no easy handle uses it any more.
void CURL_FORMFREE_OLD(HandleCurl primeiro);

// Sends the texts as the upload of one transfer, then releases the easy handle.
long CURL_SEND_MAIL_OLD(HandleCurl easy, const std::vector<std::string>& linhas, const FuncaoTrace& trace = {});

namespace detail {
// State of the mail read callback: the next text and how much of it was already sent.
struct LeituraMail {
    const std::vector<std::string>* linhas = nullptr;
    std::size_t indice = 0;
    std::size_t enviado = 0;
};
// Copies at most `espaco` bytes of the current text; 0 when the list is exhausted.
std::size_t leMail(char* destino, std::size_t espaco, LeituraMail& estado);
}  // namespace detail

}  // namespace kel
