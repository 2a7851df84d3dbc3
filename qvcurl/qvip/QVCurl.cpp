#include "qvcurl/qvip/QVCurl.h"

#define CURL_DISABLE_DEPRECATION 1
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "qvcurl/qvip/QVIP.h"

// The option and information numbers that callers pass as plain numbers are libcurl's own.
static_assert(CURLOPT_TIMEOUT == 13 && CURLOPT_VERBOSE == 41 && CURLOPT_UPLOAD == 46 && CURLOPT_POST == 47);
static_assert(CURLOPT_PROXYPORT == 59 && CURLOPT_POSTFIELDSIZE == 60 && CURLOPT_SSL_VERIFYPEER == 64);
static_assert(CURLOPT_CONNECTTIMEOUT == 78 && CURLOPT_HTTPGET == 80 && CURLOPT_SSL_VERIFYHOST == 81);
static_assert(CURLOPT_HTTPAUTH == 107 && CURLOPT_WRITEDATA == 10001 && CURLOPT_URL == 10002);
static_assert(CURLOPT_PROXY == 10004 && CURLOPT_READDATA == 10009 && CURLOPT_POSTFIELDS == 10015);
static_assert(CURLOPT_HTTPHEADER == 10023 && CURLOPT_HTTPPOST == 10024 && CURLOPT_SSLCERT == 10025);
static_assert(CURLOPT_HEADERDATA == 10029 && CURLOPT_CUSTOMREQUEST == 10036 && CURLOPT_SSLCERTTYPE == 10086);
static_assert(CURLOPT_SSLKEY == 10087 && CURLOPT_DEBUGDATA == 10095 && CURLOPT_COOKIELIST == 10135);
static_assert(CURLOPT_USERNAME == 10173 && CURLOPT_PASSWORD == 10174 && CURLOPT_PROXYUSERNAME == 10175);
static_assert(CURLOPT_PROXYPASSWORD == 10176 && CURLOPT_MAIL_RCPT == 10187 && CURLOPT_MIMEPOST == 10269);
static_assert(CURLOPT_WRITEFUNCTION == 20011 && CURLOPT_READFUNCTION == 20012);
static_assert(CURLOPT_HEADERFUNCTION == 20079 && CURLOPT_DEBUGFUNCTION == 20094);
static_assert(CURLINFO_RESPONSE_CODE == 0x200002 && CURLINFO_COOKIELIST == 0x40001C);
static_assert(CURLFORM_COPYNAME == 1 && CURLFORM_BUFFER == 11 && CURLFORM_BUFFERPTR == 12);
static_assert(CURLFORM_BUFFERLENGTH == 13 && CURLFORM_CONTENTTYPE == 14 && CURLFORM_END == 17);
static_assert(static_cast<long>(~CURLAUTH_DIGEST_IE) == -17 && CURLAUTH_BASIC == 1);

namespace kel {

namespace {

// Entry points resolved once after loading; a missing one stays null and is never called.
struct Api {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_escape) easy_escape = nullptr;
    decltype(&curl_easy_unescape) easy_unescape = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_version_info) version_info = nullptr;
    decltype(&curl_version) version = nullptr;
    decltype(&curl_formadd) formadd = nullptr;
    decltype(&curl_getdate) getdate = nullptr;
    decltype(&curl_mime_init) mime_init = nullptr;
    decltype(&curl_mime_addpart) mime_addpart = nullptr;
    decltype(&curl_mime_data) mime_data = nullptr;
    decltype(&curl_mime_name) mime_name = nullptr;
    decltype(&curl_mime_filename) mime_filename = nullptr;
    decltype(&curl_mime_type) mime_type = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_global_sslset) global_sslset = nullptr;
    decltype(&curl_formfree) formfree = nullptr;
    // Needed to release what escape, unescape and the MIME handles allocate.
    decltype(&curl_free) free = nullptr;
    decltype(&curl_mime_free) mime_free = nullptr;
};

void* g_biblioteca = nullptr;
Api g_api;

template <class F>
void resolve(F& destino, const char* nome) {
    destino = reinterpret_cast<F>(dlsym(g_biblioteca, nome));
}

