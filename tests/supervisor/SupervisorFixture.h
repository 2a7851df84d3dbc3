// The supervisor inside the program's init step, on a temporary program folder (also the
// current folder), with the Qt GUI headless, a fake card back-end, a fake service control
// and a fake pump in place of the waits: it records each wait and runs the test's step for
// it, and ends the program after a bound, so that no loop can hang a test.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Aplicacao.h"
#include "platform/gui/PonteQt.h"
#include "platform/win/Servicos.h"
#include "src/app/MyWindow.h"
#include "src/app/Timers.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Relogio.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/pdv/MonitoraDiretorio.h"
#include "src/supervisor/StatusConexao.h"
#include "src/supervisor/Supervisor.h"
#include "support/AlertasGravados.h"
#include "support/AplicacaoTeste.h"
#include "support/PastaPrograma.h"
#include "support/ServicosGravados.h"
#include "support/TempDir.h"

namespace kel::teste {

// The visible status windows.
inline std::vector<QWidget*> janelasStatus() {
    std::vector<QWidget*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "STATUSCONEXAO2" && w->isVisible()) r.push_back(w);
    return r;
}
inline QWidget* janelaStatus() {
    auto v = janelasStatus();
    return v.size() == 1 ? v.front() : nullptr;
}
inline QToolButton* botaoStatus(int id) {
    QWidget* j = janelaStatus();
    return j ? j->findChild<QToolButton*>(QString::number(id)) : nullptr;
}
inline bool botaoVisivel(int id) {
    QToolButton* b = botaoStatus(id);
    return b && b->isVisible();
}
// The message as shown, its line breaks as the program wrote them (CR LF).
inline std::string textoStatus() {
    QWidget* j = janelaStatus();
    auto* l = j ? j->findChild<QWidget*>(QString::number(ID_STATUS_MENSAGEM)) : nullptr;
    return l ? gui::deQt(l->property("text").toString().replace("\n", "\r\n")) : "";
}
inline std::string textoBotao(int id) {
    QToolButton* b = botaoStatus(id);
    return b ? gui::deQt(b->text()) : "";
}
inline void clica(int id) {
    QToolButton* b = botaoStatus(id);
    ASSERT_NE(b, nullptr) << "no button " << id;
    ASSERT_TRUE(b->isVisible()) << "button " << id << " hidden";
    b->click();
}

class Supervisor : public PastaPrograma {
protected:
    // The bound of waits after which the pump ends the program.
    static constexpr std::size_t kLimiteEsperas = 400;

    void SetUp() override {
        garanteAplicacao();
        entraNaPasta();
        PastaPrograma::SetUp();
        criaPastasPdv();
        pdv::reinicia();
        voltas += troca(ganchosPdv(), GanchosPdv{});
        voltas += guarda(ganchosApp());
        restauraGanchosApp();
        supervisor::reinicia();
        voltas += troca(ganchosSupervisor(), GanchosSupervisor{});
        // wired as the program wires it
        ganchosApp().validaConexaoCliente = [](bool f) { return VALIDACONEXAODOCLIENTE(f); };
        ganchosApp().clienteValidado = CLIENTEVALIDADO;
        ganchosApp().sistemaConectado = SISTEMACONECTADO;
        ganchosApp().tentativasConexaoEsgotadas = TENTATIVASCONEXAOESGOTADAS;
        ganchosApp().reconectarSistema = RECONECTARSISTEMA;
        app::ligaProtocolo();
        voltas += app::trocaSaidaImediata([this](int c) { saidas.push_back(c); });
        voltas += monitor::trocaPausa(50);
        ganchosSupervisor().inicializaComunicacaoScope = [this] {
            textosNasTentativas.push_back(textoStatus());
            botoesNasTentativas.push_back(botaoVisivel(ID_STATUS_RECONECTAR) || botaoVisivel(ID_STATUS_SAIR));
            ++inicios;
            bool ok = false;
            if (!resultados.empty()) {
                ok = resultados.front();
                resultados.pop_front();
            }
            return ok;
        };
        ganchosSupervisor().pegaUltimoErroTef = [this] { return erroScope; };
        ganchosSupervisor().pegaMensagemErroScope = [](int c) { return "texto Scope " + std::to_string(c); };
        ganchosSupervisor().desconectaBanco = [this] { ++desconexoes; };
        servicos = std::make_shared<ServicosGravados>();
        voltas += win::trocaControleServicos(servicos);
        bomba = relogio::trocaEspera([this](int ms) {
            esperas.push_back(ms);
            gui::processaEventos();
            if (naEspera) naEspera(esperas.size());
            if (esperas.size() >= kLimiteEsperas && oWindow()) {
                ADD_FAILURE() << "the supervisor did not end within " << kLimiteEsperas << " waits";
                ENCERRAAPLICACAO();
            }
        });
    }

    void TearDown() override {
        // The shutdown's own waits do not count against the bound.
        bomba.desfaz();
        app::libera();
        supervisor::reinicia();
        restauraGanchosApp();
        // Nothing of this test answers the messages still queued.
        voltas.desfaz();
        gui::esperaServindo(0);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        instalacao::limpa();
        PastaPrograma::TearDown();
    }

    // A shop whose identity check passes without the VPN check.
    void lojaConfigurada() {
        config::grava("CNXSRV", "CNPJ", "\"12.345.678/0001-99\"");
        config::grava("CNXSRV", "PDV", "\"001\"");
        config::grava("CNXSRV", "ValidaOpenVPN", "N");
    }
    // MAIN's window, then the window's init step (which runs the supervisor).
    void inicia() {
        app::criaJanela();
        ATIVATRAY();
    }
    QSystemTrayIcon* tray() const {
        return oWindow() ? gui::widgetDe(*oWindow())->findChild<QSystemTrayIcon*>() : nullptr;
    }
    void duploCliqueNoTray() {
        QSystemTrayIcon* t = tray();
        ASSERT_NE(t, nullptr);
        emit t->activated(QSystemTrayIcon::DoubleClick);
    }
    // How many waits of `ms` were recorded.
    std::size_t quantas(int ms) const { return static_cast<std::size_t>(std::count(esperas.begin(), esperas.end(), ms)); }

    std::vector<int> saidas;       // immediate quits of the init step
    std::vector<int> esperas;      // every wait, in order
    std::function<void(std::size_t)> naEspera;  // the test's step at the n-th wait (1-based)
    std::deque<bool> resultados;   // the Scope starts' results, in order (then false)
    int erroScope = 0;
    int inicios = 0;
    int desconexoes = 0;
    std::vector<std::string> textosNasTentativas;
    std::vector<bool> botoesNasTentativas;
    std::shared_ptr<ServicosGravados> servicos;
    Restaura bomba;  // the fake pump
};

}  // namespace kel::teste
