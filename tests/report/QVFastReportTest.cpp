// The report class without Qt: its single instance and engine, datasets, templates,
// variables, the layout of the built-in templates, and the printed sales query sent to a
// recorded output.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/report/ModelosEmbutidos.h"
#include "platform/report/QVFastReport.h"
#include "sales_rows/VendasFixture.h"
#include "src/common/Relogio.h"
#include "src/dialogs/ImpressaoVendas.h"
#include "support/AlertasGravados.h"
#include "support/SaidaRelatorioGravada.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

using relatorio::Alinha;
using relatorio::Caixa;
using relatorio::Documento;

const Data kDia{2024, 3, 6};

// The boxes of a page whose text is exactly `t`.
std::vector<const Caixa*> comTexto(const relatorio::Pagina& p, const std::string& t) {
    // The pointers lead into the page's own boxes, so the page must outlive the result. The match
    // is exact: a total with leading blanks is not the same text as a row's amount.
    std::vector<const Caixa*> r;
    for (const auto& c : p.caixas)
        if (c.texto == t) r.push_back(&c);
    return r;
}

const Caixa& uma(const relatorio::Pagina& p, const std::string& t) {
    // An empty box stands in when the text is not found, so the returned reference stays valid and
    // the test goes on to report its other failures. With duplicates the failure is recorded and
    // the first box is used.
    static const Caixa nada;
    const auto v = comTexto(p, t);
    EXPECT_EQ(v.size(), 1u) << t;
    return v.empty() ? nada : *v.front();
}

LinhaVenda linha(const std::string& hora, const std::string& controle, double valor, const std::string& status) {
    // Starts from the default row, so the columns not set here keep their defaults. The
    // venda_linha positions count from 1 and the row from 0, hence the - 1 on each.
    LinhaVenda l = LINHAPADRAOVENDAS();
    l[venda_linha::Hora - 1] = Valor(hora);
    // The control number is padded to 20 characters, as a fixed-width field holds it. The layout
    // tests look for the bare "000103", so they also check that the padding is not shown.
    l[venda_linha::Controle - 1] = Valor(PadR(controle, 20));
    l[venda_linha::Valor - 1] = Valor(valor, 2);
    l[venda_linha::Status - 1] = Valor(status);
    return l;
}

class RelatorioFast : public ::testing::Test {
protected:
    void TearDown() override {
        // The report instance is shared by the whole process, so one left by a test that stopped
        // early would reach the next. It is asked for first because some tests have already
        // released theirs.
        if (existeObjetoFastReport()) PEGAOBJETOFASTREPORT().finaliza();
    }
    // The clock stands at 14:07:09 of kDia for as long as the fixture lives, which makes "Emitido
    // em 06/03/2024" predictable.
    Restaura relogio_ = relogio::trocaAgora([] { return DataHora{kDia, 14, 7, 9, 0}; });
};

TEST_F(RelatorioFast, CadaRelatorioTemInstanciaEMotorNovos) {
    EXPECT_FALSE(existeObjetoFastReport());
    QVFastReport& a = INICIARRELATORIOFAST("Consulta de Vendas");
    EXPECT_EQ(&a, &PEGAOBJETOFASTREPORT());
    EXPECT_EQ(a.titulo(), "Consulta de Vendas");
    const int motorA = a.motor();
    EXPECT_GT(motorA, 0);
    // The dataset is there only so that the check for an empty list on the second report proves
    // something.
    a.addArray("x", Lista{Lista{Valor("1")}}, "c,C");
    a.finaliza();
    EXPECT_FALSE(existeObjetoFastReport());

    QVFastReport& b = INICIARRELATORIOFAST("Comprovante");
    // The engine number must grow, not merely be valid: a released engine's number is not handed
    // out again.
    EXPECT_GT(b.motor(), motorA);
    EXPECT_TRUE(b.conjuntos().empty()) << "nothing of the first report is left";
    // a report not released keeps the instance; the next start sets it up again
    QVFastReport& c = INICIARRELATORIOFAST("Outro");
    EXPECT_EQ(&b, &c);
    EXPECT_EQ(c.titulo(), "Outro");
    EXPECT_EQ(FR_DLLFILEVERSION("relatorios.dll"), "1.4.1405.6");
}

