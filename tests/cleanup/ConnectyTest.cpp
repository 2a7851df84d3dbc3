// The one-time marking of the sales rows as reported to ConnectyPay, and the clean-up and
// the marking in the program's init step as the program wires them.
#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "cleanup/LimpezaFixture.h"
#include "src/app/Ligacoes.h"
#include "src/scope/PinPadScope.h"

namespace kel::teste {
namespace {

using Linhas = std::vector<std::string>;

class Marcacao : public Limpeza {};

TEST_F(Marcacao, TodasAsLinhasUmaVezSo) {
    venda(atras(3), "A", 1, false, " ");
    venda(atras(2), "B", 1, false, "S");
    venda(atras(1), "C", 1, false, " ");
    ATUALIZACAMPOCONNECTYPAY();
    EXPECT_EQ(linhas("control.dbf", "CONNECTY"), (Linhas{"S", "S", "S"}));
    EXPECT_EQ(config::lerPlano("TABELAS", "AtualizadoControl_ConnectyPay"), "S");
    EXPECT_EQ(md5Guardado(), md5Atual());
    // rows of later sales are left for the sales feed
    venda(dia, "D", 1, false, " ");
    ATUALIZACAMPOCONNECTYPAY();
    EXPECT_EQ(linhas("control.dbf", "CONNECTY"), (Linhas{"S", "S", "S", ""}));
}

TEST_F(Marcacao, ChaveJaPreenchidaNadaMuda) {
    for (const char* v : {"S", "N", "x"}) {
        config::gravaPlano("TABELAS", "AtualizadoControl_ConnectyPay", v);
        venda(dia, v, 1, false, " ");
        ATUALIZACAMPOCONNECTYPAY();
        EXPECT_EQ(config::lerPlano("TABELAS", "AtualizadoControl_ConnectyPay"), v);
    }
    EXPECT_EQ(linhas("control.dbf", "CONNECTY"), (Linhas{"", "", ""}));
}

TEST_F(Marcacao, LinhaPresaPorOutroProcessoFicaComoEstava) {
    venda(atras(1), "A");
    venda(dia, "B");
    auto outro = dbf::Tabela::abre("control.dbf", false);  // another holder of the file
    ASSERT_TRUE(outro && outro->trava(1));
    ATUALIZACAMPOCONNECTYPAY();
    outro.tabela.reset();
    EXPECT_EQ(linhas("control.dbf", "CONNECTY"), (Linhas{"", "S"}));
    EXPECT_EQ(config::lerPlano("TABELAS", "AtualizadoControl_ConnectyPay"), "S");
}

// The init step with the program's own wiring (the supervisor stood in for): the tables
// opened, the old rows dropped, the rest marked, both keys stored.
class InicioComLimpeza : public Programa {
protected:
    void SetUp() override {
        Programa::SetUp();
        entraNaPasta();
        relogio::setAgora([] { return DataHora{Data{2024, 2, 4}, 9, 0, 0, 0}; });
        LIGASUBSISTEMAS();
        ganchosApp().inicializaDriverQvdbc = [] { return true; };
        ganchosApp().validaConexaoCliente = [](bool) { return true; };
        ganchosApp().clienteValidado = [] { return true; };
    }
    void TearDown() override {
        dbf::areas().fechaTodas();
        relogio::setAgora({});
        gui::setAcaoAjuda(nullptr);
        ganchosPinPadScope() = {};
        Programa::TearDown();
    }
};

TEST_F(InicioComLimpeza, TabelasAbertasLimpasEMarcadas) {
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    for (const auto& [d, c] : std::vector<std::pair<Data, std::string>>{
             {Data{2023, 12, 1}, "VELHA"}, {Data{2024, 1, 20}, "RECENTE"}, {Data{2024, 2, 4}, "HOJE"}}) {
        dbf::Tabela* t = dbf::areas().area("CONTROL");
        ASSERT_TRUE(t->adiciona());
        t->poeData("DATA", d);
        t->poeTexto("CONTROLE", c);
        t->confirma();
        t->destrava();
    }
    dbf::areas().fechaTodas();

    inicia();
    EXPECT_TRUE(saidas.empty());
    ASSERT_TRUE(dbf::areas().area("CONTROL"));
    dbf::Tabela* t = dbf::areas().area("CONTROL");
    Linhas controles, marcas;
    t->setOrdem(1);
    for (t->vaiTopo(); !t->eof(); t->pula(1)) {
        controles.push_back(Trim(t->texto("CONTROLE")));
        marcas.push_back(t->texto("CONNECTY"));
    }
    EXPECT_EQ(controles, (Linhas{"RECENTE", "HOJE"}));
    EXPECT_EQ(marcas, (Linhas{"S", "S"}));
    EXPECT_TRUE(existe("controla.dbf"));
    EXPECT_EQ(config::lerPlano("TABELAS", "UltimaLimpeza"), "04/02/2024");
    EXPECT_EQ(config::lerPlano("TABELAS", "AtualizadoControl_ConnectyPay"), "S");
}

}  // namespace
}  // namespace kel::teste
