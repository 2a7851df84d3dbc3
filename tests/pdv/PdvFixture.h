// A program folder with REQ/ and RESP/ for the request loop, a fixed clock and empty hooks.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "support/TempDir.h"

namespace kel::teste {

class PastaPdv : public ::testing::Test {
protected:
    void SetUp() override {
        instalacao::limpa();
        paths::setPrograma(dir.path());
        config::reinicia();
        RESETCAMINHOSDASPASTAS();
        RECARREGARPARAMETROS();
        std::filesystem::create_directories(req());
        std::filesystem::create_directories(resp());
        pdv::reinicia();
        ganchosPdv() = GanchosPdv{};
        ganchosPdv().clienteValidado = [] { return true; };
        relogio::setAgora([] {
            DataHora d;
            d.data = Data{2024, 3, 7};
            d.hora = 9;
            d.minuto = 5;
            d.segundo = 4;
            return d;
        });
    }
    void TearDown() override {
        relogio::setAgora(nullptr);
        ganchosPdv() = GanchosPdv{};
        pdv::reinicia();
        config::reinicia();
        RESETCAMINHOSDASPASTAS();
        RECARREGARPARAMETROS();
    }
    std::string req() const { return dir / "REQ"; }
    std::string resp() const { return dir / "RESP"; }
    std::string emReq(const std::string& n) const { return req() + "/" + n; }
    std::string emResp(const std::string& n) const { return resp() + "/" + n; }
    void pede(const std::string& conteudo, const std::string& nome = "intpos.001") const {
        escreve(emReq(nome + ".w"), conteudo);
        std::filesystem::rename(emReq(nome + ".w"), emReq(nome));
    }
    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        config::grava(secao, chave, valor);
        RECARREGARPARAMETROS();
    }

    TempDir dir;
};

}  // namespace kel::teste