TEST_F(RelatorioFast, ConjuntosDeArrayMapaETabelaVazia) {
    QVFastReport& o = INICIARRELATORIOFAST("t");
    // An empty list is neither success nor failure: the answer has no value and no dataset is
    // registered. That is why the result is an optional and not a plain bool.
    EXPECT_EQ(o.addArray("aVendas", Lista{}, kCamposConsultaVendas), std::nullopt);
    EXPECT_TRUE(o.conjuntos().empty());
    EXPECT_EQ(o.addArray("aVendas", Lista{linha("10:00:00", "C1", 1, "AUTORIZADO")}, kCamposConsultaVendas),
              std::optional<bool>(true));
    ASSERT_EQ(o.conjuntos().size(), 1u);
    // Dataset names are kept in capitals, so "aVendas" and "AVENDAS" below are the same dataset
    // and the second call replaces the first.
    EXPECT_EQ(o.conjuntos()[0].nome, "AVENDAS");
    // The field list names eight columns while the row has ten positions. The row is stored whole,
    // not cut to the fields.
    EXPECT_EQ(o.conjuntos()[0].campos.size(), 8u);
    EXPECT_EQ(o.conjuntos()[0].linhas[0].size(), 10u) << "the row keeps its positions";
    // the same name again replaces the dataset
    o.addArray("AVENDAS", Lista{linha("1", "a", 1, "A"), linha("2", "b", 2, "A")}, kCamposConsultaVendas);
    ASSERT_EQ(o.conjuntos().size(), 1u);
    EXPECT_EQ(o.conjuntos()[0].linhas.size(), 2u);
    Mapa h;
    h.set("loja", Valor("LOJA"));
    h.set("total", Valor(12.5, 2));
    EXPECT_TRUE(o.addHash("hDados", h));
    ASSERT_EQ(o.conjuntos().size(), 2u);
    // A map has no field list of its own, so its keys become the fields.
    EXPECT_EQ(o.conjuntos()[1].campos, (std::vector<std::string>{"loja", "total"}));
    EXPECT_FALSE(o.addDBF("NAOABERTA", "x,C")) << "no table under that alias";
    EXPECT_EQ(o.defineTamanhoCampos("valor,N")[0], "valor,N,20,5");
}

TEST_F(RelatorioFast, ModeloDesconhecidoEArquivoSaoRecusados) {
    ComAlertas alertas;
    QVFastReport& o = INICIARRELATORIOFAST("t");
    // Set before the failing load on purpose: a refused template must also clear the variables
    // already given, which the next check but one relies on.
    o.addVariavel("Sistema", "cX", Valor("1"));
    EXPECT_FALSE(o.loadFromResource("ARQUIVODETEXTOFAST"));
    EXPECT_TRUE(o.variaveis().empty() && o.modelo() == nullptr);
    ASSERT_EQ(alertas->caixas.size(), 1u);
    EXPECT_NE(alertas->caixas[0].texto.find("ARQUIVODETEXTOFAST"), std::string::npos);
    // With no template there is nothing to lay out, so preparing fails, and showing must fail too
    // without reaching the output.
    EXPECT_FALSE(o.prepara());
    {
        ComSaidaRelatorio saida;
        EXPECT_FALSE(o.exibirFast());
        EXPECT_TRUE(saida->saidas.empty()) << "nothing to show is not shown";
    }
    EXPECT_EQ(o.separadorDecimal(), ',');
    EXPECT_FALSE(o.loadFromFile("vendas.fr3"));
    // Loading from a file switches the decimal separator to a point even when the file is refused.
    // A caller that stops here keeps the point until finalizaVariaveis has run.
    EXPECT_EQ(o.separadorDecimal(), '.');
    EXPECT_EQ(alertas->caixas.size(), 2u);
    // Template names are found whatever their case: the other tests ask for this one in capitals.
    EXPECT_TRUE(o.loadFromResource("relatorioconsultavendas"));
    ASSERT_NE(o.modelo(), nullptr);
    o.finalizaVariaveis();
    EXPECT_EQ(o.separadorDecimal(), ',');
}

