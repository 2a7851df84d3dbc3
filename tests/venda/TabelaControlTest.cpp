// The sales rows: the fields of a row, the authorisation code to record, the ConnectyPay
// mark after the commit, the five failed appends, refunds, a session's pending rows, the
// amounts a row can hold and the settling of the rows an earlier run left pending.
#include <gtest/gtest.h>

#include <filesystem>

#include "Venda.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"

namespace kel::teste {
namespace {

using Tabela = VendaFixture;

TEST_F(Tabela, LinhaGuardaOsCamposDoRegistro) {
    RetornoTransacao r = registro("000123");
    retorno::setTexto(r, retorno::Parcelas, "03");
    retorno::setTexto(r, retorno::IdPix, "abc-123");
    const std::uint32_t n = GRAVAVENDATABELACONTROL(r, "12345", "P");
    EXPECT_EQ(n, 1u);
    auto v = linhas();
    ASSERT_EQ(v.size(), 1u);
    Linha l = v[0];
    EXPECT_EQ(l["DATA"], "20240306");  // the record's MMDD is no date: today
    EXPECT_EQ(l["HORA"], "143015");
    EXPECT_EQ(l["CONTROLE"], PadR("000123", 20));
    EXPECT_EQ(l["VALOR"], "     123.45");
    EXPECT_EQ(l["BANDEIRA"], PadR("MASTERCARD", 20));
    EXPECT_EQ(l["NSU"], std::string(12, ' ') + "987");
    EXPECT_EQ(l["REDE"], "REDECARD");
    EXPECT_EQ(l["TIPOCARTAO"], "D");
    EXPECT_EQ(l["STATUS"], "P");
    EXPECT_EQ(l["NSUHOST"], PadR("55501", 15));
    EXPECT_EQ(l["CODAUT"], PadR("123456", 15));
    EXPECT_EQ(l["BINCARTAO"], PadR("545454", 10));
    EXPECT_EQ(l["PARCELAS"], " 3");
    EXPECT_EQ(l["IDSHIPAY"], PadR("abc-123", 40));
    EXPECT_EQ(l["CONNECTY"], " ");
}

// Numbers read from the back-end's texts: the leading whole number; wider than the field,
// asterisks (the row is still written).
TEST_F(Tabela, NumerosDoRegistroLidosComoValSemTransbordar) {
    struct Caso {
        const char* nome;
        std::string nsu, parcelas, centavos;
        std::string esperadoNsu, esperadoParcelas, esperadoValor;
    } casos[] = {
        {"comuns", "000987", "03", "12345", std::string(12, ' ') + "987", " 3", "     123.45"},
        {"brancos e lixo", "  42ab", "2x", "R$ 1,00", std::string(13, ' ') + "42", " 2", "       1.00"},
        {"vazios", "", "", "", std::string(14, ' ') + "0", " 0", "       0.00"},
        {"fracao cortada", "7.9", "1.5", "100", std::string(14, ' ') + "7", " 1", "       1.00"},
        {"largos demais", std::string(25, '9'), std::string(30, '8'), std::string(40, '7'), std::string(15, '*'),
         "**", std::string(11, '*')},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        RetornoTransacao r = registro("1");
        retorno::setTexto(r, retorno::NSU, c.nsu);
        retorno::setTexto(r, retorno::Parcelas, c.parcelas);
        ASSERT_NE(GRAVAVENDATABELACONTROL(r, c.centavos, " "), 0u);
        Linha l = linhas().back();
        EXPECT_EQ(l["NSU"], c.esperadoNsu);
        EXPECT_EQ(l["PARCELAS"], c.esperadoParcelas);
        EXPECT_EQ(l["VALOR"], c.esperadoValor);
    }
}

TEST_F(Tabela, RedeLongaGuardaOitoCaracteresEDataValidaDoRegistroVale) {
    RetornoTransacao r = registro("1");
    retorno::setTexto(r, retorno::NomeRede, "SHIPAY");
    GRAVAVENDATABELACONTROL(r, "100", " ");
    retorno::setTexto(r, retorno::NomeRede, "BANRISULCARD");
    retorno::setTexto(r, retorno::Data, "20231231");
    GRAVAVENDATABELACONTROL(r, "100", " ");
    retorno::setTexto(r, retorno::Data, "20230231");  // no such day
    GRAVAVENDATABELACONTROL(r, "100", " ");
    auto v = linhas();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0]["REDE"], "SHIPAY  ");
    EXPECT_EQ(v[1]["REDE"], "BANRISUL");
    EXPECT_EQ(v[1]["DATA"], "20231231");
    EXPECT_EQ(v[2]["DATA"], "20240306");
}

