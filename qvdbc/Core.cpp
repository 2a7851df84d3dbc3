#include "qvdbc/Core.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "src/common/NumeroTexto.h"

namespace kel {

namespace {
std::string descricaoGenerica(int genericCode) {
    return genericCode == 1 ? "Argument error" : "Error " + std::to_string(genericCode);
}

std::string textoDoErro(int genericCode, int subCode, const std::string& operation) {
    return "QVDBC/" + std::to_string(genericCode) + " " + descricaoGenerica(genericCode) + ": " + operation +
           " (subcode " + std::to_string(subCode) + ")";
}

// Text of the last failed dlopen/dlsym of this thread (dlerror forgets it once read).
thread_local std::string ultimoErroBiblioteca;
thread_local int ultimoErrno = 0;
}  // namespace

QvdbcRuntimeError::QvdbcRuntimeError(int genericCode, int subCode, std::string operation,
                                     std::vector<std::string> arguments)
    : std::runtime_error(textoDoErro(genericCode, subCode, operation)),
      genericCode_(genericCode),
      subCode_(subCode),
      description_(descricaoGenerica(genericCode)),
      operation_(std::move(operation)),
      arguments_(std::move(arguments)) {}

void QVDBC_RTERRORAPI_GENERATEERROR(int genericCode, int subCode, const std::string& operation,
                                    std::vector<std::string> arguments) {
    throw QvdbcRuntimeError(genericCode, subCode, operation, std::move(arguments));
}

void QVDBC_BASEARGUMENTERROR(const std::string& operation, std::vector<std::string> arguments) {
    QVDBC_RTERRORAPI_GENERATEERROR(1, QVDBCRTERROR_SUBCODE_BASEARGUMENT, operation, std::move(arguments));
}

std::string QVDBC_VERSIONINFORMATION_GETARCHITECTURE() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__i386__)
    return "x86";
#elif defined(__aarch64__)
    return "aarch64";
#else
    return "unknown";
#endif
}

std::string QVDBC_VERSIONINFORMATION_GETCOMPILER() {
#if defined(__clang__)
    return "Clang";
#else
    return "GCC";
#endif
}

std::string QVDBC_VERSIONINFORMATION_GETOPERATINGSYSTEM() { return "Linux"; }

bool QVDBC_FORMATUINT64(std::uint64_t value, char* area, std::size_t size, std::size_t& length) {
    length = 0;
    if (!area || size < 2) return false;
    if (value == 0) {
        area[0] = '0';
        area[1] = '\0';
        length = 1;
        return true;
    }
    char digits[20];
    std::size_t n = 0;
    while (value > 0) {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    if (n + 1 > size) return false;
    for (std::size_t i = 0; i < n; ++i) area[i] = digits[n - 1 - i];
    area[n] = '\0';
    length = n;
    return true;
}

bool QVDBC_FORMATINT64(std::int64_t value, char* area, std::size_t size, std::size_t& length) {
    length = 0;
    if (value >= 0) return QVDBC_FORMATUINT64(static_cast<std::uint64_t>(value), area, size, length);
    if (!area || size < 3) return false;
    // The magnitude of -2^63 does not fit a signed value; take it in unsigned arithmetic.
    std::uint64_t magnitude = ~static_cast<std::uint64_t>(value) + 1;
    std::size_t n = 0;
    if (!QVDBC_FORMATUINT64(magnitude, area + 1, size - 1, n)) return false;
    area[0] = '-';
    length = n + 1;
    return true;
}

bool QVDBC_PARSEUINT64(std::string_view text, std::uint64_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '+') ++i;
    if (i >= text.size()) return false;
    std::uint64_t v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        unsigned d = static_cast<unsigned>(c - '0');
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    value = v;
    return true;
}

bool QVDBC_PARSEINT64(std::string_view text, std::int64_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t magnitude = 0;
    if (!QVDBC_PARSEUINT64(text.substr(i), magnitude)) return false;
    constexpr std::uint64_t limitePositivo = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > limitePositivo + 1) return false;
        value = magnitude == limitePositivo + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > limitePositivo) return false;
        value = static_cast<std::int64_t>(magnitude);
    }
    return true;
}