TEST_F(RelatorioFast, VariavelNumericaUsaOSeparadorAoPreparar) {
    QVFastReport& o = INICIARRELATORIOFAST("t");
    o.loadFromResource("RELATORIOCONSULTAVENDAS");
    // From here numbers are turned into text with a point. finalizaVariaveis prepares the report
    // with it and afterwards the comma is back, so the order of these calls decides how 12.5 is
    // written.
    o.setDecimal();
    o.addVariavel("Sistema", "cTotalVendas", Valor(12.5, 2));
    o.addVariavel("Sistema", "cNomeEmpresa", Valor("[Page#] [cTotalVendas]"));
    o.finalizaVariaveis();
    EXPECT_EQ(o.variaveis()[0].valor, "12.5");
    // a value is shown as it is: its brackets are not read as fields
    EXPECT_EQ(uma(o.documento().paginas[0], "[Page#] [cTotalVendas]").x, 10);
    o.addVariavel("Sistema", "cTotalVendas", Valor(12.5, 2));
    o.prepara();
    // The same variable given again after finalizaVariaveis is written with the comma. The text is
    // made when the report is prepared, with the separator of that moment.
    EXPECT_EQ(o.variaveis()[0].valor, "12,5");
}

TEST_F(RelatorioFast, ConsultaDeVendasNaPaginaA4) {
    QVFastReport& o = INICIARRELATORIOFAST("Consulta de Vendas");
    Lista l{linha("18:45:00", "000103", 12345.6, "AUTORIZADO")};
    // The NSU goes in as a number, to check that it is shown as "1002" with no decimals or
    // grouping.
    l[0].lista()[venda_linha::Nsu - 1] = Valor(1002);
    o.addArray("aVendas", l, kCamposConsultaVendas);
    o.loadFromResource("RELATORIOCONSULTAVENDAS");
    o.addVariavel("Sistema", "cNomeEmpresa", Valor("LOJA"));
    o.addVariavel("Sistema", "cDataVendas", Valor("06/03/2024"));
    // The total keeps its leading blanks, and so differs from the row's "12.345,60". Without them
    // the exact search would find two boxes and uma would fail.
    o.addVariavel("Sistema", "cTotalVendas", Valor("     12.345,60"));
    o.addVariavel("Sistema", "cTotalCancelamentos", Valor("          0,00"));
    o.finalizaVariaveis();
    const Documento& d = o.documento();
    EXPECT_EQ(d.titulo, "Consulta de Vendas");
    EXPECT_EQ(d.largura, 210);
    EXPECT_EQ(d.altura, 297);
    ASSERT_EQ(d.paginas.size(), 1u);
    const auto& p = d.paginas[0];
    const Caixa& empresa = uma(p, "LOJA");
    // The page is 210 mm wide with margins of 10, which leaves a printing width of 190, from x 10
    // to x 200. The positions below are all measured from there.
    EXPECT_EQ(empresa.x, 10);
    EXPECT_EQ(empresa.w, 106);
    EXPECT_TRUE(empresa.fonte.negrito);
    EXPECT_EQ(empresa.fonte.pontos, 10);
    EXPECT_EQ(uma(p, "Emitido em 06/03/2024").alinha, Alinha::Direita);
    EXPECT_EQ(uma(p, "Consulta de Vendas - Data: 06/03/2024").x, 10);
    EXPECT_EQ(uma(p, "Página: 1 de 1").alinha, Alinha::Direita);
    // the header row: one green framed box over the printing width, then the headers
    const Caixa* fundo = nullptr;
    // The background is known only by its colour, as it carries no text to search for. If several
    // boxes were green the last one would be taken.
    for (const auto& c : p.caixas)
        if (c.fundo == relatorio::kVerdeClaro) fundo = &c;
    ASSERT_NE(fundo, nullptr);
    EXPECT_TRUE(fundo->moldura);
    EXPECT_EQ(fundo->x, 10);
    EXPECT_EQ(fundo->w, 190);
    EXPECT_EQ(fundo->h, 7);
    // Here x is the column's offset from the left margin and mm its full width. The eight widths
    // add up to 190, and each offset is the sum of the widths before it: 14 + 34 = 48 for Valor.
    struct Col {
        const char* cabecalho;
        double x, mm;
        Alinha a;
        const char* dado;
    };
    for (const Col& c : {Col{"Hora", 0, 14, Alinha::Esquerda, "18:45:00"},
                         Col{"Número Controle", 14, 34, Alinha::Esquerda, "000103"},
                         Col{"Valor", 48, 21, Alinha::Direita, "12.345,60"},
                         Col{"Bandeira", 69, 31, Alinha::Esquerda, ""},
                         Col{"NSU", 100, 26, Alinha::Direita, "1002"},
                         Col{"Tipo de Cartão", 126, 23, Alinha::Esquerda, ""},
                         Col{"Rede", 149, 20, Alinha::Esquerda, ""},
                         Col{"Status", 169, 21, Alinha::Centro, "AUTORIZADO"}}) {
        const Caixa& h = uma(p, c.cabecalho);
        // Text is set in by 0.3 mm on both sides of its column, so Hora starts at 10.3 and is 14 -
        // 0.6 = 13.4 wide.
        EXPECT_NEAR(h.x, 10 + c.x + 0.3, 1e-9) << c.cabecalho;
        EXPECT_NEAR(h.w, c.mm - 0.6, 1e-9) << c.cabecalho;
        EXPECT_EQ(h.alinha, c.a) << c.cabecalho;
        EXPECT_TRUE(h.fonte.negrito && h.fonte.pontos == 9) << c.cabecalho;
        // Columns with no data in this row are skipped, since several boxes share the empty text
        // and it could not single one out.
        if (*c.dado) {
            const Caixa& v = uma(p, c.dado);
            EXPECT_EQ(v.x, h.x) << c.cabecalho;
            EXPECT_EQ(v.alinha, c.a) << c.cabecalho;
            EXPECT_EQ(v.h, 4);
            EXPECT_NEAR(v.y, 10 + 20, 1e-9) << "the first row under the header row";
        }
    }
    // the totals after the row, right-aligned to the printing width
    const Caixa& rotulo = uma(p, "Total de Vendas");
    const Caixa& valor = uma(p, "     12.345,60");
    EXPECT_EQ(rotulo.fundo, relatorio::kAmareloClaro);
    EXPECT_TRUE(rotulo.moldura && valor.moldura);
    EXPECT_EQ(rotulo.w, 41);
    EXPECT_EQ(valor.w, 37);
    // The amount is 37 mm wide and must end at the right margin, 210 - 10 = 200, so it starts at
    // 163.
    EXPECT_NEAR(valor.x + valor.w, 200, 1e-9);
    // Top margin 10, header 20, one row of 4 and a gap of 2 put the first total at 36. The second
    // comes 6 lower, so the block takes 2 + 6 + 6 = 14 mm.
    EXPECT_NEAR(rotulo.y, 10 + 20 + 4 + 2, 1e-9);
    EXPECT_EQ(valor.alinha, Alinha::Direita);
    EXPECT_NEAR(uma(p, "Total de Cancelamentos").y, rotulo.y + 6, 1e-9);
}

