// A card library loaded from a file (a Windows DLL becomes a shared object opened with
// dlopen), and the pieces every binding of one needs: the per-call load, the lookup of a
// procedure by name and the copies of the caller's texts the library may write into.
// Nothing here throws or keeps state; the caller says what a failed load shows the operator.
// Thread: whatever the library allows; these pieces add no lock.
#pragma once
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kel::win {

// Opens `arquivo` now, its symbols kept to itself. nullptr when it cannot, with `erro` set
// to the file and the loader's reason.
inline void* abreBiblioteca(const std::string& arquivo, std::string& erro) {
    dlerror();
    void* h = dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        erro = arquivo;
        erro += ": ";
        erro += e ? e : "erro desconhecido";
    }
    return h;
}

// Closes what abreBiblioteca opened; nothing for nullptr.
inline void fechaBiblioteca(void* handle) {
    if (handle) dlclose(handle);
}

// The procedure `nome` with the type F, or nullptr when the handle is null or lacks it.
template <class F>
F* resolve(void* handle, const char* nome) {
    if (!handle) return nullptr;
    return reinterpret_cast<F*>(dlsym(handle, nome));
}

// One load of the library for one call, released at the end of the call by `libera`.
class Carga {
public:
    Carga(void* handle, void (*libera)(void*)) : h_(handle), libera_(libera) {}
    ~Carga() { libera_(h_); }
    Carga(const Carga&) = delete;
    Carga& operator=(const Carga&) = delete;
    void* handle() const { return h_; }

private:
    void* h_;
    void (*libera_)(void*);
};

// Calls the procedure `nome` of type F on an open handle: its answer (0 for a procedure that
// answers nothing), or nullopt when the handle is null or lacks it.
template <class F, class... A>
std::optional<int32_t> chama(void* handle, const char* nome, A... args) {
    F* f = resolve<F>(handle, nome);
    if (!f) return std::nullopt;
    if constexpr (std::is_void_v<decltype(f(args...))>) {
        f(args...);
        return 0;
    } else {
        return f(args...);
    }
}

// An input text: the library's type is char*, so it gets a copy it may write into.
class Texto {
public:
    explicit Texto(const std::string& s) : v_(s.begin(), s.end()) { v_.push_back(0); }
    char* p() { return v_.data(); }

private:
    std::vector<char> v_;
};

// A caller's pre-filled buffer: the library sees the caller's bytes and a NUL, at least
// `largura` bytes before it. At the end the caller gets back as many bytes as it gave
// (`ateZero` false) or the library's text up to its NUL (`ateZero` true).
class Buffer {
public:
    Buffer(std::string& s, std::size_t largura, bool ateZero = false)
        : s_(s), v_(std::max(s.size(), largura) + 1, 0), ateZero_(ateZero) {
        std::copy(s.begin(), s.end(), v_.begin());
    }
    ~Buffer() {
        if (ateZero_)
            s_.assign(v_.data(), ::strnlen(v_.data(), v_.size()));
        else
            s_.assign(v_.data(), s_.size());
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    char* p() { return v_.data(); }

private:
    std::string& s_;
    std::vector<char> v_;
    bool ateZero_;
};

}  // namespace kel::win
