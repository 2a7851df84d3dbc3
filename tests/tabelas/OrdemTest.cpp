// Orders of the engine: seek semantics by tag, moves, keys that follow changed rows.
#include <gtest/gtest.h>

#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "tabelas/Apoio.h"

namespace kel::teste {
namespace {

using dbf::Tabela;

struct Venda {
    Data data;
    const char* hora;
    const char* controle;
    const char* codaut;
    const char* status;
    bool apagada = false;
};

// Rows 2 and 5 share date and time; rows 1 and 5 share the authorisation code; row 6 is
// deleted and would be the first of tag 1.
const Venda kVendas[] = {
    {{2024, 1, 10}, "090000", "C1", "400001", " "},
    {{2024, 1, 10}, "123015", "C2", "12345", "P"},
    {{2024, 1, 10}, "184500", "C3", "99999", " "},
    {{2024, 1, 11}, "080000", "C4", "ABC", "P"},
    {{2024, 1, 10}, "123015", "C5", "400001", "D"},
    {{2024, 1, 9}, "235959", "C6", "", " ", true},
};

class Ordens : public PastaTabelas {
protected:
    void SetUp() override {
        PastaTabelas::SetUp();
        ASSERT_TRUE(Tabela::cria("control.dbf", DEFINEESTRUTURATABELACONTROL()));
        t = Tabela::abre("control.dbf", false).tabela;
        ASSERT_TRUE(t);
        for (const auto& v : kVendas) {
            ASSERT_TRUE(t->adiciona());
            t->poeData("DATA", v.data);
            t->poeTexto("HORA", v.hora);
            t->poeTexto("CONTROLE", v.controle);
            t->poeTexto("CODAUT", v.codaut);
            t->poeTexto("STATUS", v.status);
            if (v.apagada) t->exclui();
        }
        t->confirma();
        t->destrava();
        auto chaves = DEFINEINDICESTABELACONTROL();
        for (std::size_t n = 0; n < chaves.size(); ++n)
            ASSERT_TRUE(t->criaTag("icontrol.cdx", "control" + std::to_string(n + 1), chaves[n]));
    }
    std::vector<std::uint32_t> caminho(long passo) {
        std::vector<std::uint32_t> v;
        for (; !t->eof() && !t->bof(); t->pula(passo)) v.push_back(t->recno());
        return v;
    }
    std::unique_ptr<Tabela> t;
};

TEST_F(Ordens, BuscaPorCadaTag) {
    const std::uint32_t fim = 7;
    struct Caso {
        int tag;
        std::string chave;
        bool suave, ultimo;
        bool achou;
        std::uint32_t recno;
    } casos[] = {
        {1, "20240110", false, false, true, 1},         // partial key: the first row of the day
        {1, "20240110", false, true, true, 3},          // the last row of the day
        {1, "20240110123015", false, false, true, 2},   // equal keys in record order
        {1, "20240110123015", false, true, true, 5},
        {1, "20240110120000", true, false, false, 2},   // soft: the next greater key
        {1, "20240110120000", false, false, false, fim},
        {1, "20240112", true, false, false, fim},       // nothing greater: past the end
        {1, "20240109", false, false, false, fim},      // only a deleted row has it
        {1, "20240109", true, false, false, 1},
        {1, "20240109", true, true, false, 1},
        {2, "C3                  ", false, false, true, 3},
        {2, "C", false, false, true, 1},
        {2, "C9", true, false, false, fim},
        {3, "400001", false, false, true, 1},
        {3, "400001         ", false, true, true, 5},
        {4, "P", false, false, true, 2},
        {4, "P", false, true, true, 4},
        {4, "X", false, false, false, fim},
        {4, "", false, false, true, 1},  // an empty key matches the first row
    };
    for (const auto& c : casos) {
        ASSERT_TRUE(t->setOrdem(c.tag));
        EXPECT_EQ(t->busca(c.chave, c.suave, c.ultimo), c.achou) << c.tag << " '" << c.chave << "'";
        EXPECT_EQ(t->achou(), c.achou);
        EXPECT_EQ(t->recno(), c.recno) << c.tag << " '" << c.chave << "' soft " << c.suave << " last " << c.ultimo;
        EXPECT_EQ(t->eof(), c.recno == fim);
    }
    t->setOrdem(1);
    EXPECT_TRUE(t->busca(Data{2024, 1, 11}));
    EXPECT_EQ(t->recno(), 4u);
    t->setOrdem(0);
    EXPECT_FALSE(t->busca("C1"));  // natural order has no key
    EXPECT_FALSE(t->setOrdem(5));
    EXPECT_EQ(t->ordem(), 0);
}

TEST_F(Ordens, MovimentosEscondemApagadasEParamNasPontas) {
    t->setOrdem("CONTROL1");
    t->vaiTopo();
    EXPECT_EQ(caminho(1), (std::vector<std::uint32_t>{1, 2, 5, 3, 4}));
    EXPECT_TRUE(t->eof());
    t->pula(-1);
    EXPECT_EQ(t->recno(), 4u);  // back from the end: the last row
    // A day read backwards from its last row (the browse of the day's sales).
    ASSERT_TRUE(t->busca("20240110", false, true));
    EXPECT_EQ(caminho(-1), (std::vector<std::uint32_t>{3, 5, 2, 1}));
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 1u);  // before the first row: stays on it

