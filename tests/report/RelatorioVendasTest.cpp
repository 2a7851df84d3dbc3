// What OK of the sales report does, without Qt: the checks and their alerts, the 40-column
// text behind the wait box, or the sales query of the start date.
#include <gtest/gtest.h>

#include "sales_rows/VendasFixture.h"
#include "src/common/Relogio.h"
#include "src/dialogs/RelatorioVendas.h"
#include "support/AlertasGravados.h"
#include "support/OperadorGravado.h"

namespace kel::teste {
namespace {

const Data kDia{2024, 3, 6};

struct ConsultasVistas : BrowseVendas {
    std::vector<Data> dias;
    ConsultaVendas consulta(bool) override {
        ADD_FAILURE() << "the reprint browse is not this report's";
        return {};
    }
    void consultaRelatorio(const Data& d) override { dias.push_back(d); }
};

class ConfirmaRelatorio : public VendasFixture {
protected:
    void SetUp() override {
        VendasFixture::SetUp();
        operador = OperadorGravado::instala(voltas);
        voltas += trocaBrowseVendas(consultas);
        grava({kDia, "090000", "1", 50.00, "VISA", 1, "C", "CIELO", " "});
        grava({kDia, "140000", "2", 5.00, "VISA", 2, "D", "CIELO", " "});
        grava({Data{2024, 3, 7}, "080000", "3", 1.00, "VISA", 3, "D", "CIELO", " "});
    }
    static EscolhaRelatorio escolha(bool l40, int nTipo, Data d = kDia) {
        EscolhaRelatorio e;
        e.l40Colunas = l40;
        e.nTipo = nTipo;
        e.periodo.dInicio = e.periodo.dFim = d;
        return e;
    }
    std::shared_ptr<OperadorGravado> operador;
    std::shared_ptr<ConsultasVistas> consultas = std::make_shared<ConsultasVistas>();
    Restaura relogio_ = relogio::trocaAgora([] { return DataHora{Data{2024, 3, 8}, 12, 0, 0, 0}; });
};

TEST_F(ConfirmaRelatorio, ChecagensRecusamEAvisam) {
    auto periodo = [](Data di, const char* hi, Data df, const char* hf) {
        EscolhaRelatorio e = escolha(true, kRelatorioFechamento, di);
        e.periodo = {di, hi, df, hf};
        return e;
    };
    const struct Caso {
        const char* nome;
        EscolhaRelatorio e;
        const char* alerta;
    } casos[] = {
        {"empty date", escolha(true, kRelatorioDetalhado, Data{}), "Data inválida!"},
        {"date of the query", escolha(false, 0, Data{2024, 2, 30}), "Data inválida!"},
        {"no sales that day", escolha(true, kRelatorioResumido, Data{2024, 3, 5}), "Não existem dados para a data selecionada!"},
        {"query of a day without sales", escolha(false, 0, Data{2024, 3, 5}), "Não existem dados para a data selecionada!"},
        {"hour 24", periodo(kDia, "2400", kDia, "2359"), "Hora inválida!"},
        {"minute 60", periodo(kDia, "0000", kDia, "2360"), "Hora inválida!"},
        {"not a time", periodo(kDia, "1a00", kDia, "2359"), "Hora inválida!"},
        {"end date empty", periodo(kDia, "0000", Data{}, "2359"), "Data inválida!"},
        {"end before start", periodo(kDia, "1000", kDia, "0959"), "Período final deve ser maior ou igual ao inicial!"},
        {"end a day before", periodo(kDia, "0000", Data{2024, 3, 5}, "2359"), "Período final deve ser maior ou igual ao inicial!"},
        {"period without sales", periodo(kDia, "0901", kDia, "1359"), "Não existem dados para a data selecionada!"},
    };
    for (const auto& c : casos) {
        ComAlertas alertas;
        std::string t = "antes";
        EXPECT_FALSE(CONFIRMARELATORIO(c.e, t)) << c.nome;
        EXPECT_TRUE(t.empty()) << c.nome;
        ASSERT_EQ(alertas->caixas.size(), 1u) << c.nome;
        EXPECT_EQ(alertas->caixas[0].texto, c.alerta) << c.nome;
        EXPECT_EQ(alertas->caixas[0].titulo, "Atenção") << c.nome;
    }
    EXPECT_TRUE(consultas->dias.empty()) << "no query opened";
    EXPECT_TRUE(operador->vistos().empty()) << "no report built";
}

TEST_F(ConfirmaRelatorio, TextoDoTipoOuConsultaDoDia) {
    ComAlertas alertas(false);
    for (int nTipo : {kRelatorioDetalhado, kRelatorioResumido}) {
        std::string t, esperado;
        ASSERT_TRUE(CONFIRMARELATORIO(escolha(true, nTipo), t)) << nTipo;
        GERARELATORIO40COLUNAS(kDia, nTipo, esperado);
        EXPECT_EQ(t, esperado);
    }
    // the closing over its period: the seconds of the end minute count, the next day's
    // sale does not
    EscolhaRelatorio e = escolha(true, kRelatorioFechamento);
    e.periodo = {kDia, "1400", kDia, "1400"};
    std::string t, esperado;
    ASSERT_TRUE(CONFIRMARELATORIO(e, t));
    GERARELATORIOFECHAMENTOPDV(e.periodo, esperado);
    EXPECT_EQ(t, esperado);
    EXPECT_NE(t.find("Autorizadas     1    Total R$       5,00"), std::string::npos) << t;
    EXPECT_EQ(operador->vistos(), (std::vector<std::string>(3, "EXECUTACOMAVISO|Gerando relatório...")));
    EXPECT_TRUE(consultas->dias.empty());

    t = "antes";
    ASSERT_TRUE(CONFIRMARELATORIO(escolha(false, 0, Data{2024, 3, 7}), t));
    EXPECT_TRUE(t.empty()) << "the POS gets an empty text";
    EXPECT_EQ(consultas->dias, std::vector<Data>{Data(2024, 3, 7)});
    EXPECT_EQ(operador->vistos().size(), 3u) << "no wait box for the query";
}

}  // namespace
}  // namespace kel::teste