CURL* easy(HandleCurl h) { return reinterpret_cast<CURL*>(h); }
template <class T>
HandleCurl handle(T* p) {
    return reinterpret_cast<HandleCurl>(p);
}

// Callbacks of one perform. A null data pointer (outside a perform) swallows the chunk.
extern "C" size_t kelCurlEscreveCorpo(char* p, size_t tam, size_t n, void* dados) {
    const size_t total = tam * n;
    if (!dados) return total;
    try {
        static_cast<std::string*>(dados)->append(p, total);
    } catch (...) {
        return 0;  // out of memory: libcurl ends the transfer with a write error
    }
    return total;
}

extern "C" size_t kelCurlEscreveCabecalho(char* p, size_t tam, size_t n, void* dados) {
    const size_t total = tam * n;
    if (!dados) return total;
    try {
        static_cast<std::vector<std::string>*>(dados)->emplace_back(p, strnlen(p, total));
    } catch (...) {
        return 0;
    }
    return total;
}

extern "C" int kelCurlDepura(CURL*, curl_infotype tipo, char* p, size_t tam, void* dados) {
    if (!dados) return 0;
    if (tipo != CURLINFO_TEXT && tipo != CURLINFO_HEADER_IN && tipo != CURLINFO_HEADER_OUT) return 0;
    try {
        (*static_cast<const FuncaoTrace*>(dados))(std::string(p, tam));
    } catch (...) {
        // a trace failure never ends the transfer
    }
    return 0;
}

extern "C" size_t kelCurlLeMail(char* destino, size_t tam, size_t n, void* dados) {
    if (!dados) return 0;
    return detail::leMail(destino, tam * n, *static_cast<detail::LeituraMail*>(dados));
}

// Switches the trace on for the next perform, or off with no trace callback.
void ligaTrace(CURL* c, const FuncaoTrace& trace) {
    if (trace) {
        g_api.easy_setopt(c, CURLOPT_VERBOSE, 1L);
        g_api.easy_setopt(c, CURLOPT_DEBUGFUNCTION, &kelCurlDepura);
        g_api.easy_setopt(c, CURLOPT_DEBUGDATA, const_cast<FuncaoTrace*>(&trace));
    } else {
        g_api.easy_setopt(c, CURLOPT_VERBOSE, 0L);
        g_api.easy_setopt(c, CURLOPT_DEBUGFUNCTION, static_cast<curl_debug_callback>(nullptr));
        g_api.easy_setopt(c, CURLOPT_DEBUGDATA, static_cast<void*>(nullptr));
    }
}

