// The program's report object over our report engine: datasets with typed field lists
// (arrays, maps, open tables), a template loaded by name, report variables, preparing the
// pages and sending them to the preview, the printer or a PDF file (SaidaRelatorio.h).
// One instance serves the program at a time: PEGAOBJETOFASTREPORT creates it on first use,
// finaliza() releases it (any reference to it is then invalid), so the next report starts
// from a new instance. Plain C++.
// A report's life: INICIARRELATORIOFAST(title) -> addArray... -> loadFromResource(name) ->
// addVariavel... -> finalizaVariaveis() (or prepara()) -> exibirFast() or imprime() ->
// finaliza().
// Built-in templates: "RELATORIOCONSULTAVENDAS" (the printed sales query, dataset "aVendas",
// variables cNomeEmpresa, cDataVendas, cTotalVendas, cTotalCancelamentos) and "COMPROVANTE"
// (a receipt: dataset "aLinhas" with the one text field "linha", a monospaced line each, on
// an 80 mm page).
// Thread: GUI thread only, one report at a time. Failure: a template that does not exist is
// reported to the operator (MSGSTOP) and leaves the report without pages; the outputs
// answer false when nothing was shown, printed or written.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/CamposRelatorio.h"
#include "platform/report/Documento.h"
#include "platform/report/Modelo.h"
#include "platform/report/SaidaRelatorio.h"
#include "src/common/Valor.h"

namespace kel {

class QVFastReport {
public:
    // Registers the rows (each a list whose position i is field i; a value that is not a
    // list is a row of one field) under the name (upper case) with the expanded field list.
    // Empty rows register nothing and give no result.
    std::optional<bool> addArray(const std::string& cNome, const Lista& aLinhas, const std::string& cCampos);
    // Registers the rows of the open table of that work area, from its first row in its
    // current order, with the listed fields; false when no table is open under the alias.
    bool addDBF(const std::string& cAlias, const std::string& cCampos);
    // Registers one row: the map's keys as the field names.
    bool addHash(const std::string& cNome, const Mapa& hDados);
    // The preview (modal), with the print dialog behind its print button; true when the
    // operator printed from it.
    bool exibirFast();
    // Releases the engine and the single instance (this object).
    void finaliza();
    // Prepares the report, then the decimal separator becomes ",".
    void finalizaVariaveis();
    // Template files are not read by this engine: reported as a template not found. Clears
    // the variables and sets the decimal separator to ".".
    bool loadFromFile(const std::string& cArquivo);
    // A built-in template by name; clears the variables. False (reported) when unknown.
    bool loadFromResource(const std::string& cNome);
    void setDecimal();  // decimal separator "."
    void defineImpressaoPeloFast();  // print options cleared, print dialog on
    std::vector<std::string> defineTamanhoCampos(const std::string& cCampos) const;

    // The engine's own operations used through the class.
    // A variable shown by "[name]" in the template; a number is written with the decimal
    // separator in force when the report is prepared, a date as dd/mm/yyyy.
    void addVariavel(const std::string& cCategoria, const std::string& cNome, const Valor& v);
    void limpaVariaveis();
    // Lays the template out over the datasets and variables; false without a template.
    bool prepara();
    // Prints with the print options (the dialog when switched on); imprimeDireto() prints
    // at once on the default printer.
    bool imprime();
    bool imprimeDireto();
    bool exportaPdf(const std::string& cArquivo);
    // Properties of the engine's exports (the dot-matrix text export); kept, no export
    // here reads them.
    void defineExportacao(const std::string& cPropriedade, const Valor& v);

    // State, for callers and tests.
    const std::string& titulo() const { return titulo_; }
    int motor() const { return motor_; }  // the engine's serial number (0: none created)
    char separadorDecimal() const { return separador_; }
    const relatorio::Modelo* modelo() const { return modelo_ ? &*modelo_ : nullptr; }
    const std::vector<relatorio::Conjunto>& conjuntos() const { return dados_.conjuntos; }
    const std::vector<relatorio::Variavel>& variaveis() const { return variaveis_; }
    const relatorio::Documento& documento() const { return documento_; }
    const relatorio::OpcoesVisualizacao& opcoesVisualizacao() const { return visualizacao_; }
    const relatorio::OpcoesImpressao& opcoesImpressao() const { return impressao_; }
    const std::map<std::string, Valor>& exportacao() const { return exportacao_; }

private:
    friend QVFastReport& INICIARRELATORIOFAST(const std::string& cTitulo);
    void registra(relatorio::Conjunto c);
    bool preparado();  // prepares when something changed since the last time

    struct Valorado {
        std::string categoria, nome;
        Valor valor;
    };
    std::string titulo_, pastaDll_, idioma_, icone_;
    int motor_ = 0;
    char separador_ = ',';
    std::optional<relatorio::Modelo> modelo_;
    relatorio::Dados dados_;
    std::vector<Valorado> valores_;
    std::vector<relatorio::Variavel> variaveis_;  // as last prepared
    relatorio::Documento documento_;
    bool mudou_ = true;
    relatorio::OpcoesVisualizacao visualizacao_;
    relatorio::OpcoesImpressao impressao_;
    std::map<std::string, Valor> exportacao_;
};

// The single instance, created when there is none.
QVFastReport& PEGAOBJETOFASTREPORT();
// True while an instance exists.
bool existeObjetoFastReport();
// The single instance set up for a report with that window title, with a new engine.
QVFastReport& INICIARRELATORIOFAST(const std::string& cTitulo);
// The engine version the program answers for any installed engine library.
std::string FR_DLLFILEVERSION(const std::string& cArquivo);
// The folder of template files: the current folder's "fr3" folder, with a final slash.
std::string DIRETORIOFASTREPORT();
// A template file's backup name: ".fr3" replaced by ".bk" and the first number from 0001
// for which no file exists.
std::string NOMEBACKUPFR3(const std::string& cArquivo);
// The field names of a field list.
using relatorio::ARRAYNOMESCAMPOSFAST;
// Prepares the report and writes it as PDF (the output's file dialog is not offered).
bool EXPORTARELATORIOFASTPARAPDF(QVFastReport& oRel, const std::string& cArquivo, bool lMostraDialogo = false);

}  // namespace kel
