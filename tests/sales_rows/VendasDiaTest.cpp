// The day's sales rows: what a row holds, the order and bounds of a day's walk, the wallet
// filter, the blank row and the purchase-id line.
#include <gtest/gtest.h>

#include "VendasFixture.h"

namespace kel::teste {
namespace {

using Linhas = VendasFixture;

const Data kDia{2024, 3, 6};

TEST_F(Linhas, LinhaTemOsDezCamposDoRegistro) {
    grava({kDia, "143015", "000123", 123.45, "MASTERCARD", 987, "D", "REDECARD", "P", "55501", ""});
    const Lista l = carrega(kDia);
    ASSERT_EQ(l.size(), 1u);
    const LinhaVenda& v = l[0].lista();
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[0].texto(), "14:30:15");
    EXPECT_EQ(v[1].texto(), PadR("000123", 20));
    EXPECT_DOUBLE_EQ(v[2].numero(), 123.45);
    EXPECT_EQ(v[3].texto(), PadR("MASTERCARD", 20));
    EXPECT_DOUBLE_EQ(v[4].numero(), 987);
    EXPECT_EQ(v[5].texto(), "Débito");
    EXPECT_EQ(v[6].texto(), "REDECARD");
    EXPECT_EQ(v[7].texto(), "PENDENTE MULTI-TEF");
    EXPECT_EQ(v[8].texto(), PadR("55501", 15));
    EXPECT_EQ(v[9].texto(), "");
}

TEST_F(Linhas, TextosDeStatusETipoDeCartao) {
    const std::pair<const char*, const char*> status[] = {
        {"N", "NEGADO"}, {"C", "CANCELADO"}, {"P", "PENDENTE MULTI-TEF"}, {"D", "DESFEITO"},
        {" ", "AUTORIZADO"}, {"", "AUTORIZADO"}, {"X", "AUTORIZADO"}, {"c", "AUTORIZADO"}};
    for (const auto& [c, t] : status) EXPECT_EQ(RETORNADESCRICAOSTATUS(c), t) << c;
    const std::pair<const char*, const char*> tipos[] = {{"D", "Débito"}, {"C", "Crédito"}, {"", ""}, {"d", ""}, {"X", ""}};
    for (const auto& [c, t] : tipos) EXPECT_EQ(RETORNADESCRICAOTIPOCARTAO(c), t) << c;
}

// Rows written out of time order, around rows of the neighbouring days: the day's rows
// latest first, the walk stopping at the day's edges and at the start of the table.
TEST_F(Linhas, DiaDoMaisRecenteAoMaisAntigoSemOsVizinhos) {
    grava({kDia, "090000", "A"});  // the table's first row: the walk ends there
    grava({Data{2024, 3, 7}, "080000", "AMANHA"});
    grava({kDia, "184500", "C"});
    grava({Data{2024, 3, 5}, "235959", "ONTEM"});
    grava({kDia, "123015", "B"});
    EXPECT_EQ(horas(carrega(kDia)), (std::vector<std::string>{"18:45:00", "12:30:15", "09:00:00"}));
    EXPECT_EQ(horas(carrega(Data{2024, 3, 7})), std::vector<std::string>{"08:00:00"});
    EXPECT_EQ(horas(carrega(Data{2024, 3, 5})), std::vector<std::string>{"23:59:59"});
}

TEST_F(Linhas, DiaSemVendasDaALinhaEmBrancoSemIdDeCompra) {
    grava({Data{2024, 3, 5}, "100000", "ONTEM", 1, "VISA", 1, "C", "CIELO", " ", "", "abc"});
    Lista l{Valor("lixo"), Valor("antigo")};
    VARARIZIZAVIVIVOR_CARREGAVENDASDBF(kDia, l);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].lista(), LINHAPADRAOVENDAS());
    const LinhaVenda b = LINHAPADRAOVENDAS();
    EXPECT_EQ(textoLinha(b, 1), std::string(8, ' '));
    EXPECT_EQ(textoLinha(b, 7), std::string(8, ' '));
    EXPECT_EQ(textoLinha(b, 8), std::string(10, ' '));
    EXPECT_EQ(textoLinha(b, 9), std::string(15, ' '));
    EXPECT_FALSE(idCompraDaLinha(l[0].lista()).visivel);
}