TEST_F(RelatorioFast, VariasPaginasRepetemCabecalhoETotaisNoFim) {
    // 64 rows of 4 mm fit under the 20 mm header of a page, 60 with the 14 mm of the totals;
    // totals that do not fit go to a page of their own, with the header
    for (const auto& [n, paginas] :
         {std::pair{1, 1}, {60, 1}, {61, 2}, {64, 2}, {65, 2}, {124, 2}, {125, 3}, {128, 3}, {150, 3}}) {
        QVFastReport& o = INICIARRELATORIOFAST("Consulta de Vendas");
        Lista l;
        // Between the margins there are 277 mm, 257 after the header: 64 rows of 4, or 60 when the
        // totals take 14. So 124 rows fill 64 + 60 on two pages, while 125 leave 61 on the second
        // and push the totals to a third.
        for (int i = 0; i < n; ++i) {
            std::string controle = "C";
            controle += std::to_string(i);
            l.emplace_back(linha("10:00:00", controle, 1, "AUTORIZADO"));
        }
        o.addArray("aVendas", l, kCamposConsultaVendas);
        o.loadFromResource("RELATORIOCONSULTAVENDAS");
        o.addVariavel("Sistema", "cDataVendas", Valor("06/03/2024"));
        o.prepara();
        const Documento& d = o.documento();
        ASSERT_EQ(static_cast<int>(d.paginas.size()), paginas) << n;
        int linhas = 0;
        for (std::size_t p = 0; p < d.paginas.size(); ++p) {
            const auto& pg = d.paginas[p];
            EXPECT_EQ(comTexto(pg, "Consulta de Vendas - Data: 06/03/2024").size(), 1u) << n << " " << p;
            EXPECT_EQ(comTexto(pg, "Número Controle").size(), 1u);
            // The number of pages is known only once all rows are placed, yet the first page must
            // already show it.
            EXPECT_EQ(comTexto(pg, "Página: " + std::to_string(p + 1) + " de " + std::to_string(paginas)).size(), 1u);
            int aqui = 0;
            for (const auto& c : pg.caixas) {
                // Counts the sales rows by their control numbers, "C0" to "C149". The limit of
                // four characters leaves out the heading that starts with "Consulta", and a lone
                // "C" is not a control number.
                if (c.texto.rfind("C", 0) == 0 && c.texto.size() <= 4 && c.texto != "C") ++aqui;
                EXPECT_LE(c.y + c.h, 297 - 10 + 1e-9) << "inside the bottom margin";
            }
            EXPECT_LE(aqui, 64);
            linhas += aqui;
        }
        EXPECT_EQ(linhas, n);
        EXPECT_EQ(comTexto(d.paginas.back(), "Total de Vendas").size(), 1u) << n;
        // Released inside the loop, so that each count of rows starts from a new instance. The
        // checks on the document all come before this.
        o.finaliza();
    }
}

