// The program's shell in the test process, wired to the request loop as MAIN wires it,
// with the default start-up hooks (the later subsystems stay out), on a temporary program
// folder, with the Qt GUI headless and a scripted operator.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/gui/Aplicacao.h"
#include "platform/gui/Roteiro.h"
#include "src/app/MyWindow.h"
#include "src/app/Timers.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/dialogs/TempoTransacao.h"
#include "src/common/Configuracao.h"
#include "src/common/Parametros.h"
#include "src/common/Relogio.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/MonitoraDiretorio.h"
#include "support/AplicacaoTeste.h"
#include "support/PastaPrograma.h"
#include "support/TempDir.h"

namespace kel::teste {

// Serves messages until `pronto` or the bound; false on the bound.
inline bool servindoAte(const std::function<bool()>& pronto, int limiteMs = 5000) {
    const auto fim = relogio::msMonotonico() + limiteMs;
    while (!pronto()) {
        if (relogio::msMonotonico() > fim) return false;
        gui::esperaServindo(10);
    }
    return true;
}

class Programa : public PastaPrograma {
protected:
    void SetUp() override {
        garanteAplicacao();
        PastaPrograma::SetUp();
        criaPastasPdv();
        pdv::reinicia();
        ganchosPdv() = GanchosPdv{};
        restauraGanchosApp();
        ganchosTimers() = GanchosTimers{};
        app::ligaProtocolo();
        app::setSaidaImediata([this](int c) { saidas.push_back(c); });
        monitor::setPausa(50);
        op = std::make_unique<gui::Roteiro>(3000);
    }
    void TearDown() override {
        op->aguarda(3000);
        semFalhas(*op);
        app::libera();
        app::setSaidaImediata(nullptr);
        monitor::setPausa(500);
        SETACAOTEMPOTERMINARTRANSACAO();
        gui::esperaServindo(0);
        PastaPrograma::TearDown();
    }
    // MAIN's steps before the loop, then the window's init step.
    void inicia() {
        app::criaJanela();
        ATIVATRAY();
        ATIVATIMERS();
    }
    void pede(const std::string& conteudo) const {
        escreve(req() + "/intpos.tmp", conteudo);
        std::filesystem::rename(req() + "/intpos.tmp", req() + "/intpos.001");
    }
    std::string sts() const { return le(resp() + "/intpos.sts"); }
    bool stsCom(const std::string& id, int limiteMs = 5000) const {
        return servindoAte([&] { return sts().find("001-000 = " + id + "\r\n") != std::string::npos; }, limiteMs);
    }
    void semFalhas(const gui::Roteiro& r) {
        for (const auto& f : r.falhas()) ADD_FAILURE() << f;
        EXPECT_TRUE(r.concluido());
    }

    std::vector<int> saidas;
    std::unique_ptr<gui::Roteiro> op;  // the operator: every box must be expected here
};

}  // namespace kel::teste
