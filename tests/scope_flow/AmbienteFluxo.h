// The transaction flow in the test process: the back-end connected and a session open on the
// simulated library, and an operator who acts on the non-modal flow dialog from inside the
// flow's own waits (typing at a given operator message, keys, the cancel button).
#pragma once
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

#include "scope_session/AmbienteScope.h"
#include "src/dialogs/DialogosQt.h"
#include "src/scope/EscolhasScope.h"
#include "src/scope/FluxoScope.h"

namespace kel::teste {

using dialogos::teste::clica;
using dialogos::teste::digita;
using dialogos::teste::tecla;
using dialogos::teste::teclaNaJanela;

class AmbienteFluxo : public AmbienteScope {
protected:
    struct Acao {
        std::string linha1;  // acts once the dialog's line 1 holds this
        std::function<void(QWidget*)> faz;
    };

    void SetUp() override {
        AmbienteScope::SetUp();
        ganchosFluxoScope() = GanchosFluxoScope{};
        aoEsperar = [this](int ms) {
            // the flow waits for typed data or polls a busy library in steps of 200 ms
            if (ms != 200 || acoes.empty()) return;
            QWidget* w = janelaFluxo();
            if (!w || dialogos::teste::texto(w, 5001).find(acoes.front().linha1) == std::string::npos) return;
            Acao a = std::move(acoes.front());
            acoes.pop_front();
            a.faz(w);
        };
    }
    void TearDown() override {
        EXPECT_TRUE(acoes.empty()) << "operator actions left: " << acoes.size();
        for (auto& t : vigias)
            if (t && t->isActive()) {
                ADD_FAILURE() << "a window the test waited for did not appear";
                t->deleteLater();
            }
        ganchosFluxoScope() = GanchosFluxoScope{};
        AmbienteScope::TearDown();
    }

    // The scenario loaded, the back-end started and a session open.
    void prepara(const std::string& cen) {
        cenario(cen);
        scope::reiniciaConexao();
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
        ASSERT_TRUE(ABRESESSAOTEF());
        limpaDiario();
        caixas->caixas.clear();
    }

    static QWidget* janelaFluxo() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName().startsWith("TELAFLUXOSCOPE")) return w;
        return nullptr;
    }
    // Types the value into the data field and presses Enter once line 1 shows `linha1`.
    void digitaQuando(const std::string& linha1, const std::string& valor) {
        acoes.push_back({linha1, [valor](QWidget* w) {
                             digita(w, 4004, valor);
                             tecla(dialogos::teste::controle(w, 4004), VK_RETURN);
                         }});
    }
    void quando(const std::string& linha1, std::function<void(QWidget*)> faz) {
        acoes.push_back({linha1, std::move(faz)});
    }
    // The answers the library received, as "STATE=value" for each ScopeResumeParam with
    // action 0, and "STATE cancel" for action 2.
    std::vector<std::string> respostas() {
        std::vector<std::string> out;
        for (const auto& l : linhas()) {
            if (l.rfind("ScopeResumeParam(", 0) != 0) continue;
            const std::string args = l.substr(17, l.find(") -> ") - 17);
            const std::string estado = args.substr(0, args.find(','));
            const std::size_t a = args.find('"'), b = args.rfind('"');
            const std::string valor = args.substr(a + 1, b - a - 1);
            out.push_back(args.substr(args.rfind(',') + 2) == "2" ? estado + " cancel" : estado + "=" + valor);
        }
        return out;
    }
    std::vector<std::string> chaves(const RetornoTransacao& r) {
        std::vector<std::string> out;
        for (const auto& kv : r) out.push_back(kv.first);
        return out;
    }

    // Once a window titled `titulo` is shown, runs `faz` on it (one time).
    void aoAparecer(const std::string& titulo, std::function<void(QWidget*)> faz) {
        auto* t = new QTimer(qApp);
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t, titulo, faz] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && gui::deQt(w->windowTitle()) == titulo) {
                    t->stop();
                    t->deleteLater();
                    faz(w);
                    return;
                }
        });
        t->start();
        vigias.push_back(t);
    }

    std::deque<Acao> acoes;
    std::vector<QPointer<QTimer>> vigias;
};

}  // namespace kel::teste
