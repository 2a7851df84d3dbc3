// The transaction flow in the test process, without Qt: the back-end connected and a session
// open on the simulated library, and the recorded operator acting on the flow's screen from
// inside the flow's own waits (typing at a data request, cancel, the QR panel's "paid", the
// transaction time-out) and answering its dialogs.
#pragma once
#include "scope_session/AmbienteScope.h"
#include "src/scope/EscolhasScope.h"
#include "src/scope/FluxoScope.h"

namespace kel::teste {

using Passo = PassoOperador::Tipo;

class AmbienteFluxo : public AmbienteScope {
protected:
    void SetUp() override {
        AmbienteScope::SetUp();
        ganchosFluxoScope() = GanchosFluxoScope{};
    }
    void TearDown() override {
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
};

}  // namespace kel::teste
