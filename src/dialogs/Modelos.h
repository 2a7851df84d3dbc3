// Dialog templates: what a resource dialog holds (its controls by numeric id, kind and
// geometry in pixels of the client area). Plain data, no Qt: screens describe their dialogs
// here and src/dialogs/Dialogo.h builds them.
// Thread: GUI thread only (one process-wide table). Failure: an unknown name gives nullptr.
#pragma once
#include <string>
#include <vector>

namespace kel::dialogos {

// Pasta: a tab control; Marca: a check box (caption in `texto`); Combo: a drop-down list.
enum class TipoControle { Texto, Grupo, Botao, Entrada, Grade, Imagem, Pasta, Marca, Combo };
enum class Alinhamento { Esquerda, Centro, Direita };

struct ControleModelo {
    int id = 0;
    TipoControle tipo = TipoControle::Texto;
    int x = 0, y = 0, w = 0, h = 0;
    std::string texto;  // caption (CR LF breaks lines; '&' marks the hot letter)
    Alinhamento alinhamento = Alinhamento::Esquerda;
    std::string bitmap;            // buttons: bitmap resource
    bool textoAoLado = false;      // buttons: text right of the bitmap (else below it)
};
struct ModeloDialogo {
    std::string nome;
    std::string titulo;
    int largura = 0, altura = 0;
    std::vector<ControleModelo> controles;  // group boxes first: later controls lie on top
};

// One control of a template.
ControleModelo controle(int id, TipoControle tipo, int x, int y, int w, int h, std::string texto = {},
                        Alinhamento alinhamento = Alinhamento::Esquerda);
// A button: its bitmap resource, and its text right of the bitmap (`textoAoLado`) or below it.
ControleModelo botao(int id, int x, int y, int w, int h, std::string texto, std::string bitmap = {},
                     bool textoAoLado = false);

// Adds or replaces a template (other screens bring theirs).
void registraModelo(ModeloDialogo m);
const ModeloDialogo* modelo(const std::string& cNome);

}  // namespace kel::dialogos
