// The selection of the card brands offered for bill payment and of the products of a fleet
// card (ValeCard), as the configuration dialog asks for it: the technician marks rows of a
// list {mark, code, name} ("*" marked, a blank not) and confirms, or leaves. Plain C++,
// Windows-1252 text, no Qt, in the shape of src/dialogs/Dialogos.h: the program installs
// the Qt dialog (src/dialogs/OperadorQt.h), tests a recorded operator; without one nothing
// changes, after a line to standard error.
// Thread: GUI thread only; the dialog is modal over the configuration dialog. Failure:
// leaving is an answer (the list stays as it was), never an error.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "src/common/Restaura.h"
#include "src/common/Valor.h"

namespace kel {

namespace selecao {

inline constexpr const char* kBandeiras = "Bandeiras";

// "Seleção de Bandeiras", or "Seleção de Produtos - " and the product kind.
std::string titulo(const std::string& cTipo);
// The third column's heading: "Nome da Bandeira" or "Descrição do Produto".
std::string colunaNome(const std::string& cTipo);
bool marcada(const Valor& linha);

// What Ok finds: a list with no marked row is refused with the alert to show.
struct Confirmacao {
    bool ok = true;
    std::string cTexto, cTitulo;
};
Confirmacao CONFIRMADADOS(const Lista& aLista, const std::string& cTipo);

}  // namespace selecao

class DialogoSelecaoDados {
public:
    virtual ~DialogoSelecaoDados() = default;
    // The rows shown with their marks: the rows as Ok confirmed them (at least one marked),
    // nothing when left.
    virtual std::optional<Lista> seleciona(const Lista& aLista, const std::string& cTipo) = 0;
};

// The installed implementation; nullptr puts back the one without an operator.
DialogoSelecaoDados& dialogoSelecaoDados();
void instalaDialogoSelecaoDados(std::shared_ptr<DialogoSelecaoDados> d);
// The same for a scope: what was installed comes back when the guard ends.
Restaura trocaDialogoSelecaoDados(std::shared_ptr<DialogoSelecaoDados> d);

// The caller's list becomes the confirmed rows; it stays as it was when the dialog is left.
void SELECIONADADOS(Lista& aLista, const std::string& cTipo);

}  // namespace kel
