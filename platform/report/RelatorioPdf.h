// The report kit's stand-in: a columned report laid out in millimetres on A4 portrait
// (10 mm margins), with a header band repeated on every page (company, issue date, subtitle,
// page number and the framed column header row), one 4 mm line per row and boxed totals
// after the data; rendered to a PDF file with Qt's PDF writer.
// Thread: any thread, one report object per thread (QPdfWriter and QPainter on an image-free
// device). Failure: geraPdf() returns false when the file cannot be written.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace kel::relatorio {

enum class Alinha { Esquerda, Centro, Direita };

struct Coluna {
    std::string cabecalho;  // Windows-1252
    double mm = 20;
    Alinha alinha = Alinha::Esquerda;
};

struct Relatorio {
    std::string empresa, emitido, subtitulo;  // header band texts (Windows-1252)
    std::vector<Coluna> colunas;
    std::vector<std::vector<std::string>> linhas;             // cells already formatted
    std::vector<std::pair<std::string, std::string>> totais;  // label, value
    // Colours as Windows values (red in the low byte).
    long corCabecalho = 13434828, corTotais = 13434879;

    int paginas() const;  // the pages the report takes
    bool geraPdf(const std::string& arquivo) const;
};

}  // namespace kel::relatorio
