#include "Ambiente.h"

#include <memory>

#include "platform/gui/Aplicacao.h"
#include "src/dialogs/OperadorQt.h"

namespace {

class AmbienteQt : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char nome[] = "dialog";
        static char* argv[] = {nome, nullptr};
        app_ = std::make_unique<kel::gui::Aplicacao>(argc, argv);
        kel::gui::setCorCampoFocado(255, 255, 0);
        kel::gui::setEscFechaDialogos(false);
        kel::instalaOperadorQt();
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<kel::gui::Aplicacao> app_;
};

const auto* const kAmbiente = ::testing::AddGlobalTestEnvironment(new AmbienteQt);

}  // namespace
