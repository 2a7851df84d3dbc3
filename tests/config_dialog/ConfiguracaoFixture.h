// A program folder (and current folder, for the companion file) with the clock fixed, so
// that the day's configuration log has a known name, and the message boxes recorded.
#pragma once
#include <string>

#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "support/AlertasGravados.h"
#include "support/PastaPrograma.h"

namespace kel::teste {

class ConfiguracaoFixture : public PastaPrograma {
protected:
    void SetUp() override {
        PastaPrograma::SetUp();
        entraNaPasta();
        relogio::setAgora([] { return DataHora{Data{2024, 3, 5}, 14, 7, 10, 0}; });
    }
    void TearDown() override {
        relogio::setAgora({});
        PastaPrograma::TearDown();
    }
    std::string arquivoLog() const { return dir / "tef_conf05-03-2024.log"; }
    std::string scopeIni() const { return dir / "scope.ini"; }
    std::string clisitefIni() const { return dir / "clisitef.ini"; }

    ComAlertas caixas;
};

}  // namespace kel::teste