// Wednesday is weekday 4: new codes start past 400000.
TEST_F(Tabela, CodigoDeAutorizacaoAGravar) {
    struct Caso {
        const char* nome;
        std::vector<std::string> existentes;
        std::string codigo, esperado;
    } casos[] = {
        {"proprio", {"12345"}, "654321", "654321"},
        {"filler XXXXXX", {"12345"}, "XXXXXX", "400001"},
        {"vazio", {}, "", "400001"},
        {"zeros", {"12345"}, "000000", "400001"},
        {"repetido", {"654321"}, "654321", "654322"},
        // The greatest as text ("99") is below the greatest as a number: still unique.
        {"maior como texto", {"400001", "99"}, "", "400002"},
        {"com letras", {"400001", "A1B2C3"}, "XXXXXX", "400002"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dbf::areas().fechaTodas();
        std::filesystem::remove("control.dbf");
        std::filesystem::remove("icontrol.cdx");
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
        for (std::size_t i = 0; i < c.existentes.size(); ++i) linhaAntiga("old" + std::to_string(i), " ", c.existentes[i]);
        control().setOrdem(1);
        control().vaiTopo();
        const auto antes = control().posicao();
        const std::string codigo = RETORNACODIGOAUTORIZACAOGRAVAR(registro("X", c.codigo));
        EXPECT_EQ(Trim(codigo), c.esperado);
        EXPECT_EQ(control().ordem(), antes.ordem);
        EXPECT_EQ(control().recno(), antes.recno);
        GRAVAVENDATABELACONTROL(registro("X", c.codigo), "100", " ");
        EXPECT_EQ(linhas().back()["CODAUT"], PadR(c.esperado, 15));
    }
}

TEST_F(Tabela, DuasVendasComOMesmoCodigoGanhamCodigosDiferentes) {
    GRAVAVENDATABELACONTROL(registro("1", "777"), "100", " ");
    GRAVAVENDATABELACONTROL(registro("2", "777"), "100", " ");
    auto v = linhas();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(Trim(v[0]["CODAUT"]), "777");
    EXPECT_EQ(Trim(v[1]["CODAUT"]), "400001");
    EXPECT_TRUE(CODIGOAUTORIZACAOCADASTRADO("777"));
    EXPECT_FALSE(CODIGOAUTORIZACAOCADASTRADO("778"));
}

// The row is on disk, whole and unlocked, before ConnectyPay is called; the mark follows
// only when ConnectyPay accepted the sale.
TEST_F(Tabela, ConnectyPayDepoisDaLinhaGravada) {
    for (bool aceita : {true, false}) {
        SCOPED_TRACE(aceita);
        auto& g = ganchosVenda();
        g.usaConnectyPay = [] { return true; };
        int chamadas = 0;
        g.enviaConnectyPay = [&](const RetornoTransacao& r, const std::string& cents, const std::string& codigo) {
            ++chamadas;
            EXPECT_EQ(retorno::texto(r, retorno::Controle), "c1");
            EXPECT_EQ(cents, "2500");
            EXPECT_EQ(codigo, "123456");
            // Another holder sees the committed row and can lock it.
            auto outra = dbf::Tabela::abre("control.dbf", false);
            EXPECT_TRUE(outra);
            if (!outra) return aceita;
            outra->vaiFim();
            EXPECT_EQ(RTrim(outra->texto("CONTROLE")), "c1");
            EXPECT_EQ(outra->texto("CODAUT"), PadR("123456", 15));
            EXPECT_TRUE(outra->trava());
            outra->destrava();
            return aceita;
        };
        const std::uint32_t n = GRAVAVENDATABELACONTROL(registro("c1"), "2500", " ");
        EXPECT_EQ(chamadas, 1);
        control().vaiPara(n);
        EXPECT_EQ(control().texto("CONNECTY"), aceita ? "S" : " ");
        EXPECT_FALSE(control().travado(n));
        dbf::areas().fechaTodas();
        std::filesystem::remove("control.dbf");
        std::filesystem::remove("icontrol.cdx");
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
}

TEST_F(Tabela, CincoFalhasAvisamEConnectyPayNaoESabendo) {
    configura("PRN", "GerarLog", "S");
    dbf::areas().fechaTodas();
    bool chamou = false;
    ganchosVenda().usaConnectyPay = [] { return true; };
    ganchosVenda().enviaConnectyPay = [&](auto&&...) { return chamou = true; };
    alertas->respostas.push_back(0);
    EXPECT_EQ(GRAVAVENDATABELACONTROL(registro("000777"), "100", " "), 0u);
    EXPECT_FALSE(chamou);
    EXPECT_EQ(esperas, (std::vector<int>{500, 500, 500, 500}));
    ASSERT_EQ(alertas->caixas.size(), 1u);
    EXPECT_EQ(alertas->caixas[0].texto,
              "Falha ao gravar esta venda na tabela de controle!\r\nEntre em contato com o Suporte da Tolvane.");
    EXPECT_EQ(alertas->caixas[0].titulo, "Nº controle: 000777");
    const std::string log = le(NOMEARQUIVOLOG("Kelvoran"));
    EXPECT_NE(log.find("GRAVANDO TRANSAÇÃO NO RELATÓRIO DE VENDAS\r\nNº controle: 000777\r\n"), std::string::npos);
    EXPECT_NE(log.find("FALHA NA GRAVAÇÃO DA TRANSAÇÃO NA TABELA DE VENDAS!\r\nNº controle: 000777\r\n"),
              std::string::npos);
}

TEST_F(Tabela, EstornoMarcaSoALinhaDoControle) {
    GRAVAVENDATABELACONTROL(registro("A1"), "100", " ");
    GRAVAVENDATABELACONTROL(registro("B2"), "100", " ");
    MARCATRANSACAOCANCELADA("B2");
    MARCATRANSACAOCANCELADA("ZZ");  // no such row: nothing
    EXPECT_EQ(status(), " C");
}

// Only the rows this session wrote change; a row left "P" by an earlier run stays, and the
// table's order and position are put back.
TEST_F(Tabela, PendentesDaSessaoSoEles) {
    linhaAntiga("antiga", "P");
    GRAVAVENDATABELACONTROL(registro("p1"), "100", "P");
    GRAVAVENDATABELACONTROL(registro("ok"), "100", " ");
    GRAVAVENDATABELACONTROL(registro("p2"), "100", "P");
    control().setOrdem(2);
    control().vaiTopo();
    const auto antes = control().posicao();
    ATUALIZASTATUSVENDASPENDENTES("D");
    EXPECT_EQ(status(), "PD D");
    EXPECT_EQ(control().ordem(), 2);
    EXPECT_EQ(control().recno(), antes.recno);
    ATUALIZASTATUSVENDASPENDENTES(" ");  // the session's rows were closed already
    EXPECT_EQ(status(), "PD D");
    // The new status is in the file, and the status tag follows it.
    dbf::areas().fechaTodas();
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    control().setOrdem(4);
    ASSERT_TRUE(control().busca("P"));
    EXPECT_EQ(RTrim(control().texto("CONTROLE")), "antiga");
}

// What VALOR (numeric 11 with 2 decimals) holds: at most 99,999,999.99.
TEST_F(Tabela, ValorDeVendaSoCentavosInteirosPositivosQueCabem) {
    struct Caso {
        std::string valor;
        bool valido;
    } casos[] = {
        {"1000", true},         {"1", true},            {"0001000", true},
        {"9999999999", true},   {std::string(30, '0') + "5", true},
        {"", false},            {"abc", false},         {"-1000", false},
        {"+1000", false},       {"0", false},           {"000", false},
        {"10.00", false},       {"10,00", false},       {"1 000", false},
        {"1000a", false},       {"10000000000", false}, {"100000000000", false},
        {std::string(19, '9'), false},                  {std::string(40, '7'), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("\"" + c.valor + "\"");
        EXPECT_EQ(valorDeVendaValido(c.valor), c.valido);
    }
    // the greatest one accepted is stored whole
    ASSERT_NE(GRAVAVENDATABELACONTROL(registro("max"), "9999999999", " "), 0u);
    EXPECT_EQ(linhas().back()["VALOR"], "99999999.99");
}

// The rows an earlier run left "P" follow the back-end's report on its session; the rows of
// this run's own session, and every other status, stay; only once per run.
TEST_F(Tabela, PendentesDaExecucaoAnteriorSeguemORelatorioDoBackEnd) {
    configura("PRN", "GerarLog", "S");
    struct Caso {
        bool desfeita;
        const char* depois;
        const char* texto;
    } casos[] = {{true, "DCD PD", "\"D\""}, {false, " C  PD", "\" \""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.desfeita);
        dbf::areas().fechaTodas();
        std::filesystem::remove("control.dbf");
        std::filesystem::remove("icontrol.cdx");
        std::filesystem::remove(NOMEARQUIVOLOG("Kelvoran"));
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
        venda::esquecePendentes();
        linhaAntiga("antiga1", "P");
        linhaAntiga("cancelada", "C");
        linhaAntiga("antiga2", "P");
        linhaAntiga("confirmada", " ");
        GRAVAVENDATABELACONTROL(registro("minha"), "100", "P");  // this run's session
        linhaAntiga("desfeita", "D");
        control().setOrdem(2);
        control().vaiTopo();
        const auto antes = control().posicao();

        EXPECT_EQ(ACERTAVENDASPENDENTESANTERIORES(c.desfeita), 2);
        EXPECT_EQ(status(), c.depois);
        EXPECT_EQ(control().ordem(), 2);
        EXPECT_EQ(control().recno(), antes.recno);
        const std::string log = le(NOMEARQUIVOLOG("Kelvoran"));
        EXPECT_NE(log.find(std::string("VENDAS PENDENTES DA EXECUÇÃO ANTERIOR ACERTADAS\r\n"
                                       "Transação TEF anterior desfeita: ") +
                           (c.desfeita ? "SIM" : "NAO") + "\r\nNº controle: antiga1 - STATUS " + c.texto +
                           "\r\nNº controle: antiga2 - STATUS " + c.texto + "\r\n"),
                  std::string::npos)
            << cp1252ParaUtf8(log);

        // a later report in this run changes nothing, not even a row left "P" since
        linhaAntiga("depois", "P");
        EXPECT_EQ(ACERTAVENDASPENDENTESANTERIORES(!c.desfeita), 0);
        EXPECT_EQ(status(), std::string(c.depois) + "P");
        // the session's own row still closes with the session
        ATUALIZASTATUSVENDASPENDENTES(" ");
        EXPECT_EQ(status().substr(4, 1), " ");
    }
    // the statuses are in the file, and the status tag follows them
    dbf::areas().fechaTodas();
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    control().setOrdem(4);
    ASSERT_TRUE(control().busca("P"));
    EXPECT_EQ(RTrim(control().texto("CONTROLE")), "depois");
    control().pula(1);
    EXPECT_TRUE(control().eof() || control().texto("STATUS") != "P");
}

TEST_F(Tabela, SemTabelaAbertaNadaAcertaNemSeEsquece) {
    linhaAntiga("antiga", "P");
    dbf::areas().fechaTodas();
    EXPECT_EQ(ACERTAVENDASPENDENTESANTERIORES(true), 0);
    // once the table is open the report still settles it
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    EXPECT_EQ(ACERTAVENDASPENDENTESANTERIORES(true), 1);
    EXPECT_EQ(status(), "D");
}

}  // namespace
}  // namespace kel::teste
