// Core services of the SQL access layer QVDBC: the layer's run-time error, build
// information, a text buffer with decimal formatting and range-checked parsing, live-handle
// rings and the dynamic-library helpers.
//
// Naming rule of the whole layer: its own names are kept as they are (IQVSQLDatabase,
// QVDBC_LOADDRIVER, MYSQL_FETCH_ROW). A name that starts with "__" drops the underscores and
// lives in kel::detail (__QVDBC_MySQLDriver is kel::detail::QVDBC_MySQLDriver, the methods
// __initialize and __finalize are initialize and finalize); a name that is a C++ keyword
// gets a trailing underscore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kel {

// Subcodes of the layer's run-time error (generic code 1).
enum QvdbcSubcode : int {
    QVDBCRTERROR_SUBCODE_INVALIDARGUMENT = 1,  // unknown driver id, option, pattern, fetch mode, cache step
    QVDBCRTERROR_SUBCODE_CONVERSION = 2,       // a row value that cannot be converted
    QVDBCRTERROR_SUBCODE_INVALIDSTATE = 3,     // driver pool misuse; record arrays of different lengths
    QVDBCRTERROR_SUBCODE_NOTIMPLEMENTED = 4,   // an interface operation the class does not provide
    QVDBCRTERROR_SUBCODE_INVALIDSQLTYPE = 5,   // a MySQL column type without a layer field type
    QVDBCRTERROR_SUBCODE_BASEARGUMENT = 9999,  // wrong argument to a native operation (closed handle, range)
};

// The layer's run-time error. It is never resumed: the operation that raises it stops.
class QvdbcRuntimeError : public std::runtime_error {
public:
    QvdbcRuntimeError(int genericCode, int subCode, std::string operation, std::vector<std::string> arguments);

    const std::string& subsystem() const { return subsystem_; }  // "QVDBC"
    int genericCode() const { return genericCode_; }
    int subCode() const { return subCode_; }
    const std::string& description() const { return description_; }
    const std::string& operation() const { return operation_; }
    // The error's own copy of the arguments of the call, as text.
    const std::vector<std::string>& arguments() const { return arguments_; }
    int osCode() const { return 0; }

private:
    std::string subsystem_ = "QVDBC";
    int genericCode_;
    int subCode_;
    std::string description_;
    std::string operation_;
    std::vector<std::string> arguments_;
};

// Raises the layer's run-time error.
[[noreturn]] void QVDBC_RTERRORAPI_GENERATEERROR(int genericCode, int subCode, const std::string& operation,
                                                 std::vector<std::string> arguments = {});
// The base argument error of the native operations: generic code 1, subcode 9999.
[[noreturn]] void QVDBC_BASEARGUMENTERROR(const std::string& operation, std::vector<std::string> arguments = {});

// Build information. Only the architecture text is used (the default driver folder).
std::string QVDBC_VERSIONINFORMATION_GETARCHITECTURE();
std::string QVDBC_VERSIONINFORMATION_GETCOMPILER();
std::string QVDBC_VERSIONINFORMATION_GETOPERATINGSYSTEM();

// Decimal form of a number into `area` of `size` bytes, closed by a zero byte; `length`
// receives the characters written. False when it does not fit (size below 2 included).
bool QVDBC_FORMATUINT64(std::uint64_t value, char* area, std::size_t size, std::size_t& length);
bool QVDBC_FORMATINT64(std::int64_t value, char* area, std::size_t size, std::size_t& length);

// Range-checked parses of a whole text. Unsigned: leading blanks, one "+", then digits only.
// Signed: leading blanks, one sign, then the unsigned parse. False on any failure.
bool QVDBC_PARSEUINT64(std::string_view text, std::uint64_t& value);
bool QVDBC_PARSEINT64(std::string_view text, std::int64_t& value);
// The same with the range of an 8, 16, 32 or 64-bit integer type.
template <class T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
bool QVDBC_PARSE(std::string_view text, T& value) {
    if constexpr (std::is_unsigned_v<T>) {
        std::uint64_t v = 0;
        if (!QVDBC_PARSEUINT64(text, v) || v > static_cast<std::uint64_t>(static_cast<T>(-1))) return false;
        value = static_cast<T>(v);
    } else {
        std::int64_t v = 0;
        if (!QVDBC_PARSEINT64(text, v)) return false;
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            return false;
        value = static_cast<T>(v);
    }
    return true;
}
// The standard decimal conversion of the longest prefix that forms a number; never fails
// (a text without such a prefix gives 0).
bool QVDBC_PARSEDOUBLE(std::string_view text, double& value);

