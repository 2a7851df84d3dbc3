// A program folder that is also the current folder, with the sales tables open, a shop that
// uses ConnectyPay (its soft descriptor in scope.ini, a POS serial number), the ConnectyPay
// stand-in as the service, a fixed clock and recorded boxes that fail when unexpected.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fakes/ConnectyPayFake.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/pdv/RetornoTransacao.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "support/AlertasGravados.h"
#include "support/PastaPrograma.h"

namespace kel::teste {

// One row of `control` to write.
struct LinhaControl {
    Data data{2024, 3, 6};
    std::string hora = "101010";
    std::string controle = "C1";
    double valor = 12.34;
    std::string bandeira = "VISA";
    std::string tipo = "C";
    int parcelas = 1;
    long long nsu = 1234;
    std::string status = " ";
    std::string connecty = " ";
    std::string bin = "411111";
    std::string codaut = "123456";
};

class ConnectyPayFixture : public PastaPrograma {
protected:
    void SetUp() override {
        PastaPrograma::SetUp();
        entraNaPasta();
        // Wednesday 6 March 2024.
        relogio::setAgora([] { return DataHora{Data{2024, 3, 6}, 14, 30, 15, 0}; });
        loja();
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    void TearDown() override {
        dbf::areas().fechaTodas();
        relogio::setAgora(nullptr);
        instalacao::limpa();
        PastaPrograma::TearDown();
    }

    // The shop's settings and the service as every test starts with them; a table of cases
    // calls it again between its cases (the rows of the table stay).
    void loja() {
        instalacao::limpa();
        instalacao::define("ConnectyPayUrl", cp.base());
        configura("CNXSRV", "UsaConnectyPay", "S");
        configura("CNXSRV", "Empresa", config::formaTexto("0001", 8));
        configura("CNXSRV", "Filial", config::formaTexto("001", 4));
        configura("CNXSRV", "NumeroSeriePOS", config::formaTexto("SER1234567", 30));
        escreve(dir / "scope.ini", "[0001001]\r\nName=127.0.0.1\r\nPort=2046\r\nSoftDescriptor=LOJA DO ZE\r\n");
        std::filesystem::remove(dir / "ErroConnectyPay.log");
        alertas->caixas.clear();
        alertas->respostas.clear();
        // a fresh server: an answer still held back by a slow case goes with the old one
        cp.derruba();
        cp.levanta();
        cp.respondeStatus(200);
        cp.demora(0);
    }

    static dbf::Tabela& control() { return *dbf::areas().area("CONTROL"); }
    static std::uint32_t poe(const LinhaControl& l) {
        dbf::Tabela& t = control();
        EXPECT_TRUE(t.adiciona());
        t.poeData("DATA", l.data);
        t.poeTexto("HORA", l.hora);
        t.poeTexto("CONTROLE", l.controle);
        t.poeNumero("VALOR", l.valor);
        t.poeTexto("BANDEIRA", l.bandeira);
        t.poeTexto("TIPOCARTAO", l.tipo);
        t.poeInteiro("PARCELAS", l.parcelas);
        t.poeInteiro("NSU", l.nsu);
        t.poeTexto("STATUS", l.status);
        t.poeTexto("CONNECTY", l.connecty);
        t.poeTexto("BINCARTAO", l.bin);
        t.poeTexto("CODAUT", l.codaut);
        t.confirma();
        const std::uint32_t r = t.recno();
        t.destrava();
        return r;
    }
    // The CONNECTY marks of every row, in record order.
    static std::string marcas() {
        dbf::Tabela& t = control();
        const auto p = t.posicao();
        std::string s;
        t.setOrdem(0);
        for (t.vaiTopo(); !t.eof(); t.pula(1)) s += t.texto("CONNECTY");
        t.restaura(p);
        return s;
    }
    // A credit sale in three instalments as a card back-end hands it over.
    static RetornoTransacao venda() {
        RetornoTransacao r;
        retorno::setTexto(r, retorno::NomeRede, "REDECARD");
        retorno::setTexto(r, retorno::CodigoAutorizacao, "654321");
        retorno::setTexto(r, retorno::Data, "0306");
        retorno::setTexto(r, retorno::Hora, "143015");
        retorno::setTexto(r, retorno::Bandeira, "MASTERCARD");
        retorno::setTexto(r, retorno::NSU, "000987");
        retorno::setTexto(r, retorno::NSUPDV, "55501");
        retorno::setTexto(r, retorno::Controle, "000123");
        retorno::setTexto(r, retorno::BinCartao, "545454");
        retorno::setTexto(r, retorno::TipoCartao, "C");
        retorno::setTexto(r, retorno::Parcelas, "3");
        return r;
    }
    std::string erros() const { return le(dir / "ErroConnectyPay.log"); }
    // One line of the error log as the fixed clock writes it.
    static std::string linhaErro(const std::string& texto) { return "06/03/2024 14:30:15: " + texto + "\t\r\n"; }
    // The members of the only record the service got (empty when it got another number).
    std::map<std::string, std::string> unico() const {
        const auto v = cp.recebidos();
        EXPECT_EQ(v.size(), 1u);
        std::map<std::string, std::string> m;
        if (v.size() == 1)
            for (const auto& [n, val] : v[0].campos) m[n] = val;
        return m;
    }
    void semRecusas() const {
        for (const auto& r : cp.recusas()) ADD_FAILURE() << "refused by the service: " << r;
    }

    fakes::ConnectyPayFake cp;
    ComAlertas alertas{false};
};

}  // namespace kel::teste
