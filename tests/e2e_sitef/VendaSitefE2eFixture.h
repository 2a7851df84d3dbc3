// The fixture of the end-to-end SiTef tests: a temporary program folder on the SiTef back-end
// ([CNXSRV] StatusTef 1), the real program, the POS-side client, the simulated SiTef library
// with its scenario, journal (a "# VIOLACAO" there fails the test) and server state in the
// folder, and the rows of `control` read back with an independent DBF reader.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "support/MataNoDiario.h"
#include "support/ProgramaE2e.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::inicia;
using kel::teste::le;
using kel::teste::MataNoDiario;

namespace {

bool ate(const std::function<bool()>& f) { return kel::teste::ate(f, 20s, 20ms); }

struct Linha {
    std::string status, valor, nsu, tipo, controle;
};

class VendaSitefE2e : public kel::teste::ProgramaE2e<> {
protected:
    void SetUp() override {
        ProgramaE2e::SetUp();
        if (HasFatalFailure()) return;
        configura("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
        configura("CNXSRV", "ValidaOpenVPN", "N");
        configura("CNXSRV", "StatusTef", "1");
        configura("CNXSRV", "Empresa", kel::config::formaTexto("0012", 8));
        configura("CNXSRV", "PDV", kel::config::formaTexto("001"));
        configura("PRN", "PinPadHabilitado", "S");
        configura("PRN", "TipoVendaAutomacao", "S");
        configura("PRN", "TimeWaitAprovado", "0");
        kel::teste::escreve(dir / "instalacao.ini", "[Instalacao]\r\nBibliotecaSitef=" + std::string(KEL_SITEF_SIMULADOR) +
                                                        "\r\nSitefCnpjSoftwareHouse=99888777000166\r\n");
        kel::teste::escreve(dir / "clisitef.ini",
                            "[SiTef]\r\nEnderecoIP=127.0.0.1\r\n[PinPadCompartilhado]\r\nPorta=AUTO_USB\r\n");
        ::unsetenv("SITEFSIM_INI");
        ::setenv("SITEFSIM_ESTADO", (dir / "clisitef-sim.estado").c_str(), 1);
        ::setenv("SITEFSIM_DIARIO", (dir / "diario.log").c_str(), 1);
        ::setenv("SITEFSIM_CENARIO", (dir / "cenario.ini").c_str(), 1);
        cenario("");
    }
    void TearDown() override {
        ProgramaE2e::TearDown();
        EXPECT_TRUE(eventos("# VIOLACAO").empty()) << le(dir / "diario.log");
        ::unsetenv("SITEFSIM_ESTADO");
        ::unsetenv("SITEFSIM_DIARIO");
        ::unsetenv("SITEFSIM_CENARIO");
        if (HasFailure())
            std::printf("--- journal\n%s--- state\n%s--- program stderr\n%s", le(dir / "diario.log").c_str(),
                        le(dir / "clisitef-sim.estado").c_str(), le(dir / "saida.txt.err").c_str());
    }
    void cenario(const std::string& t) { kel::teste::escreve(dir / "cenario.ini", t); }

    std::vector<std::string> eventos(const std::string& prefixo) {
        return kel::teste::linhasQueComecam(le(dir / "diario.log"), prefixo);
    }
    // Payments the library still waits to finish.
    int pendentesNoSimulador() {
        int n = 0;
        std::istringstream in(le(dir / "clisitef-sim.estado"));
        for (std::string l; std::getline(in, l);) n += l.rfind("P;", 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<Linha> control() {
        std::vector<Linha> v;
        for (const auto& l : linhasDbf("control", "r.status, '%.2f' % r.valor, str(r.nsu), r.tipocartao, r.controle.strip()")) {
            const auto c = kel::teste::separa(l);
            if (c.size() == 5) v.push_back({c[0], c[1], c[2], c[3], c[4]});
        }
        return v;
    }
    int finalizadas(const std::string& evento, const std::string& valor) {
        int n = 0;
        for (const auto& e : eventos(evento)) n += e.find(" valor=" + valor + " ") != std::string::npos ? 1 : 0;
        return n;
    }
    // The library and the table agree on the sale of that amount: nothing waits in the
    // library, it was finished once, and only a confirmed sale has a confirmed row.
    void concordam(const std::string& valor) {
        SCOPED_TRACE("valor " + valor);
        EXPECT_EQ(pendentesNoSimulador(), 0) << le(dir / "clisitef-sim.estado");
        const int confirmada = finalizadas("# CONFIRMADA", valor), desfeita = finalizadas("# DESFEITA", valor);
        EXPECT_LE(confirmada + desfeita, 1) << "finished at most once";
        int confirmadasNaTabela = 0;
        for (const auto& l : control())
            if (l.valor == valor && l.status == " ") ++confirmadasNaTabela;
        EXPECT_EQ(confirmadasNaTabela, confirmada);
        EXPECT_EQ(status().find('P'), std::string::npos) << "no row stays pending: " << status();
    }
    // The rows' statuses in the table's order.
    std::string status() {
        std::string s;
        for (const auto& l : control()) s += l.status;
        return s;
    }
};

}  // namespace
