// The outcome of an engine operation that depends on files and the system: success, or the
// kind of failure and a detail for the operator or the log. Programming faults (a field that
// does not exist) are exceptions instead.
#pragma once
#include <string>
#include <utility>

namespace kel::dbf {

enum class Falha {
    Nenhuma,
    NaoEncontrado,  // the file does not exist
    EmUso,          // another holder has it (lock conflict, access denied)
    Danificado,     // not a DBF or not one of our bags, truncated, or a count beyond the end
    Invalido,       // a structure or key expression the engine does not take
    Erro            // any other failure of the system (a read or write refused)
};

class Resultado {
public:
    Resultado() = default;  // success
    Resultado(Falha falha, std::string detalhe) : falha_(falha), detalhe_(std::move(detalhe)) {}
    explicit operator bool() const { return falha_ == Falha::Nenhuma; }
    Falha falha() const { return falha_; }
    const std::string& detalhe() const { return detalhe_; }

private:
    Falha falha_ = Falha::Nenhuma;
    std::string detalhe_;
};

}  // namespace kel::dbf
