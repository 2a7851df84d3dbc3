// A scripted operator for message boxes: records every box and answers from a queue.
// A box that nobody expected fails the test.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "src/common/Alertas.h"
#include "src/common/Texto.h"

namespace kel::teste {

class AlertasGravados : public Alertas {
public:
    // When `permitirInesperadas` is true, boxes with no queued answer answer 0 silently.
    explicit AlertasGravados(bool permitirInesperadas = true) : permitir_(permitirInesperadas) {}
    int mostra(const Caixa& c) override {
        caixas.push_back(c);
        if (!respostas.empty()) {
            int r = respostas.front();
            respostas.pop_front();
            return r;
        }
        if (!permitir_) ADD_FAILURE() << "unexpected box: " << cp1252ParaUtf8(c.texto);
        return 0;
    }
    std::vector<Caixa> caixas;
    std::deque<int> respostas;

private:
    bool permitir_;
};

// Installs a recorder for a scope; the boxes installed before come back at its end.
struct ComAlertas {
    std::shared_ptr<AlertasGravados> a;
    Restaura volta;
    explicit ComAlertas(bool permitir = true)
        : a(std::make_shared<AlertasGravados>(permitir)), volta(trocaAlertas(a)) {}
    AlertasGravados* operator->() { return a.get(); }
};

}  // namespace kel::teste