bool QVDBC_PARSEDOUBLE(std::string_view text, double& value) {
    value = numero::lePrefixo(text);
    return true;
}

void QvdbcTextBuffer::clear() {
    if (!borrowed_) std::free(data_);
    data_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    borrowed_ = false;
}

void QvdbcTextBuffer::makeOwned() {
    if (!borrowed_) return;
    const char* bytes = data_;
    std::int32_t n = length_;
    data_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    borrowed_ = false;
    if (n > 0) {
        reserve(static_cast<std::size_t>(n) + 1);
        std::memcpy(data_, bytes, static_cast<std::size_t>(n));
        data_[n] = '\0';
        length_ = n;
    }
}

void QvdbcTextBuffer::reserve(std::size_t n) {
    makeOwned();
    if (capacity_ >= n) return;
    std::size_t nova = capacity_;
    while (nova < n) nova += kGrowthStep;
    char* p = static_cast<char*>(std::realloc(data_, nova));
    if (!p) throw std::bad_alloc();
    if (!data_) p[0] = '\0';
    data_ = p;
    capacity_ = nova;
}

std::string_view QvdbcTextBuffer::view() const {
    if (length_ <= 0 || !data_) return {};
    return std::string_view(data_, static_cast<std::size_t>(length_));
}

void QvdbcTextBuffer::assign(const char* bytes, std::int32_t n) {
    clear();
    append(bytes, n);
}

void QvdbcTextBuffer::attach(const char* bytes, std::int32_t n) {
    clear();
    if (!bytes) return;
    if (n == -1) n = static_cast<std::int32_t>(std::strlen(bytes));
    if (n < 1) return;
    data_ = const_cast<char*>(bytes);  // never written while borrowed
    length_ = n;
    borrowed_ = true;
}

void QvdbcTextBuffer::append(const char* bytes, std::int32_t n) {
    if (!bytes) return;
    if (n == -1) n = static_cast<std::int32_t>(std::strlen(bytes));
    if (n < 1) return;
    // The source may lie inside our own bytes; keep a copy before the buffer moves.
    std::string copia;
    if (data_ && bytes >= data_ && bytes < data_ + (capacity_ ? capacity_ : static_cast<std::size_t>(length_))) {
        copia.assign(bytes, static_cast<std::size_t>(n));
        bytes = copia.data();
    }
    reserve(static_cast<std::size_t>(length_) + static_cast<std::size_t>(n) + 1);
    std::memcpy(data_ + length_, bytes, static_cast<std::size_t>(n));
    length_ += n;
    data_[length_] = '\0';
}

void QvdbcTextBuffer::append(const QvdbcTextBuffer& other) {
    if (other.length_ > 0) append(other.text());
}

std::unique_ptr<QvdbcLibraryHandle> QVDBC_OPENLIBRARY(const std::string& path) {
    dlerror();
    errno = 0;
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        ultimoErrno = errno;
        const char* e = dlerror();
        ultimoErroBiblioteca = e ? e : "";
        return nullptr;
    }
    return std::make_unique<QvdbcLibraryHandle>(h);
}

void* QVDBC_LOOKUP(const QvdbcLibraryHandle& library, const char* name) {
    dlerror();
    void* p = dlsym(library.native(), name);
    if (!p) {
        const char* e = dlerror();
        ultimoErroBiblioteca = e ? e : "";
    }
    return p;
}

void QVDBC_CLOSELIBRARY(std::unique_ptr<QvdbcLibraryHandle> library) {
    if (library && library->native()) dlclose(library->native());
}

std::string QVDBC_LASTOSERRORTEXT() {
    if (!ultimoErroBiblioteca.empty()) return ultimoErroBiblioteca;
    int antes = ultimoErrno ? ultimoErrno : errno;
    if (antes != 0) {
        const char* s = std::strerror(antes);
        if (s && *s) return s;
    }
    return "Erro " + std::to_string(static_cast<unsigned>(antes)) + " (" + std::to_string(static_cast<unsigned>(errno)) +
           "). (descrição não disponível)";
}

}  // namespace kel
