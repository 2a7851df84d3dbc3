// The program's own call chain, for the support box of Ctrl+F1: the entry points that matter
// mark themselves with KEL_CHAMADA() and the chain lists the marks that are live. Each
// thread has its own chain; a mark is removed when its function returns or throws.
#pragma once
#include <string>
#include <vector>

namespace kel {

struct NivelChamada {
    const char* arquivo;  // __FILE__
    const char* funcao;   // __func__
    int linha;
};

class MarcaChamada {
public:
    MarcaChamada(const char* arquivo, const char* funcao, int linha);
    ~MarcaChamada();
    MarcaChamada(const MarcaChamada&) = delete;
    MarcaChamada& operator=(const MarcaChamada&) = delete;
};

#define KEL_CHAMADA_JUNTA2(a, b) a##b
#define KEL_CHAMADA_JUNTA(a, b) KEL_CHAMADA_JUNTA2(a, b)
#define KEL_CHAMADA() ::kel::MarcaChamada KEL_CHAMADA_JUNTA(kel_marca_, __LINE__)(__FILE__, __func__, __LINE__)

// The live marks of this thread, innermost first.
std::vector<NivelChamada> PILHACHAMADAS();
// The chain as the support box shows it: for each level, innermost first, CR LF then
// "<source file> => <function in lower case>(<line>)".
std::string TEXTOPILHACHAMADAS();

}  // namespace kel
