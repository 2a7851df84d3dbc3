/*
 * Checks the operator's choice of sales report and carries it out. CONFIRMARELATORIO drives the
 * rest: it validates the fields, then the period, then looks for sales, and only then opens the
 * on-screen query or generates the text. A failed check shows its alert and ends the sequence.
 */
#include "src/dialogs/RelatorioVendas.h"

#include "src/common/Alertas.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/VendasDia.h"

namespace kel {

namespace {

// Characters other than digits are skipped, so " 9" and "9 " both give 9 and blanks alone give 0.
// Callers pass at most four characters, which keeps the int from overflowing.
int valor(const std::string& s) {
    int n = 0;
    for (char c : s)
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    return n;
}

bool soDigitosOuBrancos(const std::string& s) {
    for (char c : s)
        if (!(c >= '0' && c <= '9') && c != ' ') return false;
    return true;
}

// hhmm of the end against the start, as the closing's walk compares them
}  // namespace

Data dataDoCampo(const std::string& cTexto) {
    std::string dig;
    for (char ch : cTexto)
        if (ch >= '0' && ch <= '9') dig += ch;
        else if (ch != '/' && ch != ' ') return {};
    if (dig.size() != 8) return {};
    // Data takes year, month, day: "05/03/2024" leaves the digits 05032024, read as 2024, 3 and 5.
    const Data d{valor(dig.substr(4, 4)), valor(dig.substr(2, 2)), valor(dig.substr(0, 2))};
    return d.valida() ? d : Data{};
}

namespace relatorio_vendas {

bool DATAVALIDA(const Data& d) {
    if (d.valida()) return true;
    MSGALERT("Data inválida!", "Atenção");
    return false;
}

bool HORAVALIDA(const std::string& cHora) {
    // Padding guarantees four characters; without it substr(2, 2) would throw on a text shorter
    // than two.
    const std::string h = PadR(cHora, 4);
    if (cHora.size() <= 4 && soDigitosOuBrancos(h) && valor(h.substr(0, 2)) <= 23 && valor(h.substr(2, 2)) <= 59)
        return true;
    MSGALERT("Hora inválida!", "Atenção");
    return false;
}

}  // namespace relatorio_vendas

bool PERIODOVALIDO(const EscolhaRelatorio& e) {
    if (e.nTipo != kRelatorioFechamento) return true;
    const PeriodoVendas& p = e.periodo;
    // Both instants are fixed-width texts, so comparing them as strings follows time; equal
    // instants pass.
    if (instanteVendas(p.dFim, p.cHoraFim) >= instanteVendas(p.dInicio, p.cHoraInicio)) return true;
    MSGALERT("Período final deve ser maior ou igual ao inicial!", "Atenção");
    return false;
}

bool EXISTEMDADOS(const EscolhaRelatorio& e) {
    bool existe = false;
    if (e.nTipo == kRelatorioFechamento) {
        existe = existeVendaNoPeriodo(e.periodo);
    } else {
        PeriodoVendas dia;
        dia.dInicio = dia.dFim = e.periodo.dInicio;
        existe = existeVendaNoPeriodo(dia);
    }
    if (!existe) MSGALERT("Não existem dados para a data selecionada!", "Atenção");
    return existe;
}

bool CONFIRMARELATORIO(const EscolhaRelatorio& e, std::string& cTexto) {
    namespace rv = relatorio_vendas;
    cTexto.clear();
    const bool lFechamento = e.l40Colunas && e.nTipo == kRelatorioFechamento;
    EscolhaRelatorio verificada = e;
    // For the on-screen query the kind is cleared, so a closing kind still held in the choice does
    // not bring in the end of the period.
    if (!lFechamento) verificada.nTipo = e.l40Colunas ? e.nTipo : 0;
    if (!rv::DATAVALIDA(e.periodo.dInicio)) return false;
    if (lFechamento && (!rv::HORAVALIDA(e.periodo.cHoraInicio) || !rv::DATAVALIDA(e.periodo.dFim) ||
                        !rv::HORAVALIDA(e.periodo.cHoraFim)))
        return false;
    if (!PERIODOVALIDO(verificada) || !EXISTEMDADOS(verificada)) return false;
    if (!e.l40Colunas) {
        BROWSECONSULTA(e.periodo.dInicio);
        return true;
    }
    // The action captures the local lFechamento by reference, so it has to run before this
    // function returns.
    EXECUTACOMAVISO({"Gerando relatório..."}, [&] {
        if (lFechamento) GERARELATORIOFECHAMENTOPDV(e.periodo, cTexto);
        else GERARELATORIO40COLUNAS(e.periodo.dInicio, e.nTipo, cTexto);
    });
    return true;
}

void BROWSECONSULTA(const Data& dData) { browseVendas().consultaRelatorio(dData); }

}  // namespace kel
