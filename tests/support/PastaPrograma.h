// A temporary folder as the program's own folder in the test process: the settings of the
// installation cleared, and the configuration, the request folders and the switches read
// afresh from it. The fixtures of the program's parts derive from it and add their own,
// swapping injection points through `voltas`.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "support/TempDir.h"
#include "support/Voltas.h"

namespace kel::teste {

class PastaPrograma : public ::testing::Test {
protected:
    void SetUp() override {
        instalacao::limpa();
        paths::setPrograma(dir.path());
        config::reinicia();
        RESETCAMINHOSDASPASTAS();
        RECARREGARPARAMETROS();
    }
    // Nothing cached from this folder is left for the next test.
    void TearDown() override {
        config::reinicia();
        RESETCAMINHOSDASPASTAS();
        if (!pastaAnterior.empty()) std::filesystem::current_path(pastaAnterior);
    }

    // For the parts that keep files in the current folder; TearDown goes back.
    void entraNaPasta() {
        pastaAnterior = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    // REQ/ and RESP/ at their default places, for the request loop.
    void criaPastasPdv() const {
        std::filesystem::create_directories(req());
        std::filesystem::create_directories(resp());
    }
    std::string req() const { return dir / "REQ"; }
    std::string resp() const { return dir / "RESP"; }
    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        config::grava(secao, chave, valor);
        RECARREGARPARAMETROS();
    }

    TempDir dir;
    std::filesystem::path pastaAnterior;
    // The injection points the fixtures swap; back to what they were when the test ends.
    Voltas voltas;
};

}  // namespace kel::teste
