// The journal of a simulated card library (Scope or SiTef) as a test reads it: its extra
// entry points, the text its copy entry point hands out, its lines, its events ("# ...") and
// its violations ("# VIOLACAO ...", what the real library would refuse). Plain functions, no
// state; a missing entry point is a test failure.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace kel::teste {

// The entry point `nome` of the library loaded at `handle`; null (and a test failure) when the
// library is not loaded or lacks it.
template <class F>
F* entradaDoSimulador(void* handle, const char* nome) {
    auto* p = handle ? reinterpret_cast<F*>(dlsym(handle, nome)) : nullptr;
    if (!p) ADD_FAILURE() << "no " << nome;
    return p;
}

// The text of an entry point that copies into a buffer (n = copia(nullptr, 0) first, then
// copia(buffer, n + 1)); "" without the entry point.
inline std::string copiaDoSimulador(int32_t (*copia)(char*, int32_t)) {
    if (!copia) return "";
    const int32_t n = copia(nullptr, 0);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    copia(s.data(), n + 1);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// The journal's lines: every one, or the calls only (not the "# " events).
inline std::vector<std::string> linhasDoDiario(const std::string& diario, bool eventos = true) {
    std::vector<std::string> out;
    std::istringstream in(diario);
    for (std::string l; std::getline(in, l);)
        if (eventos || l.rfind("# ", 0) != 0) out.push_back(l);
    return out;
}

// The lines that begin with `prefixo` ("# CONFIRMADA", "# VIOLACAO", ...).
inline std::vector<std::string> linhasQueComecam(const std::string& diario, const std::string& prefixo) {
    std::vector<std::string> out;
    for (const auto& l : linhasDoDiario(diario))
        if (l.rfind(prefixo, 0) == 0) out.push_back(l);
    return out;
}

inline std::vector<std::string> violacoesDoDiario(const std::string& diario) {
    return linhasQueComecam(diario, "# VIOLACAO");
}

}  // namespace kel::teste
