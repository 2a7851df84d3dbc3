// Operator-facing message boxes, seen from the core. The GUI layer installs the real boxes;
// tests install a scripted operator. The core links no GUI code.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "src/common/Restaura.h"

namespace kel {

enum class Icone { Exclamacao, Informacao, Parada, Pergunta };

struct Caixa {
    Icone icone = Icone::Exclamacao;
    std::string titulo;  // empty: the GUI's default title for the kind of box
    std::string texto;   // Windows-1252
    std::vector<std::string> botoes;  // empty: a single OK
};

class Alertas {
public:
    virtual ~Alertas() = default;
    // Shows a modal box and returns the index of the button pressed (0 for OK);
    // -1 when it was closed without a choice.
    virtual int mostra(const Caixa& caixa) = 0;
};

// The installed implementation; without one, boxes go to standard error and answer -1.
Alertas& alertas();
// nullptr: back to standard error.
void instalaAlertas(std::shared_ptr<Alertas> a);
// The same for a scope: the boxes installed before come back when the guard ends.
Restaura trocaAlertas(std::shared_ptr<Alertas> a);

// Short forms used throughout the core.
void MSGALERT(const std::string& texto, const std::string& titulo = "");
void MSGINFO(const std::string& texto, const std::string& titulo = "");
void MSGSTOP(const std::string& texto, const std::string& titulo = "");
bool MSGYESNO(const std::string& texto, const std::string& titulo = "");

}  // namespace kel
