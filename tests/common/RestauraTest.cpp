// Scoped swaps of injection points: what was there comes back exactly once, in the reverse
// order of the swaps, whatever happened to the slot meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/common/Alertas.h"
#include "src/common/Relogio.h"
#include "src/common/Restaura.h"

using namespace kel;

namespace {

struct Ganchos {
    std::function<int()> um;
    std::string nome = "padrao";
};

TEST(Restaura, TrocaEGuardaDevolvemOQueHavia) {
    Ganchos g;
    g.um = [] { return 1; };
    {
        Restaura r = troca(g, Ganchos{});
        EXPECT_FALSE(g.um);
        g.nome = "mexido no meio";
        g.um = [] { return 2; };
    }
    ASSERT_TRUE(g.um);
    EXPECT_EQ(g.um(), 1);
    EXPECT_EQ(g.nome, "padrao");
    {
        Restaura r = guarda(g);
        EXPECT_EQ(g.um(), 1);
        g.nome = "alterado";
    }
    EXPECT_EQ(g.nome, "padrao");
}

TEST(Restaura, TrocasDoMesmoLugarVoltamNaOrdemInversa) {
    int slot = 1;
    {
        Restaura a = troca(slot, 2);
        {
            Restaura b = troca(slot, 3);
            EXPECT_EQ(slot, 3);
        }
        EXPECT_EQ(slot, 2);
    }
    EXPECT_EQ(slot, 1);
}

TEST(Restaura, DesfazUmaVezSoMesmoMovidoOuReatribuido) {
    int vezes = 0;
    {
        Restaura r([&] { ++vezes; });
        r.desfaz();
        EXPECT_EQ(vezes, 1);
    }
    EXPECT_EQ(vezes, 1);

    int slot = 1;
    {
        Restaura a = troca(slot, 2);
        Restaura b(std::move(a));
        a.desfaz();  // moved from: nothing
        EXPECT_EQ(slot, 2);
        std::optional<Restaura> c;
        c.emplace(std::move(b));
        c.reset();
        EXPECT_EQ(slot, 1);
    }
    EXPECT_EQ(slot, 1);

    // Assigning a guard first undoes what it held: a fixture can take a slot again.
    int outro = 10;
    {
        Restaura r = troca(slot, 5);
        r = troca(outro, 20);
        EXPECT_EQ(slot, 1);
        EXPECT_EQ(outro, 20);
    }
    EXPECT_EQ(outro, 10);
}

TEST(Restaura, RelogioEAlertasVoltamAoQueEstavaInstalado) {
    Restaura fora = relogio::trocaAgora([] { return DataHora{Data{2020, 1, 2}, 3, 4, 5, 6}; });
    {
        Restaura dentro = relogio::trocaAgora([] { return DataHora{Data{2030, 7, 8}, 0, 0, 0, 0}; });
        EXPECT_EQ(relogio::agora().data, (Data{2030, 7, 8}));
    }
    EXPECT_EQ(relogio::agora().data, (Data{2020, 1, 2}));

    std::vector<int> dormidas;
    {
        Restaura d = relogio::trocaDorme([&](int ms) { dormidas.push_back(ms); });
        relogio::dorme(200);
    }
    EXPECT_EQ(dormidas, std::vector<int>{200});
    relogio::dorme(0);  // the real sleep again: nothing recorded
    EXPECT_EQ(dormidas.size(), 1u);

    struct Conta : Alertas {
        int n = 0;
        int mostra(const Caixa&) override { return ++n, 0; }
    };
    auto primeira = std::make_shared<Conta>(), segunda = std::make_shared<Conta>();
    Restaura a = trocaAlertas(primeira);
    {
        Restaura b = trocaAlertas(segunda);
        MSGALERT("x");
    }
    MSGALERT("y");
    EXPECT_EQ(primeira->n, 1);
    EXPECT_EQ(segunda->n, 1);
}

}  // namespace
