// A program folder that is also the current folder, with its RESP folder for the answers
// and a fixed clock (2024-03-07 14:05:09).
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Texto.h"
#include "support/TempDir.h"

namespace kel::teste {

class PastaResposta : public ::testing::Test {
protected:
    void SetUp() override {
        instalacao::limpa();
        paths::setPrograma(dir.path());
        anterior = paths::atual();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        config::reinicia();
        RESETCAMINHOSDASPASTAS();
        RECARREGARPARAMETROS();
        ASSERT_EQ(mkdir((dir / "RESP").c_str(), 0700), 0);
        relogio::setAgora([] { return DataHora{Data{2024, 3, 7}, 14, 5, 9, 0}; });
    }
    void TearDown() override {
        relogio::setAgora({});
        (void)!chdir(anterior.c_str());
    }
    std::string resposta() const { return le(dir / "RESP/intpos.001"); }

    TempDir dir;
    std::string anterior;
};

// The expected bytes of a golden answer.
inline std::string dourado(const std::string& nome) {
    const std::string caminho = std::string(KEL_RESPOSTAS_GOLDEN) + "/" + nome;
    EXPECT_TRUE(existe(caminho)) << caminho;
    return le(caminho);
}

// Readable form for failure messages: UTF-8, with CR shown.
inline std::string visivel(const std::string& cp1252) {
    std::string s = cp1252ParaUtf8(cp1252), r;
    for (char c : s) {
        if (c == '\r')
            r += "\\r";
        else
            r += c;
    }
    return r;
}

#define EXPECT_RESPOSTA(nomeDourado, obtido)                                   \
    do {                                                                       \
        const std::string esperado_ = ::kel::teste::dourado(nomeDourado);      \
        const std::string obtido_ = (obtido);                                  \
        EXPECT_EQ(::kel::teste::visivel(esperado_), ::kel::teste::visivel(obtido_)); \
        EXPECT_TRUE(esperado_ == obtido_) << "bytes differ from " << nomeDourado; \
    } while (0)

}  // namespace kel::teste
