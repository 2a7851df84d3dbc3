// The Scope back-end's own operator dialogs, seen from the back-end: the try-again question
// after an operation that was not approved, the bill payment's brand list and the
// digital-wallet menu. Plain C++, Windows-1252 text, no Qt, in the shape of
// src/dialogs/Dialogos.h: the program installs the Qt implementation
// (src/dialogs/OperadorQt.h), tests install a recorded operator; without one nothing is
// chosen, after a line to standard error.
// Thread: GUI thread only; each dialog is modal, registers its own closing with the
// transaction time-out (which closes it as left without a choice) and returns when closed.
// Failure: leaving a dialog is an answer, never an error.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/common/Restaura.h"

namespace kel {

// The way the brand list was closed: its three buttons (any other way out counts as Sair).
enum class BotaoBandeira { Seleciona, CodigoBarras, Sair };
struct EscolhaBandeira {
    BotaoBandeira botao = BotaoBandeira::Sair;
    int nLinha = 0;  // Seleciona: the row (1-based) it was pressed on
};

class DialogosScope {
public:
    virtual ~DialogosScope() = default;
    // "Transação não aprovada!": the text and "DESEJA TENTAR NOVAMENTE ?"; true for "Sim".
    virtual bool tentarNovamente(const std::string& cTexto) = 0;
    // The brands (code, name) in a grid with "Seleciona", "Código de Barras" and "Sair".
    virtual EscolhaBandeira escolheBandeira(const std::vector<std::pair<int, std::string>>& aBandeiras) = 0;
    // One button per item, with the keys 1 to 9 and A to F: the chosen item (1-based), 0 when left.
    virtual int menuCarteiras(const std::vector<std::string>& aItens) = 0;
};

// The installed implementation; nullptr puts back the one without an operator.
DialogosScope& dialogosScope();
void instalaDialogosScope(std::shared_ptr<DialogosScope> d);
// The same for a scope: what was installed comes back when the guard ends.
Restaura trocaDialogosScope(std::shared_ptr<DialogosScope> d);

}  // namespace kel
