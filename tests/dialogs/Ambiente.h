// The tests of the operator dialogs run with the GUI layer's application object, offscreen,
// and the Qt dialogs installed behind the plain interfaces.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <utility>
#include <vector>

#include "platform/gui/Caixas.h"
#include "platform/gui/PonteQt.h"
#include "platform/gui/Roteiro.h"
#include "src/dialogs/ControlesTeste.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Grade.h"
#include "src/dialogs/Modelos.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Senha.h"
#include "src/dialogs/TecladoTouch.h"
#include "src/dialogs/TempoTransacao.h"

namespace kel::teste {

using namespace kel::dialogos::teste;

// Resets the time-out action, the dialog hooks and the boxes around each test; records
// the tones; fails a test that leaves a dialog open or needed the watchdog.
class TesteDialogos : public ::testing::Test {
protected:
    void SetUp() override {
        SETACAOTEMPOTERMINARTRANSACAO();
        ganchosDialogos() = {};
        ganchosDialogos().tom = [this](int hz, int ms) { tons.emplace_back(hz, ms); };
        instalaAlertas(gui::alertasQt());
    }
    void TearDown() override {
        SETACAOTEMPOTERMINARTRANSACAO();
        ganchosDialogos() = {};
        instalaAlertas(gui::alertasQt());
        EXPECT_FALSE(vigia.disparou()) << "a dialog stayed open until the watchdog closed it";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) {
                EXPECT_FALSE(w->isVisible()) << "left open: " << w->windowTitle().toStdString();
            }
    }
    // Checks that the scripted operator saw all it expected and nothing else.
    static void confere(gui::Roteiro& r) {
        EXPECT_TRUE(r.aguarda(2000));
        for (const auto& f : r.falhas()) ADD_FAILURE() << f;
    }

    std::vector<std::pair<int, int>> tons;
    Vigia vigia{10000};
};

}  // namespace kel::teste
