// A program folder with REQ/ and RESP/ for the request loop, a fixed clock and empty hooks,
// both put back when the test ends.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "src/common/Parametros.h"
#include "src/common/Relogio.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "support/PastaPrograma.h"
#include "support/TempDir.h"

namespace kel::teste {

class PastaPdv : public PastaPrograma {
protected:
    void SetUp() override {
        PastaPrograma::SetUp();
        criaPastasPdv();
        pdv::reinicia();
        voltas += troca(ganchosPdv(), GanchosPdv{});
        ganchosPdv().clienteValidado = [] { return true; };
        voltas += relogio::trocaAgora([] {
            DataHora d;
            d.data = Data{2024, 3, 7};
            d.hora = 9;
            d.minuto = 5;
            d.segundo = 4;
            return d;
        });
    }
    void TearDown() override {
        pdv::reinicia();
        PastaPrograma::TearDown();
        RECARREGARPARAMETROS();
    }
    std::string emReq(const std::string& n) const { return req() + "/" + n; }
    std::string emResp(const std::string& n) const { return resp() + "/" + n; }
    void pede(const std::string& conteudo, const std::string& nome = "intpos.001") const {
        escreve(emReq(nome + ".w"), conteudo);
        std::filesystem::rename(emReq(nome + ".w"), emReq(nome));
    }
};

}  // namespace kel::teste
