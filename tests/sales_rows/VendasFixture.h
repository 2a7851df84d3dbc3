// A program folder that is also the current folder, with the sales tables open as the
// start-up leaves them, and a way to append `control` rows.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/common/Data.h"
#include "src/common/Util.h"
#include "src/dialogs/VendasDia.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "support/PastaPrograma.h"

namespace kel::teste {

// One CONTROL row as a test writes it. The defaults let a test give just date, time and control
// number: {kDia, "090000", "A"} becomes a credit sale of value 0 with a blank status. The
// constructor does not take parcelas, so it stays 1 unless set afterwards.
struct Venda {
    Venda(Data d, std::string h, std::string c, double v = 0, std::string b = "VISA", long long n = 0,
          std::string t = "C", std::string r = "CIELO", std::string s = " ", std::string nh = "",
          std::string id = "")
        : data(d), hora(std::move(h)), controle(std::move(c)), valor(v), bandeira(std::move(b)), nsu(n),
          tipo(std::move(t)), rede(std::move(r)), status(std::move(s)), nsuHost(std::move(nh)),
          idShipay(std::move(id)) {}
    Data data;
    std::string hora;  // hhmmss
    std::string controle;
    double valor;
    std::string bandeira;
    long long nsu;
    std::string tipo, rede, status, nsuHost, idShipay;
    int parcelas = 1;
};

class VendasFixture : public PastaPrograma {
protected:
    // A failed open is fatal here, so gtest skips the test body instead of running it without
    // tables.
    void SetUp() override {
        PastaPrograma::SetUp();
        entraNaPasta();
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    // Reverses SetUp: tables first, then the folder. A test may already have closed them, so
    // closing twice has to work.
    void TearDown() override {
        dbf::areas().fechaTodas();
        PastaPrograma::TearDown();
    }
    // Needs CONTROL open; not for use after fechaTodas().
    static dbf::Tabela& control() { return *dbf::areas().area("CONTROL"); }
    // A failed append ends this helper but not the calling test.
    static void grava(const Venda& v) {
        dbf::Tabela& t = control();
        ASSERT_TRUE(t.adiciona());
        t.poeData("DATA", v.data);
        t.poeTexto("HORA", v.hora);
        t.poeTexto("CONTROLE", v.controle);
        t.poeNumero("VALOR", v.valor);
        t.poeTexto("BANDEIRA", v.bandeira);
        t.poeInteiro("NSU", v.nsu);
        t.poeTexto("TIPOCARTAO", v.tipo);
        t.poeTexto("REDE", v.rede);
        t.poeTexto("STATUS", v.status);
        t.poeTexto("NSUHOST", v.nsuHost);
        t.poeTexto("IDSHIPAY", v.idShipay);
        t.poeInteiro("PARCELAS", v.parcelas);
        t.destrava();
        t.confirma();
    }
    // A day without matches yields one blank row, so size 1 alone does not prove a sale was found.
    static Lista carrega(const Data& d, bool lTodas = true) {
        Lista l;
        VARARIZIZAVIVIVOR_CARREGAVENDASDBF(d, l, lTodas);
        return l;
    }
    // textoLinha counts columns from 1. A stored "184500" comes back as "18:45:00".
    static std::vector<std::string> horas(const Lista& l) {
        std::vector<std::string> r;
        for (const auto& v : l) r.push_back(textoLinha(v.lista(), venda_linha::Hora));
        return r;
    }
};

}  // namespace kel::teste