// After a perform nothing may point at its stack: a later cleanup can still trace
// ("Closing connection") or deliver data.
void soltaColeta(CURL* c) {
    g_api.easy_setopt(c, CURLOPT_VERBOSE, 0L);
    g_api.easy_setopt(c, CURLOPT_DEBUGFUNCTION, static_cast<curl_debug_callback>(nullptr));
    g_api.easy_setopt(c, CURLOPT_DEBUGDATA, static_cast<void*>(nullptr));
    g_api.easy_setopt(c, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    g_api.easy_setopt(c, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
    g_api.easy_setopt(c, CURLOPT_READDATA, static_cast<void*>(nullptr));
}

bool ehOffT(long opcao) { return opcao >= CURLOPTTYPE_OFF_T && opcao < CURLOPTTYPE_BLOB; }

void formadd(HandleCurl& primeiro, HandleCurl& ultimo, const std::string& nome, const std::string* arquivo,
             const std::string& dados, long tamanho, const std::string* tipo) {
    if (!g_api.formadd) return;
    auto* p = reinterpret_cast<curl_httppost*>(primeiro);
    auto* u = reinterpret_cast<curl_httppost*>(ultimo);
    if (arquivo && tipo)
        g_api.formadd(&p, &u, CURLFORM_COPYNAME, nome.c_str(), CURLFORM_BUFFER, arquivo->c_str(), CURLFORM_BUFFERPTR,
                      dados.c_str(), CURLFORM_BUFFERLENGTH, tamanho, CURLFORM_CONTENTTYPE, tipo->c_str(), CURLFORM_END);
    else if (arquivo)
        g_api.formadd(&p, &u, CURLFORM_COPYNAME, nome.c_str(), CURLFORM_BUFFER, arquivo->c_str(), CURLFORM_BUFFERPTR,
                      dados.c_str(), CURLFORM_BUFFERLENGTH, tamanho, CURLFORM_END);
    else
        g_api.formadd(&p, &u, CURLFORM_COPYNAME, nome.c_str(), CURLFORM_BUFFERPTR, dados.c_str(),
                      CURLFORM_BUFFERLENGTH, tamanho, CURLFORM_END);
    primeiro = handle(p);
    ultimo = handle(u);
}

}  // namespace

bool QVCURL_LIBJACARREGADA() { return g_biblioteca != nullptr; }

bool QVCURL_OPENLIBRARY_OLD() {
    g_biblioteca = dlopen(GETCURLLINKNAME().c_str(), RTLD_NOW | RTLD_LOCAL);
    g_api = Api{};
    if (!g_biblioteca) return false;
    resolve(g_api.easy_init, "curl_easy_init");
    resolve(g_api.easy_cleanup, "curl_easy_cleanup");
    resolve(g_api.easy_perform, "curl_easy_perform");
    resolve(g_api.easy_escape, "curl_easy_escape");
    resolve(g_api.easy_unescape, "curl_easy_unescape");
    resolve(g_api.easy_setopt, "curl_easy_setopt");
    resolve(g_api.slist_free_all, "curl_slist_free_all");
    resolve(g_api.slist_append, "curl_slist_append");
    resolve(g_api.easy_getinfo, "curl_easy_getinfo");
    resolve(g_api.version_info, "curl_version_info");
    resolve(g_api.version, "curl_version");
    resolve(g_api.formadd, "curl_formadd");
    resolve(g_api.getdate, "curl_getdate");
    resolve(g_api.mime_init, "curl_mime_init");
    resolve(g_api.mime_addpart, "curl_mime_addpart");
    resolve(g_api.mime_data, "curl_mime_data");
    resolve(g_api.mime_name, "curl_mime_name");
    resolve(g_api.mime_filename, "curl_mime_filename");
    resolve(g_api.mime_type, "curl_mime_type");
    resolve(g_api.easy_strerror, "curl_easy_strerror");
    resolve(g_api.global_sslset, "curl_global_sslset");
    resolve(g_api.formfree, "curl_formfree");
    resolve(g_api.free, "curl_free");
    resolve(g_api.mime_free, "curl_mime_free");
    return true;
}

HandleCurl CURL_EASY_INIT_OLD() { return g_api.easy_init ? handle(g_api.easy_init()) : 0; }

void CURL_EASY_CLEANUP_OLD(HandleCurl h) {
    if (g_api.easy_cleanup && h) g_api.easy_cleanup(easy(h));
}

long CURL_EASY_SETOPT_OLD(HandleCurl h, long opcao, const ValorCurl& v) {
    if (!g_api.easy_setopt) return -1;
    const auto o = static_cast<CURLoption>(opcao);
    switch (v.tipo()) {
        case ValorCurl::Tipo::Texto:
            return g_api.easy_setopt(easy(h), o, v.texto());
        case ValorCurl::Tipo::Numero:
        case ValorCurl::Tipo::Logico:
            if (ehOffT(opcao)) return g_api.easy_setopt(easy(h), o, static_cast<curl_off_t>(v.numero()));
            return g_api.easy_setopt(easy(h), o, static_cast<long>(v.numero()));
        case ValorCurl::Tipo::Ponteiro:
            return g_api.easy_setopt(easy(h), o, v.ponteiro());
        case ValorCurl::Tipo::Nenhum:
            break;
    }
    return -1;
}

std::optional<long> CURL_EASY_GETINFO_OLD(HandleCurl h, long info, InfoCurl& resultado) {
    const auto i = static_cast<CURLINFO>(info);
    switch (info & CURLINFO_TYPEMASK) {
        case CURLINFO_STRING: {
            if (!g_api.easy_getinfo) return -1;
            char* s = nullptr;
            const long r = g_api.easy_getinfo(easy(h), i, &s);
            resultado = std::string(s ? s : "");
            return r;
        }
        case CURLINFO_LONG: {
            if (!g_api.easy_getinfo) return -1;
            long n = 0;
            const long r = g_api.easy_getinfo(easy(h), i, &n);
            resultado = n;
            return r;
        }
        case CURLINFO_DOUBLE: {
            if (!g_api.easy_getinfo) return -1;
            double d = 0;
            const long r = g_api.easy_getinfo(easy(h), i, &d);
            resultado = d;
            return r;
        }
        case CURLINFO_SLIST: {
            // The same kind bits also mark pointers that are not lists (certificate chain,
            // TLS session); reading those as a list would walk foreign memory.
            if (i != CURLINFO_COOKIELIST && i != CURLINFO_SSL_ENGINES) return std::nullopt;
            if (!g_api.easy_getinfo) return -1;
            curl_slist* lista = nullptr;
            const long r = g_api.easy_getinfo(easy(h), i, &lista);
            std::vector<std::string> copia;
            if (r == CURLE_OK)
                for (curl_slist* p = lista; p; p = p->next) copia.emplace_back(p->data ? p->data : "");
            if (lista && g_api.slist_free_all) g_api.slist_free_all(lista);
            resultado = std::move(copia);
            return r;
        }
        default:
            return std::nullopt;
    }
}

long CURL_EASY_PERFORM_OLD(HandleCurl h, const FuncaoTrace& trace, const FuncaoResultado& resultado) {
    if (!g_api.easy_setopt || !g_api.easy_perform) return -1;
    CURL* c = easy(h);
    std::vector<std::string> cabecalhos;
    std::string corpo;
    g_api.easy_setopt(c, CURLOPT_HEADERFUNCTION, &kelCurlEscreveCabecalho);
    g_api.easy_setopt(c, CURLOPT_HEADERDATA, static_cast<void*>(&cabecalhos));
    g_api.easy_setopt(c, CURLOPT_WRITEFUNCTION, &kelCurlEscreveCorpo);
    g_api.easy_setopt(c, CURLOPT_WRITEDATA, static_cast<void*>(&corpo));
    ligaTrace(c, trace);
    const long r = g_api.easy_perform(c);
    soltaColeta(c);
    if (resultado) resultado(corpo, cabecalhos);
    return r;
}

std::string CURL_EASY_ESCAPE_OLD(HandleCurl h, const std::string& texto, long tamanho) {
    if (!g_api.easy_escape) return "";
    char* s = g_api.easy_escape(easy(h), texto.c_str(), static_cast<int>(tamanho));
    if (!s) return "";
    std::string r(s);
    if (g_api.free) g_api.free(s);
    return r;
}

std::string CURL_EASY_UNESCAPE_OLD(HandleCurl h, const std::string& texto, long tamanho, long* tamanhoSaida) {
    if (!g_api.easy_unescape) return "";
    int saida = 0;
    char* s = g_api.easy_unescape(easy(h), texto.c_str(), static_cast<int>(tamanho), &saida);
    if (tamanhoSaida) *tamanhoSaida = saida;
    if (!s) return "";
    std::string r(s);  // up to the first zero byte
    if (g_api.free) g_api.free(s);
    return r;
}

HandleCurl CURL_SLIST_APPEND_OLD(HandleCurl lista, const std::string& texto) {
    if (!g_api.slist_append) return lista;
    return handle(g_api.slist_append(reinterpret_cast<curl_slist*>(lista), texto.c_str()));
}

void CURL_SLIST_FREE_ALL_OLD(HandleCurl lista) {
    if (g_api.slist_free_all && lista) g_api.slist_free_all(reinterpret_cast<curl_slist*>(lista));
}

long long CURL_GETDATE_OLD(const std::string& data) {
    if (!g_api.getdate) return -1;
    return static_cast<long long>(g_api.getdate(data.c_str(), nullptr));
}

HandleCurl CURL_MIME_INIT_OLD(HandleCurl h) { return g_api.mime_init ? handle(g_api.mime_init(easy(h))) : 0; }

HandleCurl CURL_MIME_ADDPART_OLD(HandleCurl mime) {
    if (!g_api.mime_addpart || !mime) return 0;
    return handle(g_api.mime_addpart(reinterpret_cast<curl_mime*>(mime)));
}

long CURL_MIME_DATA_OLD(HandleCurl parte, const std::string& dados, std::size_t tamanho) {
    if (!g_api.mime_data || !parte) return -1;
    return g_api.mime_data(reinterpret_cast<curl_mimepart*>(parte), dados.data(), std::min(tamanho, dados.size()));
}

long CURL_MIME_NAME_OLD(HandleCurl parte, const std::string& nome) {
    if (!g_api.mime_name || !parte) return -1;
    return g_api.mime_name(reinterpret_cast<curl_mimepart*>(parte), nome.c_str());
}

long CURL_MIME_FILENAME_OLD(HandleCurl parte, const std::string& arquivo) {
    if (!g_api.mime_filename || !parte) return -1;
    return g_api.mime_filename(reinterpret_cast<curl_mimepart*>(parte), arquivo.c_str());
}

long CURL_MIME_TYPE_OLD(HandleCurl parte, const std::string& tipo) {
    if (!g_api.mime_type || !parte) return -1;
    return g_api.mime_type(reinterpret_cast<curl_mimepart*>(parte), tipo.c_str());
}

void CURL_MIME_FREE_OLD(HandleCurl mime) {
    if (g_api.mime_free && mime) g_api.mime_free(reinterpret_cast<curl_mime*>(mime));
}

void CURL_FORMADD_OLD(HandleCurl& primeiro, HandleCurl& ultimo, const std::string& nome, const std::string&,
                      const std::string& dados, long tamanho) {
    formadd(primeiro, ultimo, nome, nullptr, dados, tamanho, nullptr);
}

void CURL_FORMADD_FILENAME_OLD(HandleCurl& primeiro, HandleCurl& ultimo, const std::string& nome,
                               const std::string& arquivo, const std::string& dados, long tamanho) {
    formadd(primeiro, ultimo, nome, &arquivo, dados, tamanho, nullptr);
}

void CURL_FORMADD_TYPE_OLD(HandleCurl& primeiro, HandleCurl& ultimo, const std::string& nome,
                           const std::string& arquivo, const std::string& dados, long tamanho,
                           const std::string& tipo) {
    formadd(primeiro, ultimo, nome, &arquivo, dados, tamanho, &tipo);
}

void CURL_FORMFREE_OLD(HandleCurl primeiro) {
    if (g_api.formfree && primeiro) g_api.formfree(reinterpret_cast<curl_httppost*>(primeiro));
}

long CURL_SEND_MAIL_OLD(HandleCurl h, const std::vector<std::string>& linhas, const FuncaoTrace& trace) {
    if (!h) return 0;
    if (!g_api.easy_setopt || !g_api.easy_perform) return -1;
    CURL* c = easy(h);
    detail::LeituraMail estado;
    estado.linhas = &linhas;
    g_api.easy_setopt(c, CURLOPT_READFUNCTION, &kelCurlLeMail);
    g_api.easy_setopt(c, CURLOPT_READDATA, static_cast<void*>(&estado));
    ligaTrace(c, trace);
    const long r = g_api.easy_perform(c);
    soltaColeta(c);
    CURL_EASY_CLEANUP_OLD(h);
    return r;
}

namespace detail {

std::size_t leMail(char* destino, std::size_t espaco, LeituraMail& estado) {
    if (!estado.linhas || espaco == 0) return 0;
    // An empty text would read as the end of the mail: go on with the next one.
    while (estado.indice < estado.linhas->size() && (*estado.linhas)[estado.indice].empty()) ++estado.indice;
    if (estado.indice >= estado.linhas->size()) return 0;
    const std::string& texto = (*estado.linhas)[estado.indice];
    const std::size_t n = std::min(espaco, texto.size() - estado.enviado);
    std::memcpy(destino, texto.data() + estado.enviado, n);
    estado.enviado += n;
    if (estado.enviado >= texto.size()) {
        ++estado.indice;
        estado.enviado = 0;
    }
    return n;
}

}  // namespace detail

}  // namespace kel