// A growing text buffer that either owns its bytes (always followed by a zero byte) or
// borrows someone else's bytes without copying; a borrowed buffer copies on its first write.
class QvdbcTextBuffer {
public:
    static constexpr std::size_t kGrowthStep = 16384;

    QvdbcTextBuffer() = default;
    QvdbcTextBuffer(const QvdbcTextBuffer&) = delete;
    QvdbcTextBuffer& operator=(const QvdbcTextBuffer&) = delete;
    ~QvdbcTextBuffer() { clear(); }

    void clear();
    void makeOwned();
    void reserve(std::size_t n);
    std::int32_t length() const { return length_; }
    std::size_t capacity() const { return capacity_; }
    bool borrowed() const { return borrowed_; }
    std::string_view view() const;
    std::string text() const { return std::string(view()); }

    // n = -1: up to the first zero byte; n < 1 otherwise: nothing.
    void assign(const char* bytes, std::int32_t n);
    void attach(const char* bytes, std::int32_t n);
    void append(const char* bytes, std::int32_t n);
    void append(std::string_view s) { append(s.data(), static_cast<std::int32_t>(s.size())); }
    void append(const QvdbcTextBuffer& other);

    template <class T>
        requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
    void assignNumber(T value) {
        clear();
        appendNumber(value);
    }
    template <class T>
        requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
    void appendNumber(T value) {
        char area[22];
        std::size_t n = 0;
        bool ok = std::is_signed_v<T> ? QVDBC_FORMATINT64(static_cast<std::int64_t>(value), area, sizeof area, n)
                                      : QVDBC_FORMATUINT64(static_cast<std::uint64_t>(value), area, sizeof area, n);
        if (ok) append(area, static_cast<std::int32_t>(n));
    }
    template <class T>
        requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
    bool parse(T& value) const {
        return QVDBC_PARSE(view(), value);
    }
    bool parse(double& value) const { return QVDBC_PARSEDOUBLE(view(), value); }

private:
    char* data_ = nullptr;
    std::int32_t length_ = 0;
    std::size_t capacity_ = 0;
    bool borrowed_ = false;
};

// A circular, doubly linked ring of values; new nodes go at the end (in front of the head).
template <class T>
class QvdbcHandleRing {
public:
    struct Node {
        T value;
        Node* prev;
        Node* next;
    };

    QvdbcHandleRing() = default;
    QvdbcHandleRing(const QvdbcHandleRing&) = delete;
    QvdbcHandleRing& operator=(const QvdbcHandleRing&) = delete;
    ~QvdbcHandleRing() {
        while (head_) remove(head_->value);
    }

    Node* add(T value) {
        Node* n = new Node{value, nullptr, nullptr};
        if (!head_) {
            n->prev = n->next = n;
            head_ = n;
        } else {
            n->next = head_;
            n->prev = head_->prev;
            head_->prev->next = n;
            head_->prev = n;
        }
        return n;
    }
    // Unlinks and frees the first node holding the value; nothing when none does.
    void remove(const T& value) {
        if (!head_) return;
        Node* n = head_;
        do {
            if (n->value == value) {
                if (n->next == n) {
                    head_ = nullptr;
                } else {
                    n->prev->next = n->next;
                    n->next->prev = n->prev;
                    if (n == head_) head_ = n->next;
                }
                delete n;
                return;
            }
            n = n->next;
        } while (n != head_);
    }
    Node* head() const { return head_; }
    bool empty() const { return head_ == nullptr; }
    static Node* next(Node* n) { return n->next; }
    static Node* previous(Node* n) { return n->prev; }
    static const T& value(Node* n) { return n->value; }

private:
    Node* head_ = nullptr;
};

// Dynamic libraries. The handle is owned: closing releases the holder.
class QvdbcLibraryHandle {
public:
    explicit QvdbcLibraryHandle(void* h) : h_(h) {}
    void* native() const { return h_; }

private:
    void* h_;
};
// dlopen with immediate binding; nothing on failure (the error text is kept for
// QVDBC_LASTOSERRORTEXT).
std::unique_ptr<QvdbcLibraryHandle> QVDBC_OPENLIBRARY(const std::string& path);
void* QVDBC_LOOKUP(const QvdbcLibraryHandle& library, const char* name);
void QVDBC_CLOSELIBRARY(std::unique_ptr<QvdbcLibraryHandle> library);
// The text of the last failed library operation of this thread; without one the system's
// text for errno, else "Erro N (M). (descrição não disponível)".
std::string QVDBC_LASTOSERRORTEXT();

}  // namespace kel