    t->setOrdem(3);
    t->vaiFim();
    EXPECT_EQ(t->texto("CODAUT"), "ABC            ");  // the greatest code as text
    t->setOrdem(0);
    t->vaiTopo();
    EXPECT_EQ(caminho(1), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    t->vaiPara(6);  // a goto still reaches a deleted row
    EXPECT_TRUE(t->excluido());
}

TEST_F(Ordens, LinhaMudaDeLugarQuandoAChaveMuda) {
    // Closing the pending rows of a multi-payment sale: seek "P" until none is left.
    t->setOrdem(4);
    int mudadas = 0;
    while (t->busca("P") && mudadas < 10) {
        ASSERT_TRUE(t->trava());
        ASSERT_TRUE(t->poeTexto("STATUS", " "));
        t->destrava();
        ++mudadas;
    }
    EXPECT_EQ(mudadas, 2);
    t->confirma();
    t->vaiPara(2);
    EXPECT_EQ(t->texto("STATUS"), " ");

    // A row appended after the tags were built is in them at once.
    ASSERT_TRUE(t->adiciona());
    t->poeData("DATA", Data{2024, 1, 10});
    t->poeTexto("HORA", "100000");
    t->setOrdem(1);
    ASSERT_TRUE(t->busca("20240110100000"));
    EXPECT_EQ(t->recno(), 7u);
    t->setOrdem(2);
    EXPECT_TRUE(t->busca("C1"));
}

TEST_F(Ordens, PosicaoGuardadaVolta) {
    t->setOrdem(2);
    ASSERT_TRUE(t->busca("C3"));
    Tabela::Posicao p = t->posicao();
    t->setOrdem(3);
    t->vaiTopo();
    t->restaura(p);
    EXPECT_EQ(t->ordem(), 2);
    EXPECT_EQ(t->recno(), 3u);
    t->pula(1);
    EXPECT_EQ(t->texto("CONTROLE").substr(0, 2), "C4");
    t->busca("nada");
    p = t->posicao();
    t->vaiTopo();
    t->restaura(p);
    EXPECT_TRUE(t->eof());
}

TEST_F(PastaTabelas, FilaShipayAndaNaOrdemEnquantoMarca) {
    ASSERT_TRUE(Tabela::cria("shipoff.dbf", DEFINEESTRUTURATABELASHIPOFF()));
    auto t = Tabela::abre("shipoff.dbf", false);
    ASSERT_TRUE(t);
    for (const char* linha : {"cP", "zR", "aP", "bP"}) {
        ASSERT_TRUE(t->adiciona());
        t->poeTexto("IDSHIPAY", std::string(1, linha[0]));
        t->poeTexto("STATUS", std::string(1, linha[1]));
        t->poeData("DATA", Data{2024, 1, linha[0] == 'z' ? 1 : 20});
    }
    t->destrava();
    ASSERT_TRUE(t->criaTag("ishipoff.cdx", "shipoff1", "status+idshipay"));
    ASSERT_TRUE(t->criaTag("ishipoff.cdx", "shipoff2", "data"));

    t->setOrdem(2);
    EXPECT_FALSE(t->busca(Data{2024, 1, 2}, true));  // soft seek of a date: on the next one
    EXPECT_EQ(t->data("DATA"), (Data{2024, 1, 20}));

    // The sweep: move on first, step back to mark the handled row, return to the next one.
    t->setOrdem(1);
    std::string visitadas;
    for (t->busca("P"); !t->eof() && t->texto("STATUS") == "P";) {
        visitadas += t->texto("IDSHIPAY")[0];
        t->pula(1);
        std::uint32_t proxima = t->recno();
        t->pula(-1);
        ASSERT_TRUE(t->trava());
        t->poeTexto("STATUS", "R");
        t->destrava();
        t->vaiPara(proxima);
    }
    EXPECT_EQ(visitadas, "abc");
    EXPECT_FALSE(t->busca("P"));
    EXPECT_TRUE(t->eof());

    ASSERT_TRUE(Tabela::cria("vazia.dbf", DEFINEESTRUTURATABELASHIPOFF()));
    auto vazia = Tabela::abre("vazia.dbf", false);
    ASSERT_TRUE(vazia);
    ASSERT_TRUE(vazia->criaTag("ivazia.cdx", "vazia1", "status+idshipay"));
    EXPECT_TRUE(vazia->eof() && vazia->bof());
    EXPECT_FALSE(vazia->busca("P", true));
    vazia->pula(-1);
    EXPECT_TRUE(vazia->bof() && vazia->eof());
}

}  // namespace
}  // namespace kel::teste
