#include <gtest/gtest.h>

#include <set>

#include "src/common/ChavesConfiguracao.h"

using namespace kel::chaves;

TEST(Chaves, CatalogueIsConsistent) {
    std::set<std::string> vistas;
    for (const auto& c : todas()) {
        EXPECT_TRUE(vistas.insert(std::string(c.secao) + "/" + c.nome).second) << c.nome;
        // Only the clean-up's section and the two environment switches are plain.
        const bool plano = std::string(c.secao) == "TABELAS" || std::string(c.nome) == "Ambiente";
        EXPECT_EQ(c.cifrada, !plano) << c.secao << " " << c.nome;
    }
    EXPECT_EQ(vistas.size(), 86u);
}

TEST(Chaves, FormsAndScreenDefaults) {
    struct Caso {
        const char* secao;
        const char* nome;
        Forma forma;
        int largura, decimais;
        const char* padrao;
    } casos[] = {
        {"PRN", "GerarLog", Forma::Flag, -1, 0, "S"},
        {"PRN", "ArmazenamentoLogs", Forma::Numero, 10, 0, "15"},
        {"PRN", "TaxaDebito", Forma::Numero, 6, 2, "0"},
        {"PRN", "TaxaPix", Forma::Numero, 12, 2, "0"},
        {"PRN", "PathRESP", Forma::Texto, 100, 0, "C:\\Kelvoran\\RESP"},
        {"CNXSRV", "StatusTef", Forma::NumeroCurto, -1, 0, "0"},
        {"CNXSRV", "NumeroSeriePOS", Forma::Texto, 30, 0, "                              "},
        {"CNXSRV", "Empresa", Forma::Texto, 8, 0, nullptr},
        {"PRODLIST", "ValeCard", Forma::ListaCodigos, -1, 0, ""},
        {"SHIPAY", "Ambiente", Forma::Plano, -1, 0, nullptr},
    };
    for (const auto& c : casos) {
        const Chave* k = busca(c.secao, c.nome);
        ASSERT_NE(k, nullptr) << c.nome;
        EXPECT_EQ(k->forma, c.forma) << c.nome;
        EXPECT_EQ(k->largura, c.largura) << c.nome;
        EXPECT_EQ(k->decimais, c.decimais) << c.nome;
        if (c.padrao)
            EXPECT_STREQ(k->padraoTela, c.padrao) << c.nome;
        else
            EXPECT_EQ(k->padraoTela, nullptr) << c.nome;
    }
    EXPECT_EQ(busca("PRN", "gerarlog"), nullptr);
}
