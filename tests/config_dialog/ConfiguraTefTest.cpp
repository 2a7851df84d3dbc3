// Opening the configuration dialog: behind the configuration password of the installation.
#include <gtest/gtest.h>

#include "ConfiguracaoFixture.h"
#include "src/common/Instalacao.h"
#include "src/config/ConfiguraTef.h"
#include "support/OperadorGravado.h"

namespace kel {
namespace {

using teste::PassoOperador;

class Abertura : public teste::ConfiguracaoFixture {
protected:
    void SetUp() override {
        ConfiguracaoFixture::SetUp();
        op = teste::OperadorGravado::instala(voltas);
        ganchosConfiguracao().mostraDialogo = [this](EstadoConfiguracao& e) {
            ++aberto;
            gerarLog = e.marcado("CheckBoxGerarLog");
        };
    }
    void TearDown() override {
        ganchosConfiguracao().mostraDialogo = {};
        ConfiguracaoFixture::TearDown();
    }
    std::shared_ptr<teste::OperadorGravado> op;
    int aberto = 0;
    bool gerarLog = false;
};

TEST_F(Abertura, SoComASenhaDoConfigurador) {
    const struct {
        const char* senha;
        int resposta;  // -1: no prompt expected
        int abre;
    } casos[] = {
        {"", -1, 0},        // no password set up: nothing opens, nobody is asked
        {"TECNICO1", 0, 0},  // refused or cancelled
        {"TECNICO1", 1, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.senha) + " " + std::to_string(c.resposta));
        aberto = 0;
        instalacao::define(kAjusteSenhaConfigurador, c.senha);
        if (c.resposta >= 0)
            op->responde(PassoOperador::Tipo::ACESSOVALIDO, "Zurivudovud EDO -- CONFIGURADOR", c.resposta);
        CONFIGURATEF();
        EXPECT_EQ(aberto, c.abre);
    }
    EXPECT_TRUE(gerarLog);  // the dialog got the store's state with its defaults
}

}  // namespace
}  // namespace kel
