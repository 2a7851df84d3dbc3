#include <gtest/gtest.h>

#include "PastaResposta.h"
#include "src/pdv/RespostasPdv.h"

using namespace kel;
namespace rt = kel::retorno;

TEST(ReceiptLines, CountIndexCutAndPad) {
    const std::string quarenta(40, 'A');
    struct Caso {
        const char* nome;
        std::vector<std::string> linhas;
        std::string extra;
        bool largura40;
        std::string esperado;
    };
    const Caso casos[] = {
        {"plain", {"VENDA"}, "", false, "028-000 = 1\r\n029-001 = \"VENDA\"\r\n"},
        {"none", {}, "", false, "028-000 = 0\r\n"},
        {"empty line kept", {""}, "", false, "028-000 = 1\r\n029-001 = \"\"\r\n"},
        {"cut to 40", {quarenta + "BC"}, "", false, "028-000 = 1\r\n029-001 = \"" + quarenta + "\"\r\n"},
        {"short stays short", {"AB"}, "", false, "028-000 = 1\r\n029-001 = \"AB\"\r\n"},
        {"padded to exactly 40", {"AB"}, "", true,
         "028-000 = 1\r\n029-001 = \"AB" + std::string(38, ' ') + "\"\r\n"},
        {"cut when exactly 40", {quarenta + "BC"}, "", true, "028-000 = 1\r\n029-001 = \"" + quarenta + "\"\r\n"},
        // Accented letters are one byte each in Windows-1252: the cut counts bytes.
        {"accented", {"AÇÚCAR " + std::string(33, '.') + "XYZ"}, "", false,
         "028-000 = 1\r\n029-001 = \"AÇÚCAR " + std::string(33, '.') + "\"\r\n"},
        // Line breaks go before the cut, so the text after them moves up into the 40 columns.
        {"breaks removed before cut", {std::string(39, 'A') + "\r\nXY"}, "", false,
         "028-000 = 1\r\n029-001 = \"" + std::string(39, 'A') + "X\"\r\n"},
        {"lone CR and LF", {"A\rB\nC"}, "", true, "028-000 = 1\r\n029-001 = \"ABC" + std::string(37, ' ') + "\"\r\n"},
        {"extra line after count", {"X", "Y"}, "028-001 = 1", true,
         "028-000 = 2\r\n028-001 = 1\r\n029-001 = \"X" + std::string(39, ' ') + "\"\r\n029-002 = \"Y" +
             std::string(39, ' ') + "\"\r\n"},
    };
    for (const auto& c : casos) {
        std::string f;
        ESCREVEIMPRESSAOCOMPROVANTE(f, c.linhas, "028-000", "029", c.extra, c.largura40);
        EXPECT_EQ(f, c.esperado) << c.nome;
    }
}

TEST(ReceiptLines, IndexHasThreeDigits) {
    std::vector<std::string> l(12, "L");
    std::string f;
    ESCREVEIMPRESSAOCOMPROVANTE(f, l, "712-000", "713");
    EXPECT_EQ(f.substr(0, 13), "712-000 = 12\r");
    EXPECT_NE(f.find("\r\n713-009 = \"L\"\r\n713-010 = \"L\"\r\n"), std::string::npos);
    EXPECT_NE(f.find("\r\n713-012 = \"L\"\r\n"), std::string::npos);
}

TEST(BrandCode, FirstTableNameFoundInTheBrandText) {
    const std::pair<const char*, const char*> casos[] = {
        {"VISA", "01"},
        {"VISA ELECTRON", "01"},
        {"ELECTRON", "01"},
        {"ELETRON", "01"},
        {"MAESTRO", "99"},
        {"MASTERCARD MAESTRO", "02"},
        {"AMERICAN EXPRESS", "03"},
        {"AMEX", "03"},
        {"SOROCRED", "04"},  // the later SOROCRED row never wins
        {"DINERS CLUB", "05"},
        {"ELO CREDITO", "06"},
        {"VELOCARD", "06"},  // any occurrence counts
        {"HIPERCARD", "14"},
        {"HIPER", "14"},
        {"AURORA", "16"},
        {"AURA", "08"},
        {"SICREDI", "18"},
        {"MAIS!", "20"},
        {"MAIS", "99"},
        {"BONUS CBA", "26"},
        {"VRBENEFICIO", "32"},
        {"VR BENEFICIO", "99"},
        {"CONSTRUCARD (CEF)", "33"},
        {"CONSTRUCARD", "99"},
        {"visa", "99"},  // case-sensitive
        {"XXXXXXXXXXXX", "99"},
        {"", "99"},
        {"PIX", "99"},
    };
    for (const auto& [bandeira, codigo] : casos) EXPECT_EQ(CODIGOBANDEIRA(bandeira), codigo) << bandeira;
}

TEST(SaleTypeText, PerSaleType) {
    const std::pair<int, const char*> casos[] = {
        {10, "VENDA CREDITO A VISTA"}, {11, "VENDA CREDITO PARCELADO"}, {12, "VENDA CREDITO PARCELADO"},
        {20, "VENDA DEBITO A VISTA"},  {21, "VENDA DEBITO PRE"},        {24, "VENDA DEBITO PRE"},
        {22, "VENDA DEBITO PARCELADO"}, {23, ""}, {0, ""}, {50, ""}, {52, ""},
    };
    for (const auto& [tipo, texto] : casos) EXPECT_EQ(PEGASTRINGTIPODAVENDA(tipo), texto) << tipo;
}

