// A report template and its layout: bands of boxes in millimetres (a page header repeated
// on every page, one data band per row of a dataset, a summary band after the rows), the
// datasets and variables that fill them, and the layout that turns them into the pages of
// a Documento. Plain C++.
// Texts of a template's boxes are literals with fields in brackets: "[name]" a variable,
// "[Page#]" the page number, "[TotalPages#]" the page count, "[Date]" the day of the
// layout (dd/mm/yyyy). A bracket that names nothing known stays as it is.
// Thread: any. Failure: none; a missing dataset lays out no rows, a missing field an empty
// cell.
#pragma once
#include <string>
#include <vector>

#include "platform/report/Documento.h"
#include "src/common/Data.h"
#include "src/common/Valor.h"

namespace kel::relatorio {

// One box of a band, placed from the band's top left corner inside the margins.
struct Elemento {
    double x = 0, y = 0, w = 0, h = 0;
    std::string texto;    // literal with bracket fields
    std::string campo;    // data band: the dataset field shown in place of the text
    std::string picture;  // numbers of `campo`: the picture they are shown with
    Fonte fonte;
    Alinha alinha = Alinha::Esquerda;
    long fundo = kSemCor;
    bool moldura = false;
};

struct Banda {
    double altura = 0;
    std::vector<Elemento> elementos;
};

struct Modelo {
    std::string nome;    // the name a template is loaded by
    std::string titulo;  // the document's title
    double largura = 210, altura = 297, margem = 10;
    Banda cabecalho;      // on top of every page
    std::string dataset;  // the dataset of the data band (names compare without case)
    Banda dados;
    Banda resumo;  // after the last row, on a new page when it does not fit
};

// A dataset: its field names and rows, each row a list whose position i is field i.
struct Conjunto {
    std::string nome;
    std::vector<std::string> campos;
    std::vector<Lista> linhas;
};

struct Variavel {
    std::string categoria, nome;
    std::string valor;  // the text shown
};

struct Dados {
    std::vector<Conjunto> conjuntos;
    std::vector<Variavel> variaveis;
    Data dia;  // for "[Date]"
};

Documento monta(const Modelo& m, const Dados& d);

}  // namespace kel::relatorio
