// A laid-out report: pages of boxes in millimetres from the page's top left corner, each a
// text (Windows-1252) in a font and alignment, with an optional fill and frame. What the
// preview, the printer and the PDF paint; plain C++.
// Thread: any. Failure: none (plain data).
#pragma once
#include <string>
#include <vector>

namespace kel::relatorio {

enum class Alinha { Esquerda, Centro, Direita };

struct Fonte {
    std::string familia = "Arial";
    double pontos = 8;
    bool negrito = false;
};

inline constexpr long kSemCor = -1;

struct Caixa {
    double x = 0, y = 0, w = 0, h = 0;  // mm
    std::string texto;
    Fonte fonte;
    Alinha alinha = Alinha::Esquerda;
    long fundo = kSemCor;  // Windows colour value (red in the low byte)
    bool moldura = false;
};

struct Pagina {
    std::vector<Caixa> caixas;
};

struct Documento {
    std::string titulo;
    double largura = 210, altura = 297;  // mm
    std::vector<Pagina> paginas;
};

}  // namespace kel::relatorio