TEST(NetworkName, AcbrNames) {
    const std::pair<const char*, const char*> casos[] = {
        {"CIELO", "VISA"},        {"CIELO S.A.", "VISA"}, {"REDECARD", "REDECARD"}, {"REDECARD CIELO", "VISA"},
        {"GETNET", "GETNET"},     {"cielo", "cielo"},     {"", ""},
    };
    for (const auto& [rede, esperado] : casos) EXPECT_EQ(CAMPO010ACBR(rede), esperado) << rede;
}

TEST(InstalmentDebit, NetworkBrandServiceAndCount) {
    struct Caso {
        double parcelas, rede, bandeira, servico;
        bool esperado;
    };
    const Caso casos[] = {
        {3, 99, 183, 23, true}, {2, 99, 183, 22, true}, {2, 99, 183, 24, true}, {1, 99, 183, 23, false},
        {3, 99, 183, 25, false}, {3, 98, 183, 23, false}, {3, 99, 184, 23, false}, {0, 99, 183, 23, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(COMPRABARISULPARCELADA(c.rede, c.bandeira, c.servico, c.parcelas), c.esperado)
            << c.parcelas << " " << c.rede << " " << c.bandeira << " " << c.servico;
}

TEST(ReceiptHelpers, InstalmentCountFromTheReceipts) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, std::vector<std::string>>> cupons;
        const char* esperado;
    };
    const Caso casos[] = {
        {"client", {{rt::CupomCliente, {"X", "NUMERO PARCELAS : 03\r"}}, {rt::CupomLoja, {"NUMERO PARCELAS : 9"}}}, "03"},
        {"store when client lacks it", {{rt::CupomCliente, {"X"}}, {rt::CupomLoja, {"NUMERO PARCELAS :  4 "}}}, "4"},
        {"no client receipt", {{rt::CupomLoja, {"NUMERO PARCELAS : 4"}}}, "0"},
        {"none", {{rt::CupomCliente, {"PARCELAS: 2"}}}, "0"},
        {"second piece only", {{rt::CupomCliente, {"NUMERO PARCELAS : 5 : X"}}}, "5"},
    };
    for (const auto& c : casos) {
        RetornoTransacao r;
        for (const auto& [chave, l] : c.cupons) rt::setLinhas(r, chave, l);
        EXPECT_EQ(PEGANUMERODEPARCELADOCUPOM(r), c.esperado) << c.nome;
    }
}

TEST(ReceiptHelpers, BalanceLineGoesToCopiesThatLackOne) {
    std::size_t pos = 9;
    EXPECT_TRUE(CUPOMCONTEMSALDO({"VALOR DISPONIVEL: 5", "SALDO: 3"}, pos));
    EXPECT_EQ(pos, 1u);  // "SALDO" first, whatever comes before it
    EXPECT_TRUE(CUPOMCONTEMSALDO({"A", "VALOR DISPONIVEL: 5"}, pos));
    EXPECT_EQ(pos, 1u);
    EXPECT_FALSE(CUPOMCONTEMSALDO({"A", "saldo"}));

    RetornoTransacao r;
    rt::setLinhas(r, rt::CupomCliente, {"CLIENTE", "SALDO: 3,00", "SALDO: 9,99"});
    rt::setLinhas(r, rt::CupomLoja, {"LOJA"});
    COLOCASALDOEMTODASVIAS(r);
    EXPECT_EQ(rt::linhas(r, rt::CupomLoja), (std::vector<std::string>{"LOJA", "SALDO: 3,00", ""}));
    EXPECT_FALSE(rt::tem(r, rt::CupomReduzido));  // not created

    rt::setLinhas(r, rt::CupomReduzido, {"VALOR DISPONIVEL: 1,00"});
    COLOCASALDOEMTODASVIAS(r);
    EXPECT_EQ(rt::linhas(r, rt::CupomReduzido).size(), 1u);  // has its own
    EXPECT_EQ(rt::linhas(r, rt::CupomLoja).size(), 3u);
}

TEST(ReceiptHelpers, PromotionalCouponNeedsAClientReceipt) {
    RetornoTransacao r;
    rt::setLinhas(r, rt::CupomReduzido, {"R"});
    rt::setLinhas(r, rt::CupomPromocional, {"PROMO"});
    ANEXACUPOMPROMOCIONAL(r);
    EXPECT_EQ(rt::linhas(r, rt::CupomReduzido).size(), 1u);

    rt::setLinhas(r, rt::CupomCliente, {"C"});
    rt::setLinhas(r, rt::CupomLoja, {"L"});
    ANEXACUPOMPROMOCIONAL(r);
    EXPECT_EQ(rt::linhas(r, rt::CupomReduzido), (std::vector<std::string>{"R", "", "PROMO"}));
    EXPECT_EQ(rt::linhas(r, rt::CupomCliente), (std::vector<std::string>{"C", "", "PROMO"}));
    EXPECT_EQ(rt::linhas(r, rt::CupomLoja), (std::vector<std::string>{"L"}));
}

class BackEndCode : public teste::PastaResposta {};

TEST_F(BackEndCode, FromTheConfiguredBackEnd) {
    EXPECT_EQ(CODIGOTEF(), "0");  // nothing configured
    const std::pair<const char*, const char*> casos[] = {
        {"0", "0"}, {"1", "1"}, {"3", "0"}, {"4", "0"}, {"2", "X"}, {"5", "X"}, {"        1", "1"},
    };
    for (const auto& [status, esperado] : casos) {
        config::grava("CNXSRV", "StatusTef", status);
        EXPECT_EQ(CODIGOTEF(), esperado) << status;
    }
}
