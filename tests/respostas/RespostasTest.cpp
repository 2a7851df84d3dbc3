#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "PastaResposta.h"
#include "src/pdv/RespostasPdv.h"

using namespace kel;
namespace rt = kel::retorno;
using teste::PastaResposta;

namespace {

Valor cupom(std::initializer_list<const char*> linhas) {
    Lista l;
    for (const char* s : linhas) l.emplace_back(s);
    return Valor(std::move(l));
}

struct Ajuste {
    const char* secao;
    const char* chave;
    const char* valor;
};

class Respostas : public PastaResposta {
protected:
    void SetUp() override {
        PastaResposta::SetUp();
        config::grava("CNXSRV", "PDV", config::formaTexto("001"));
    }
    void ajusta(const std::vector<Ajuste>& ajustes) {
        for (const auto& a : ajustes) config::grava(a.secao, a.chave, a.valor);
    }
};

// ---- approved answers -------------------------------------------------------------------

RetornoTransacao scopeCredito() {
    return {
        {"NomeRede", "REDECARD"},
        {"CNPJ", "01425787000104"},
        {"CodigoAutorizacao", "123456"},
        {"Data", "0306"},
        {"Hora", "101112"},
        {"Bandeira", "MASTERCARD"},
        {"PortadorCartao", "MARIA S SOUZA"},
        {"ValidadeCartao", "12/29"},
        {"NSU", "000987654"},
        {"NSUPDV", "000111"},
        {"Parcelas", "1"},
        {"CodigoRede", "5"},
        {"CodigoBandeira", "2"},
        {"CodigoServico", "1"},
        {"Controle", "00012345"},
        {"NumeroCartao", "555566******4444"},
        {"BinCartao", "555566"},
        {"TipoCartao", "C"},
        {"CupomCliente", cupom({"      REDECARD", "1a VIA - CLIENTE", "MASTERCARD CREDITO A VISTA",
                                "VALOR APROVADO: R$ 12,50", "ESTE TEXTO TEM MAIS DE QUARENTA COLUNAS NO TOTAL"})},
        {"CupomLoja", cupom({"      REDECARD", "2a VIA - LOJA", "VALOR APROVADO: R$ 12,50"})},
        {"CupomReduzido", cupom({"REDECARD NSU 000987654 R$ 12,50"})},
    };
}

RetornoTransacao sitefDebito() {
    return {
        {"NomeRede", "CIELO"},
        {"CodigoRede", "125"},
        {"Bandeira", "VISA ELECTRON"},
        {"Parcelas", "1"},
        {"NumeroCartao", "411111******1111"},
        {"NSUPDV", "000222"},
        {"NSU", "123456789012"},
        {"CodigoAutorizacao", "654321"},
        {"Controle", "999888"},
        {"BinCartao", "411111"},
        {"Data", "0307"},
        {"Hora", "140000"},
        {"TipoCartao", "D"},
        {"CodigoBandeira", ""},
        {"CodigoServico", ""},
        {"CupomCliente", cupom({"SITEF - VIA CLIENTE", "VISA ELECTRON DEBITO", "VALOR: 9,90"})},
        {"CupomLoja", cupom({"SITEF - VIA ESTABELECIMENTO", "VALOR: 9,90"})},
        {"CupomReduzido", cupom({"SITEF - VIA ESTABELECIMENTO", "VALOR: 9,90"})},
    };
}

RetornoTransacao vrParcelado() {
    return {
        {"NomeRede", "CIELO S.A."},
        {"CNPJ", "60701190000104"},
        {"CodigoAutorizacao", "000777"},
        {"CodigoSAT", "001"},
        {"Data", "0307"},
        {"Hora", "090807"},
        {"Bandeira", "VR BENEFICIOS"},
        {"PortadorCartao", "ANA"},
        {"ValidadeCartao", "01/30"},
        {"NSU", "0"},
        {"NSUPDV", "4711"},
        {"CodigoRede", "1"},
        {"CodigoBandeira", "253"},
        {"CodigoServico", "0"},
        {"Controle", "55"},
        {"NumeroCartao", "6062********0001"},
        {"TipoCartao", "C"},
        {"CupomCliente", cupom({"CIELO", "NUMERO PARCELAS : 03", "VALOR: 300,00"})},
    };
}

RetornoTransacao quaseVazio() {
    return {{"Controle", "1"}, {"NSUPDV", "000333"}, {"CodigoAutorizacao", "0000"}};
}

RetornoTransacao pixItau() {
    RetornoTransacao r = {
        {"NomeRede", "ITAU"}, {"Bandeira", "PIX"},   {"Controle", "00000000001"}, {"IdPix", "KELVORANPIX00000000001"},
        {"Data", "0307"},     {"Hora", "141500"},    {"Parcelas", "0"},           {"NSU", "0307141500"},
    };
    for (const char* k : {"NSUPDV", "NumeroCartao", "CodigoAutorizacao", "CodigoSAT", "CNPJ", "PortadorCartao",
                          "ValidadeCartao", "CodigoBandeira", "CodigoRede", "CodigoServico", "BinCartao", "TipoCartao"})
        rt::setTexto(r, k, "");
    for (const char* k : {rt::CupomCliente, rt::CupomLoja, rt::CupomReduzido})
        r.set(k, cupom({"ITAU PIX", "VALOR: R$ 50,00"}));
    return r;
}

RetornoTransacao debitoParcelado() {
    return {
        {"NomeRede", "BANRISUL"},
        {"CNPJ", "92702067000196"},
        {"CodigoAutorizacao", "111222"},
        {"CodigoSAT", "004"},
        {"Data", "0307"},
        {"Hora", "120000"},
        {"Bandeira", "BANRICOMPRAS"},
        {"PortadorCartao", "JOSE"},
        {"ValidadeCartao", "0128"},
        {"NSU", "5555"},
        {"NSUPDV", "6666"},
        {"Parcelas", "3"},
        {"CodigoRede", "99"},
        {"CodigoBandeira", "183"},
        {"CodigoServico", "23"},
        {"Controle", "777"},
        {"NumeroCartao", "6277********1234"},
        {"TipoCartao", "D"},
        {"CupomCliente", cupom({"BANRISUL", "1a VIA - CLIENTE", "DEBITO PARCELADO", "SALDO DISPONIVEL: 100,00"})},
        {"CupomLoja", cupom({"BANRISUL", "VIA LOJA"})},
    };
}

RetornoTransacao estornoLongo() {
    return {
        {"NomeRede", "REDE DE ADQUIRENCIA COM UM NOME BEM COMPRIDO X"},
        {"CNPJ", "01425787000104"},
        {"CodigoAutorizacao", "222333"},
        {"CodigoSAT", "005"},
        {"Data", "0301"},
        {"Hora", "080000"},
        {"Bandeira", "MASTERCARD INTERNACIONAL COM NOME MUITO LONGO"},
        {"PortadorCartao", "PEDRO"},
        {"ValidadeCartao", "03/27"},
        {"NSU", "444"},
        {"NSUPDV", "445"},
        {"Parcelas", "1"},
        {"CodigoRede", "5"},
        {"Controle", "888"},
        {"NumeroCartao", "5555********0000"},
        {"TipoCartao", "C"},
        {"CupomCliente", cupom({"ESTORNO", "1a VIA - CLIENTE"})},
        {"CupomLoja", cupom({"ESTORNO", "VIA LOJA"})},
        {"CupomReduzido", cupom({"ESTORNO REDUZIDO"})},
        {"CupomPromocional", cupom({"PROMOCAO: 10% NA PROXIMA COMPRA"})},
    };
}

RetornoTransacao carteira() {
    return {
        {"NomeRede", "PICPAY"}, {"Bandeira", "PICPAY"}, {"Data", "0305"},      {"Hora", "111111"},
        {"NSU", "100"},         {"NSUPDV", "101"},      {"Parcelas", "0"},     {"CodigoRede", "300"},
        {"Controle", "42"},     {"TipoCartao", ""},     {"CupomCliente", cupom({"PICPAY", "1a VIA - CLIENTE"})},
        {"CupomLoja", cupom({"PICPAY", "VIA LOJA"})},
    };
}

struct CasoAprovada {
    const char* nome;
    std::vector<Ajuste> ajustes;
    const char* tefConf;  // contents of ./tef_conf.ini, or null for none
    Requisicao requisicao;
    std::function<RetornoTransacao()> registro;
    int tipo, operacao, campo731, campo732, via;
};

const std::vector<CasoAprovada>& casosAprovada() {
    static const std::vector<CasoAprovada> c = {
        {"aprovada_scope", {}, nullptr,
         {{"000-000", "CRT"}, {"001-000", "1234"}, {"003-000", "1250"}, {"004-000", "0"}, {"011-000", "10"}},
         scopeCredito, 10, 1, 1, 1, 0},
        {"aprovada_sitef", {{"PRN", "UtilizaSiTef", "S"}, {"CNXSRV", "StatusTef", "1"}}, nullptr,
         {{"000-000", "CRT"}, {"001-000", "77"}, {"002-000", "555"}, {"003-000", "990"}, {"004-000", "0"}},
         sitefDebito, 20, 1, 2, 1, 0},
        {"aprovada_acbr_nsupdv",
         {{"PRN", "UtilizaACBR", "S"}, {"PRN", "UtilizaNSUPdv", "S"}, {"PRN", "EnviarCampo729", "S"}}, nullptr,
         {{"000-000", "CRT"}, {"001-000", "9"}, {"003-000", "30000"}, {"004-000", "0"}, {"900-000", "1"}},
         vrParcelado, 11, 1, 1, 3, 0},
        {"aprovada_adm_vazia", {{"CNXSRV", "StatusTef", "2"}}, "[Parametros]\r\nCampo013seLetra=ABC\r\n",
         {{"000-000", "ADM"}, {"001-000", "42"}, {"900-001", "00012345"}, {"900-002", "T"}},
         quaseVazio, 0, 3, 0, 0, 0},
        {"aprovada_pix", {}, nullptr,
         {{"000-000", "CRT"}, {"001-000", "300"}, {"003-000", "5000"}, {"004-000", "0"}},
         pixItau, 52, 1, 0, 1, 0},
        {"aprovada_debito_parcelado", {{"PRN", "ImprimirTipoVenda", "S"}}, nullptr,
         {{"000-000", "CRT"}, {"001-000", "5"}, {"003-000", "15000"}, {"004-000", "0"}},
         debitoParcelado, 20, 1, 1, 1, 0},
        {"aprovada_estorno_arroba", {}, nullptr,
         {{"000-000", "ADM"}, {"001-000", "8"}, {"900-000", "@"}},
         estornoLongo, 0, 51, 0, 0, 1},
        {"aprovada_reimpressao_carteira", {}, nullptr,
         {{"000-000", "ADM"}, {"001-000", "12"}, {"900-001", "000555"}, {"900-002", "T"}},
         carteira, 50, 49, 0, 0, 3},
    };
    return c;
}

void PrintTo(const CasoAprovada& c, std::ostream* os) { *os << c.nome; }

class AnswerApproved : public Respostas, public ::testing::WithParamInterface<CasoAprovada> {};

}  // namespace

