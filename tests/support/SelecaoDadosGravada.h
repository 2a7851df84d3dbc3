// A recorded operator for the configuration's selection of brands and products
// (src/dialogs/SelecaoDados.h), installed for the life of the object: each call takes the
// next scripted answer, which marks rows of the list shown (by code) and confirms, or
// leaves. Strict: a call that no answer waits for fails the test and is left, and an answer
// that confirms with no row marked fails it too (the dialog refuses such an Ok).
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/dialogs/SelecaoDados.h"
#include "support/Voltas.h"

namespace kel::teste {

class SelecaoDadosGravada : public DialogoSelecaoDados {
public:
    struct Resposta {
        std::vector<int> marca;    // codes whose mark is toggled
        bool confirma = true;      // Ok; false: Sair
    };
    struct Chamada {
        std::string tipo;
        Lista lista;               // as shown
    };

    // Installs it behind the plain interface until the guards end.
    static std::shared_ptr<SelecaoDadosGravada> instala(Voltas& voltas) {
        auto s = std::make_shared<SelecaoDadosGravada>();
        voltas += trocaDialogoSelecaoDados(s);
        return s;
    }

    std::optional<Lista> seleciona(const Lista& aLista, const std::string& cTipo) override {
        chamadas.push_back({cTipo, aLista});
        if (respostas.empty()) {
            ADD_FAILURE() << "unexpected selection of " << cTipo;
            return std::nullopt;
        }
        const Resposta r = respostas.front();
        respostas.pop_front();
        if (!r.confirma) return std::nullopt;
        Lista l = aLista;
        for (int codigo : r.marca)
            for (Valor& linha : l) {
                Lista& c = linha.lista();
                if (c.size() >= 2 && c[1].numero() == codigo) c[0] = Valor(selecao::marcada(linha) ? " " : "*");
            }
        if (!selecao::CONFIRMADADOS(l, cTipo).ok) {
            ADD_FAILURE() << "Ok with nothing marked: the dialog refuses it";
            return std::nullopt;
        }
        return l;
    }

    std::deque<Resposta> respostas;
    std::vector<Chamada> chamadas;
};

}  // namespace kel::teste
