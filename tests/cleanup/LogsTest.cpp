// The dated log files of the program folder: which ones the clean-up deletes, by family,
// date and name.
#include <gtest/gtest.h>

#include <filesystem>

#include "cleanup/LimpezaFixture.h"

namespace kel::teste {
namespace {

// Feeds the clean-up a folder of small files and checks by name which are left. A table row pairs
// a file name with the outcome expected on two neighbouring days. The fixture writes the rows into
// `dir`, sets `dia` and runs the clean-up, which takes the days to keep from ArmazenamentoLogs in
// the configuration. Other tests put a folder and a link under matching names, go through the
// daily clean-up instead, or give APAGAARQUIVOSLOG a limit and a mask directly.
struct CasoLog {
    const char* arquivo;
    bool apagadoEm12, apagadoEm11;  // with 10 days kept, on 12/01/2024 and on 11/01/2024
};

class Logs : public Limpeza {
protected:
    // Creates every file of the table and runs the log clean-up on `hoje`.
    void rodaEm(const Data& hoje, const std::vector<CasoLog>& casos) {
        for (const auto& c : casos) escreve(dir / c.arquivo, "x");
        // The day has to be set before the call, as the clean-up counts back from it.
        dia = hoje;
        APAGALOGSANTIGOS();
    }
};

// With 10 days kept, 12/01 gives the limit 02/01: a file of 01/01 goes and one of 02/01 stays. On
// 11/01 the limit is 01/01, so the same 01/01 file stays and 31/12/2023 goes. A file dated on the
// limit itself is therefore kept.
const std::vector<CasoLog> kCasos = {
    {"Kelvoran01-01-2024.log", true, false},
    {"Kelvoran02-01-2024.log", false, false},
    {"Kelvoran31-12-2023.log", true, true},
    {"LogSITEF_20240101.log", true, false},
    {"LogSITEF_20240102.log", false, false},
    {"http_gerenciador01-01-2024.log", true, false},
    {"http_connectypay01-01-2024.log", true, false},
    {"tef_conf01-01-2024.log", true, false},
    {"HTTP_Shipay01-01-2024.log", true, false},
    {"HTTP_Itau01-01-2024.log", true, false},
    {"KELVORAN01-01-2024.LOG", true, false},  // names compare as on Windows
    {"logsitef_20231231.log", true, true},
    // the date part is no date: deleted
    {"Kelvoran31-02-2024.log", true, true},
    {"Kelvoranab-cd-efgh.log", true, true},
    {"LogSITEF_2024013x.log", true, true},
    // not of any family: kept
    {"outro01-01-2024.log", false, false},
    {"Kelvoran01-01-2024.txt", false, false},
    {"Kelvoran01-01-2024.log.bak", false, false},
    {"Kelvoran1-01-2024.log", false, false},
    {"Kelvoran01-01-20244.log", false, false},
    {"xKelvoran01-01-2024.log", false, false},
    {"LogSITEF_2024010.log", false, false},
    {"Kelvoran.log", false, false},
    {"error.log", false, false},
};

TEST_F(Logs, DezDiasGuardados) {
    config::grava("PRN", "ArmazenamentoLogs", "10");
    // The second pass writes the whole table again, so files deleted on 12/01 are back before the
    // run for 11/01.
    for (const bool doze : {true, false}) {
        rodaEm(doze ? Data{2024, 1, 12} : Data{2024, 1, 11}, kCasos);
        for (const auto& c : kCasos)
            EXPECT_EQ(existe(dir / c.arquivo), !(doze ? c.apagadoEm12 : c.apagadoEm11))
                << c.arquivo << (doze ? " em 12/01" : " em 11/01");
    }
}

TEST_F(Logs, SoArquivosComunsSaem) {
    config::grava("PRN", "ArmazenamentoLogs", "10");
    // Folder and link both carry a family name and a date a year past the limit, so nothing but
    // the kind of entry can keep them.
    std::filesystem::create_directory(dir / "Kelvoran01-01-2023.log");
    escreve(dir / "alvo.txt", "de outra pessoa");
    std::filesystem::create_symlink(dir / "alvo.txt", dir / "Kelvoran02-01-2023.log");
    dia = Data{2024, 1, 12};
    APAGALOGSANTIGOS();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Kelvoran01-01-2023.log"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Kelvoran02-01-2023.log"));
    EXPECT_EQ(le(dir / "alvo.txt"), "de outra pessoa");
}

TEST_F(Logs, ZeroOuSemChaveNadaSai) {
    for (const char* dias : {"", "0"}) {
        if (*dias) config::grava("PRN", "ArmazenamentoLogs", dias);
        // Dates 24 years back would go under any short limit, so their survival shows that zero or
        // no key turns the deletion off instead of meaning "keep no days".
        rodaEm(Data{2024, 1, 12}, {{"Kelvoran01-01-2000.log", false, false}, {"LogSITEF_20000101.log", false, false}});
        EXPECT_TRUE(existe(dir / "Kelvoran01-01-2000.log")) << dias;
        EXPECT_TRUE(existe(dir / "LogSITEF_20000101.log")) << dias;
    }
}

TEST_F(Logs, LimpezaDiariaApagaOsLogsJuntoComAsTabelas) {
    config::grava("PRN", "ArmazenamentoLogs", "10");
    // An empty table sets the day and runs the clean-up with nothing to find. The two files are
    // written afterwards, so only APAGAREGISTROSANTIGOS can have deleted the one that goes.
    rodaEm(Data{2024, 1, 12}, {});
    escreve(dir / "Kelvoran01-01-2024.log", "x");
    escreve(dir / "Kelvoran02-01-2024.log", "x");
    ASSERT_TRUE(APAGAREGISTROSANTIGOS());
    EXPECT_FALSE(existe(dir / "Kelvoran01-01-2024.log"));
    EXPECT_TRUE(existe(dir / "Kelvoran02-01-2024.log"));
}

TEST_F(Logs, MascaraDadaDiretamente) {
    escreve(dir / "Teste_20240101.log", "x");
    escreve(dir / "Teste_20240105.log", "x");
    escreve(dir / "Teste-01-01-2024.log", "x");
    // The limit is 03/01: 01/01 lies before it and 05/01 after it. The third file is old enough to
    // go, but its hyphen does not fit the mask's underscore.
    APAGAARQUIVOSLOG(Data{2024, 1, 3}, "Teste_" + std::string(8, '?'), true);
    EXPECT_FALSE(existe(dir / "Teste_20240101.log"));
    EXPECT_TRUE(existe(dir / "Teste_20240105.log"));
    EXPECT_TRUE(existe(dir / "Teste-01-01-2024.log"));
}

}  // namespace
}  // namespace kel::teste