TEST_F(RelatorioFast, ComprovanteMonoespacadoNumaPaginaEstreita) {
    QVFastReport& o = INICIARRELATORIOFAST("Comprovante");
    Lista l;
    const std::string cabecalho = "           COMPROVANTE DE VENDA";
    l.emplace_back(Lista{Valor(cabecalho)});
    for (int i = 0; i < 99; ++i) l.emplace_back(Lista{Valor(PadR("LINHA " + std::to_string(i), 40, '.'))});
    // An answer without a value, as for an empty list, counts as a failure here.
    ASSERT_TRUE(o.addArray("aLinhas", l, "linha,C").value_or(false));
    ASSERT_TRUE(o.loadFromResource("COMPROVANTE"));
    o.finalizaVariaveis();
    // Turning page breaks off for exports does not merge the paper pages: the document still has
    // two.
    o.defineExportacao("PageBreaks", false);
    o.defineExportacao("OEMConvert", false);
    const Documento& d = o.documento();
    EXPECT_EQ(d.largura, 80);
    // The heading and 99 lines make 100, so 80 go on the first page and 20 on the second, whose
    // last is "LINHA 98".
    ASSERT_EQ(d.paginas.size(), 2u) << "80 lines a page";
    EXPECT_EQ(d.paginas[0].caixas.size(), 80u);
    const Caixa& c = uma(d.paginas[0], cabecalho);  // the leading blanks kept
    EXPECT_EQ(c.fonte.familia, "Courier New");
    // 40 monospaced characters of 8 pt (0.6 em each) fit the box
    EXPECT_GE(c.w, 40 * 0.6 * 8 * 25.4 / 72);
    EXPECT_LE(c.x + c.w, 80 - 4 + 1e-9);
    EXPECT_EQ(d.paginas[1].caixas.back().texto, PadR("LINHA 98", 40, '.'));
    ComSaidaRelatorio saida;
    // Direct printing goes to the output without a preview and without asking for the print
    // dialog, as the recorded call shows.
    EXPECT_TRUE(o.imprimeDireto());
    ASSERT_EQ(saida->saidas.size(), 1u);
    EXPECT_EQ(saida->saidas[0].tipo, SaidaRelatorioGravada::Saida::Tipo::Impressao);
    EXPECT_FALSE(saida->saidas[0].impressao.mostraDialogo);
    EXPECT_EQ(saida->saidas[0].documento.titulo, "Comprovante");
}