TEST_F(Linhas, SoCarteirasListaSoAVendaComId) {
    grava({kDia, "090000", "CARTAO1"});
    grava({kDia, "100000", "SHIPAY1", 10, "PIX", 0, " ", "SHIPAY", " ", "", "pedido-42"});
    grava({kDia, "110000", "CARTAO2"});
    const Lista l = carrega(kDia, false);
    ASSERT_EQ(l.size(), 1u);
    const LinhaIdCompra id = idCompraDaLinha(l[0].lista());
    EXPECT_TRUE(id.visivel);
    EXPECT_EQ(id.rotulo, "ID da Compra SHIPAY:");
    EXPECT_EQ(id.id, "pedido-42");
    EXPECT_EQ(carrega(kDia).size(), 3u);
    // no wallet sale on the day: the blank row
    grava({Data{2024, 3, 8}, "090000", "CARTAO3"});
    EXPECT_EQ(carrega(Data{2024, 3, 8}, false), Lista{Valor(LINHAPADRAOVENDAS())});
}

TEST_F(Linhas, VendaCanceladaEAReposicaoDaTabela) {
    grava({kDia, "090000", "A", 5, "VISA", 1, "C", "CIELO", "C"});
    dbf::Tabela& t = control();
    t.setOrdem(2);
    t.vaiTopo();
    const auto antes = t.posicao();
    EXPECT_EQ(textoLinha(carrega(kDia)[0].lista(), venda_linha::Status), "CANCELADO");
    EXPECT_EQ(t.ordem(), antes.ordem);
    EXPECT_EQ(t.recno(), antes.recno);
}

TEST_F(Linhas, SemTabelaAbertaEDiaSemVendas) {
    dbf::areas().fechaTodas();
    EXPECT_EQ(carrega(kDia), Lista{Valor(LINHAPADRAOVENDAS())});
}

}  // namespace
}  // namespace kel::teste

namespace kel::teste {
namespace {

struct ConsultaFixa : BrowseVendas {
    ConsultaVendas c;
    ConsultaVendas consulta(bool) override { return c; }
    void consultaRelatorio(const Data&) override { ADD_FAILURE() << "report query not expected"; }
};

// What the picked sale hands on: trimmed texts, the date of the rows loaded as DDMMYYYY,
// the value with a point; manual keeps network and payment id; leaving touches nothing.
TEST(VendaEscolhida, DadosDaLinhaEscolhida) {
    auto fixa = std::make_shared<ConsultaFixa>();
    Restaura volta = trocaBrowseVendas(fixa);
    LinhaVenda l = LINHAPADRAOVENDAS();
    l[venda_linha::Controle - 1] = Valor(PadR("000102", 20));
    l[venda_linha::Valor - 1] = Valor(1234.5, 2);
    l[venda_linha::Rede - 1] = Valor("REDECARD");
    l[venda_linha::NsuHost - 1] = Valor(PadR("777002", 15));
    l[venda_linha::IdCompra - 1] = Valor("");
    fixa->c = {1, l, Data{2024, 3, 5}};
    VendaEscolhida v;
    ASSERT_TRUE(REIMPRESSAO_BROWSESELECAOTRANSACAO(v));
    EXPECT_EQ(v.cControle, "000102");
    EXPECT_EQ(v.cNsuHost, "777002");
    EXPECT_EQ(v.cData, "05032024");
    EXPECT_EQ(v.cValor, "1234.50");
    EXPECT_EQ(v.cRede, "REDECARD");
    EXPECT_EQ(v.cIdPagamento, "");

    fixa->c = {7, {}, Data{2024, 3, 5}};
    v.cRede = "SHIPAY";
    v.cIdPagamento = "pedido-1";
    ASSERT_TRUE(REIMPRESSAO_BROWSESELECAOTRANSACAO(v));
    EXPECT_EQ(v.cControle + v.cNsuHost + v.cData + v.cValor, "");
    EXPECT_EQ(v.cRede, "SHIPAY");
    EXPECT_EQ(v.cIdPagamento, "pedido-1");

    fixa->c = {2, l, Data{2024, 3, 5}};
    v.cControle = "kept";
    EXPECT_FALSE(REIMPRESSAO_BROWSESELECAOTRANSACAO(v));
    EXPECT_EQ(v.cControle, "kept");

    // without an operator the browse is left
    volta = trocaBrowseVendas(nullptr);
    EXPECT_FALSE(REIMPRESSAO_BROWSESELECAOTRANSACAO(v));
}

}  // namespace
}  // namespace kel::teste
