// The fixture of the end-to-end card tests: a temporary program folder on the Scope road,
// the real program, the POS-side client, the simulated Scope library with its scenario and
// journal (a "# VIOLACAO" there fails the test), and the rows of `control` read back with
// an independent DBF reader.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "support/LocaleVirgula.h"
#include "support/MataNoDiario.h"
#include "support/PastaImutavel.h"
#include "support/LojaScopeE2e.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::inicia;
using kel::teste::le;
using kel::teste::MataNoDiario;

namespace {

// Sales' waits read the table through python at each poll: a longer bound and step.
bool ate(const std::function<bool()>& f) { return kel::teste::ate(f, 20s, 20ms); }

// One row of `control` as the independent reader sees it.
struct Linha {
    std::string controle, status, valor, nsu, codaut, tipo, parcelas, data, hora;
};

// One scenario operation of the simulated library.
[[maybe_unused]] std::string operacao(const std::string& inicio, const std::string& nsu, const std::vector<std::string>& passos) {
    std::string s = "[operacao]\ninicio = " + inicio + "\n";
    for (const auto& p : passos) s += "passo = " + p + "\n";
    return s + "nsu = " + nsu + "\ncontrole = CTL" + nsu + "\nautorizacao = A" + nsu + "\n";
}
const std::vector<std::string> kDebito = {"ocupado 2", "estado FC09 espera=1", "estado FC46", "aprova"};
const std::vector<std::string> kCreditoAVista = {"ocupado 2", "estado FC09 espera=1", "estado FC46", "aprova"};
const std::vector<std::string> kCreditoParcelado = {"ocupado 2",           "estado FC09 espera=0",
                                                    "estado FC0A espera=2", "estado FC0E espera=3",
                                                    "estado FC46",          "aprova"};

class VendaE2e : public kel::teste::LojaScopeE2e<> {
protected:
    void SetUp() override {
        LojaScopeE2e::SetUp();
        if (HasFatalFailure()) return;
        preparaLojaScope();
    }
    void TearDown() override {
        LojaScopeE2e::TearDown();
        // what the program did that the card library refuses, in every process of the test
        EXPECT_TRUE(eventos("# VIOLACAO").empty()) << le(dir / "diario.log");
        if (HasFailure()) {
            std::printf("--- journal\n%s--- program stderr\n%s", le(dir / "diario.log").c_str(),
                        le(dir / "saida.txt.err").c_str());
        }
    }
    void cenario(const std::string& operacoes) { kel::teste::escreve(dir / "cenario.ini", "[geral]\nrepete = nao\n" + operacoes); }

    // The same for a request that is expected to get no status or no answer.
    int posSemEspera(std::vector<std::string> args) {
        args.insert(args.begin(), {"--espera-sts", "3", "--espera-resposta", "4"});
        return kel::teste::executaPos(dir.path(), std::move(args), 20s, saidaPos);
    }
    // Started again after a crash. When the library still held transactions of the dead
    // run (`desfeitas` undo lines in the journal in all), their undo box holds the start-up:
    // it is ended once the rows were settled, and started once more.
    void sobeDepoisDaQueda(std::size_t desfeitas) {
        if (desfeitas > 0) {
            ASSERT_GT(sobe(), 0);
            ASSERT_TRUE(ate([&] {
                return eventos("# DESFEITA anterior").size() >= desfeitas && status().find('P') == std::string::npos;
            })) << status() << "\n" << le(dir / "diario.log");
            EXPECT_EQ(eventos("# DESFEITA anterior").size(), desfeitas);
            mata();
        }
        sobeEPronto();
    }
    std::string log() const { return le(kel::NOMEARQUIVOLOG("Kelvoran")); }
    // The journal's events ("# ...") of the simulated library, every process of the test.
    std::vector<std::string> eventos(const std::string& prefixo) {
        return kel::teste::linhasQueComecam(le(dir / "diario.log"), prefixo);
    }
    int conta(const std::string& prefixo, const std::string& nsu) {
        int n = 0;
        for (const auto& e : eventos(prefixo)) {
            // "nsu=X " in the transaction events, ";X;" in the undone-after-a-crash lines
            if (e.find("nsu=" + nsu + " ") != std::string::npos || e.find(";" + nsu + ";") != std::string::npos) ++n;
        }
        return n;
    }
    // The rows of control.dbf, read by python3-dbf.
    std::vector<Linha> control() {
        std::vector<Linha> v;
        for (const auto& l : linhasDbf("control", "r.controle.strip(), r.status, '%.2f' % r.valor, str(r.nsu), "
                                                  "r.codaut.strip(), r.tipocartao, str(r.parcelas), str(r.data), r.hora")) {
            const auto c = kel::teste::separa(l);
            if (c.size() == 9) v.push_back({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]});
        }
        return v;
    }
    std::string status() {
        std::string s;
        for (const auto& l : control()) s += l.status;
        return s;
    }
    // The back-end and the table agree: every payment approved once and finished once on
    // the back-end; a confirmed one has exactly one row, confirmed; an undone one has no row
    // or one undone; no row is left pending.
    void concordam(const std::vector<std::string>& nsus) {
        std::multimap<std::string, std::string> linhasPorNsu;
        const std::vector<Linha> linhas = control();
        for (const auto& l : linhas) {
            linhasPorNsu.emplace(l.nsu, l.status);
            EXPECT_NE(l.status, "P") << "row " << l.controle << " left pending";
        }
        for (const auto& nsu : nsus) {
            SCOPED_TRACE("nsu " + nsu);
            EXPECT_EQ(conta("# APROVADA", nsu), 1);
            const int confirmada = conta("# CONFIRMADA", nsu);
            const int desfeita = conta("# DESFEITA", nsu);  // also "# DESFEITA anterior"
            EXPECT_EQ(confirmada + desfeita, 1) << "finished once on the back-end";
            const auto [primeira, fim] = linhasPorNsu.equal_range(nsu);
            const auto n = std::distance(primeira, fim);
            if (confirmada) {
                ASSERT_EQ(n, 1) << "a confirmed payment has exactly one row";
                EXPECT_EQ(primeira->second, " ");
            } else {
                ASSERT_LE(n, 1);
                if (n == 1) {
                    EXPECT_EQ(primeira->second, "D") << "undone on the back-end, not in control";
                }
            }
        }
    }
};

}  // namespace