TEST_F(RelatorioFast, NomeDaCopiaDoModelo) {
    TempDir dir;
    const std::string base = dir / "vendas";
    EXPECT_EQ(NOMEBACKUPFR3(base + ".fr3"), base + ".bk0001");
    // The temporary stream creates the file and closes it at the end of the statement, so the next
    // call finds that number taken and moves on to the next.
    std::ofstream(base + ".bk0001") << "x";
    EXPECT_EQ(NOMEBACKUPFR3(base + ".fr3"), base + ".bk0002");
    std::ofstream(base + ".bk0002") << "x";
    // The extension is recognised in capitals too, so this name shares its numbering with the
    // lower-case one and gets 0003.
    EXPECT_EQ(NOMEBACKUPFR3(base + ".FR3"), base + ".bk0003");
    EXPECT_EQ(NOMEBACKUPFR3(base + ".txt"), base + ".txt.bk0001") << "only a final .fr3 is replaced";
    // The folder ends with a slash, so a file name can be added directly.
    EXPECT_EQ(DIRETORIOFASTREPORT().substr(DIRETORIOFASTREPORT().size() - 5), "/fr3/");
}

class ImpressaoConsulta : public VendasFixture {
protected:
    void TearDown() override {
        // The report goes first and the base fixture's own clean-up second.
        if (existeObjetoFastReport()) PEGAOBJETOFASTREPORT().finaliza();
        VendasFixture::TearDown();
    }
    // The clock is a day after the sales, so the issue date and the date of the sales cannot be
    // confused in the checks.
    Restaura relogio_ = relogio::trocaAgora([] { return DataHora{Data{2024, 3, 7}, 9, 0, 0, 0}; });
};