TEST_P(AnswerApproved, MatchesGoldenFile) {
    const CasoAprovada& c = GetParam();
    ajusta(c.ajustes);
    if (c.tefConf) teste::escreve(dir / "tef_conf.ini", c.tefConf);
    RetornoTransacao r = c.registro();
    RESPONDESUCESSODATRANSACAO(c.requisicao, r, c.tipo, c.operacao, c.campo731, c.campo732, c.via);
    EXPECT_RESPOSTA(std::string(c.nome) + ".txt", resposta());
    EXPECT_FALSE(teste::existe(dir / "RESP/intpos.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Golden, AnswerApproved, ::testing::ValuesIn(casosAprovada()),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Respostas, ViaCodesChooseTheCopyBlocks) {
    struct Caso {
        int via;
        bool reduzido, cliente, loja;
    };
    const Caso casos[] = {
        {0, true, true, true}, {1, false, false, true}, {2, false, true, false},
        {-1, false, false, false}, {3, false, false, false},
    };
    for (const auto& c : casos) {
        RetornoTransacao r = scopeCredito();
        RESPONDESUCESSODATRANSACAO({{"000-000", "CRT"}}, r, 10, 1, 1, 1, c.via);
        const std::string f = resposta();
        EXPECT_EQ(f.find("\r\n710-000 = ") != std::string::npos, c.reduzido) << c.via;
        EXPECT_EQ(f.find("\r\n712-000 = ") != std::string::npos, c.cliente) << c.via;
        EXPECT_EQ(f.find("\r\n714-000 = ") != std::string::npos, c.loja) << c.via;
        EXPECT_NE(f.find("\r\n028-000 = 5\r\n"), std::string::npos) << c.via;
    }
}

TEST_F(Respostas, EmptyDateBecomesTodayOnlyForAdministrativeRequests) {
    const std::pair<const char*, const char*> casos[] = {{"CRT", "0000"}, {"ADM", "0307"}, {"CNC", "0000"}};
    for (const auto& [comando, data] : casos) {
        RetornoTransacao r = scopeCredito();
        r.erase("Data");
        RESPONDESUCESSODATRANSACAO({{"000-000", comando}}, r, 10, 1, 1, 1, 0);
        EXPECT_EQ(rt::texto(r, rt::Data), data) << comando;
        const std::string d = data;
        EXPECT_NE(resposta().find("\r\n015-000 = " + d.substr(2, 2) + d.substr(0, 2) + "101112\r\n"), std::string::npos)
            << comando;
    }
}

TEST_F(Respostas, AuthorisationLetterFromCompanionFile) {
    struct Caso {
        const char* nome;
        const char* tefConf;  // null: no file
        const char* autorizacao;  // null: absent from the record
        const char* esperado;
    };
    const Caso casos[] = {
        {"no file", nullptr, nullptr, "XXXXXX"},
        {"file without key", "[Empresa]\r\nPDV=001\r\n", nullptr, "XXXXXX"},
        {"empty key", "[Parametros]\r\nCampo013seLetra=\r\n", "", "XXXXXX"},
        {"filler replaced", "[Parametros]\r\nCampo013seLetra=L\r\n", nullptr, "L"},
        {"zeros replaced", "[Parametros]\r\nCampo013seLetra=L\r\n", "000000", "L"},
        {"letters replaced", "[Parametros]\r\nCampo013seLetra=L\r\n", "ABCDEF", "L"},
        {"code kept", "[Parametros]\r\nCampo013seLetra=L\r\n", "012345", "012345"},
    };
    for (const auto& c : casos) {
        std::remove((dir / "tef_conf.ini").c_str());
        if (c.tefConf) teste::escreve(dir / "tef_conf.ini", c.tefConf);
        RetornoTransacao r = scopeCredito();
        if (c.autorizacao)
            rt::setTexto(r, rt::CodigoAutorizacao, c.autorizacao);
        else
            r.erase("CodigoAutorizacao");
        RESPONDESUCESSODATRANSACAO({{"000-000", "CRT"}}, r, 10, 1, 1, 1, 0);
        const std::string f = resposta();
        EXPECT_NE(f.find("\r\n013-000 = " + std::string(c.esperado) + "\r\n"), std::string::npos) << c.nome;
        EXPECT_NE(f.find("\r\n602-000 = " + std::string(c.esperado) + "\r\n"), std::string::npos) << c.nome;
        // Reading the switch never writes into the companion file, nor creates it.
        if (c.tefConf)
            EXPECT_EQ(teste::le(dir / "tef_conf.ini"), c.tefConf) << c.nome;
        else
            EXPECT_FALSE(teste::existe(dir / "tef_conf.ini")) << c.nome;
    }
}

TEST_F(Respostas, RecordKeepsWhatTheAnswerCompleted) {
    RetornoTransacao r = vrParcelado();
    r.erase("PortadorCartao");
    rt::setTexto(r, rt::NomeRede, std::string(45, 'R'));
    rt::setTexto(r, rt::Bandeira, std::string(44, 'B'));
    RESPONDESUCESSODATRANSACAO({{"000-000", "CRT"}}, r, 11, 1, 1, 3, 0);
    EXPECT_EQ(rt::texto(r, rt::PortadorCartao), std::string(15, 'X'));
    EXPECT_EQ(rt::texto(r, rt::NomeRede), std::string(40, 'R'));
    EXPECT_EQ(rt::texto(r, rt::Bandeira), std::string(40, 'B'));
    EXPECT_EQ(rt::texto(r, rt::Parcelas), "03");
    EXPECT_EQ(rt::texto(r, rt::NSU), "4711");
    EXPECT_EQ(rt::texto(r, rt::Data), "0307");
}

TEST_F(Respostas, SaleTypeLineGoesIntoEachReceiptOnce) {
    config::grava("PRN", "ImprimirTipoVenda", "S");
    RetornoTransacao r = pixItau();  // three receipts given the same lines
    RESPONDESUCESSODATRANSACAO({{"000-000", "CRT"}}, r, 10, 1, 1, 1, 0);
    const std::vector<std::string> esperado = {"ITAU PIX", "VALOR: R$ 50,00", "VENDA CREDITO A VISTA"};
    for (const char* k : {rt::CupomCliente, rt::CupomLoja, rt::CupomReduzido}) EXPECT_EQ(rt::linhas(r, k), esperado) << k;
    const std::string f = resposta();
    for (const char* bloco : {"\r\n711-003 = \"VENDA CREDITO A VISTA\"\r\n", "\r\n713-003 = \"VENDA CREDITO A VISTA\"\r\n",
                              "\r\n715-003 = \"VENDA CREDITO A VISTA\"\r\n"})
        EXPECT_NE(f.find(bloco), std::string::npos) << bloco;
    EXPECT_EQ(f.find("-004 = "), std::string::npos);

    // Three lines or more: the text becomes the third line.
    RetornoTransacao s = scopeCredito();
    RESPONDESUCESSODATRANSACAO({{"000-000", "CRT"}}, s, 20, 1, 2, 1, 0);
    EXPECT_EQ(rt::linhas(s, rt::CupomLoja),
              (std::vector<std::string>{"      REDECARD", "2a VIA - LOJA", "VENDA DEBITO A VISTA", "VALOR APROVADO: R$ 12,50"}));
    EXPECT_EQ(rt::linhas(s, rt::CupomReduzido),
              (std::vector<std::string>{"REDECARD NSU 000987654 R$ 12,50", "VENDA DEBITO A VISTA"}));
}

TEST_F(Respostas, NoLineBreakReachesAnAnswerLine) {
    RetornoTransacao r = scopeCredito();
    rt::setTexto(r, rt::NomeRede, "REDE\r\nCARD");
    rt::setTexto(r, rt::PortadorCartao, "MARIA\rSOUZA\n");
    rt::setLinhas(r, rt::CupomCliente, {"LINHA\r\nQUEBRADA\r", "FIM\n"});
    // A lone LF survives the request reader inside a value.
    RESPONDESUCESSODATRANSACAO({{"000-000", "CRT"}, {"001-000", "12\n34"}}, r, 10, 1, 1, 1, 0);
    const std::string f = resposta();
    ASSERT_GE(f.size(), 13u);
    EXPECT_EQ(f.substr(f.size() - 13), "999-999 = 0\r\n");
    std::size_t linhas = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '\n') {
            ++linhas;
            EXPECT_TRUE(i > 0 && f[i - 1] == '\r') << "bare LF at " << i;
        } else if (f[i] == '\r') {
            EXPECT_TRUE(i + 1 < f.size() && f[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_GT(linhas, 40u);
    EXPECT_NE(f.find("\r\n001-000 = 1234\r\n"), std::string::npos);
    EXPECT_NE(f.find("\r\n010-000 = REDECARD\r\n"), std::string::npos);
    EXPECT_NE(f.find("\r\n745-000 = MARIASOUZA\r\n"), std::string::npos);
    EXPECT_NE(f.find("\r\n713-001 = \"LINHAQUEBRADA\"\r\n713-002 = \"FIM\"\r\n"), std::string::npos);
}

// ---- cancelled, concluded and data-capture answers ---------------------------------------

TEST_F(Respostas, CancelledGolden) {
    RESPONDECANCELOUTRANSACAO({{"000-000", "CRT"}, {"001-000", "1234"}, {"002-000", "zzz"}, {"003-000", "1000"}});
    EXPECT_RESPOSTA("cancelada_77.txt", resposta());
    RESPONDECANCELOUTRANSACAO({{"000-000", "CRT"}}, "88");
    EXPECT_RESPOSTA("cancelada_sem_id_88.txt", resposta());
    RESPONDECANCELOUTRANSACAO({{"000-000", "CRT"}}, "66");
    EXPECT_NE(resposta().find("\r\n009-000 = 66\r\n"), std::string::npos);
}

TEST_F(Respostas, ConcludedGolden) {
    struct Caso {
        const char* dourado;
        bool sitef;
        Requisicao requisicao;
        std::string texto;
        bool l729;
    };
    const Caso casos[] = {
        {"concluida_relatorio.txt", false, {{"000-000", "ADM"}, {"001-000", "31"}},
         "RELATÓRIO DE VENDAS\nESTA LINHA DO RELATÓRIO PASSA DAS QUARENTA COLUNAS\r\nTOTAL: 1", true},
        {"concluida_vazia.txt", false, {{"000-000", "ADM"}, {"001-000", "32"}}, "", false},
        {"concluida_sitef.txt", true, {{"000-000", "ADM"}, {"001-000", "33"}}, "LINHA 1\nLINHA 2", false},
    };
    for (const auto& c : casos) {
        config::grava("PRN", "UtilizaSiTef", c.sitef ? "S" : "N");
        RESPONDETRANSACAOCONCLUIDA(c.requisicao, c.texto, c.l729);
        EXPECT_RESPOSTA(c.dourado, resposta());
    }
}

TEST_F(Respostas, DataCaptureGolden) {
    ESCREVEARQUIVOCDP({{"000-000", "CDP"}, {"001-000", "50"}, {"006-000", "F"}}, " 123.456.789-09 ", "0",
                      "OPERACAO CONCLUIDA");
    EXPECT_RESPOSTA("cdp.txt", resposta());
    ESCREVEARQUIVOCDP({{"000-000", "CDP"}}, "", "77", "PARAMETRO INVALIDO");
    EXPECT_RESPOSTA("cdp_sem_campos.txt", resposta());
}