TEST_F(ImpressaoConsulta, LinhasDaTabelaTotaisEVariaveis) {
    config::grava("CNXSRV", "Fantasia", "  LOJA EXEMPLO  ");
    grava({kDia, "090000", "000101", 50.00, "VISA", 1001, "C", "CIELO", " ", "777001"});
    grava({kDia, "123015", "000102", 1234.56, "MASTERCARD", 1002, "D", "REDECARD", "C", "777002"});
    grava({kDia, "184500", "000103", 10.00, "PIX", 0, " ", "SHIPAY", " ", "", "pedido-42"});
    ComSaidaRelatorio saida;
    // The recorded preview behaves as if the operator had pressed print. IMPRIMEDADOSBROWSE
    // returns whether something was printed, so this is what makes it true.
    saida->imprimeNaVisualizacao = true;
    EXPECT_TRUE(IMPRIMEDADOSBROWSE(carrega(kDia), kDia));
    EXPECT_FALSE(existeObjetoFastReport()) << "the report was released";
    ASSERT_EQ(saida->saidas.size(), 1u);
    const auto& s = saida->saidas[0];
    EXPECT_EQ(s.tipo, SaidaRelatorioGravada::Saida::Tipo::Visualizacao);
    EXPECT_TRUE(s.impressao.mostraDialogo);
    EXPECT_EQ(s.visualizacao.botoes, 1273);
    EXPECT_TRUE(s.visualizacao.edicao && s.visualizacao.legendas);
    EXPECT_EQ(s.visualizacao.zoom, 0);
    const auto& p = s.documento.paginas.at(0);
    // The sales total is 50,00 + 10,00 = 60,00, and the cancelled 1.234,56 counts only in the
    // other total. The padded texts are the totals and the bare ones the rows.
    for (const char* t : {"LOJA EXEMPLO", "Emitido em 07/03/2024", "Consulta de Vendas - Data: 06/03/2024",
                          "18:45:00", "12:30:15", "09:00:00", "000102", "1.234,56", "50,00", "MASTERCARD", "1002",
                          "Débito", "Crédito", "REDECARD", "CANCELADO", "PIX", "         60,00", "      1.234,56"})
        EXPECT_EQ(comTexto(p, t).size(), 1u) << t;
    EXPECT_EQ(comTexto(p, "AUTORIZADO").size(), 2u);
    EXPECT_EQ(comTexto(p, "CIELO").size(), 1u);
    // rows latest first
    EXPECT_LT(uma(p, "18:45:00").y, uma(p, "12:30:15").y);
    EXPECT_LT(uma(p, "12:30:15").y, uma(p, "09:00:00").y);
}

TEST_F(ImpressaoConsulta, TabelaAbertaComoConjunto) {
    grava({kDia, "090000", "000101", 50.00});
    // Written after the later sale, so that reading in record order would give the wrong first row
    // and only the index puts 5 March first.
    grava({Data{2024, 3, 5}, "080000", "000100", 7.25});
    dbf::Tabela& t = control();
    ASSERT_TRUE(t.setOrdem("control1"));
    // Parked at the end on purpose: addDBF has to walk through the table from its start and then
    // bring it back here.
    t.vaiFim();
    const auto antes = t.posicao();
    QVFastReport& o = INICIARRELATORIOFAST("t");
    ASSERT_TRUE(o.addDBF("control", "data,D;controle,C;valor,N;naoexiste,C"));
    EXPECT_EQ(t.posicao().recno, antes.recno) << "the table is left where it was";
    ASSERT_EQ(o.conjuntos().size(), 1u);
    const auto& c = o.conjuntos()[0];
    EXPECT_EQ(c.nome, "CONTROL");
    ASSERT_EQ(c.linhas.size(), 2u);
    // in the table's current order: by date and time
    EXPECT_EQ(c.linhas[0][0].data(), (Data{2024, 3, 5}));
    EXPECT_EQ(Trim(c.linhas[0][1].texto()), "000100");
    EXPECT_DOUBLE_EQ(c.linhas[0][2].numero(), 7.25);
    EXPECT_TRUE(c.linhas[0][3].nulo()) << "a field the table does not have";
    o.addVariavel("Sistema", "cDia", Valor(kDia));
    // No template is loaded, so there is nothing to lay out, but the variables are still turned
    // into text and the date is written as day, month and year.
    o.prepara();
    EXPECT_EQ(o.variaveis()[0].valor, "06/03/2024");
}

TEST_F(ImpressaoConsulta, DiaSemVendasImprimeALinhaEmBranco) {
    ComSaidaRelatorio saida;
    // The recorded preview does not print unless told to, hence false. The report itself was still
    // built and shown, with one blank row in place of sales.
    EXPECT_FALSE(IMPRIMEDADOSBROWSE(carrega(kDia), kDia)) << "left the preview without printing";
    ASSERT_EQ(saida->saidas.size(), 1u);
    const auto& p = saida->saidas[0].documento.paginas.at(0);
    EXPECT_EQ(comTexto(p, "0,00").size(), 1u) << "the blank row's amount";
    EXPECT_EQ(comTexto(p, "          0,00").size(), 2u) << "both totals";
}

}  // namespace
}  // namespace kel::teste
