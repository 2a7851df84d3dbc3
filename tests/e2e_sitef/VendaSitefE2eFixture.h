// The fixture of the end-to-end SiTef tests: a temporary program folder on the SiTef back-end
// ([CNXSRV] StatusTef 1), the real program, the POS-side client, the simulated SiTef library
// with its scenario, journal (a "# VIOLACAO" there fails the test) and server state in the
// folder, and the rows of `control` read back with an independent DBF reader.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "support/MataNoDiario.h"
#include "support/Programa.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::inicia;
using kel::teste::le;
using kel::teste::MataNoDiario;

namespace {

bool ate(const std::function<bool()>& f) { return kel::teste::ate(f, 20s, 20ms); }

int executa(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    const int st = ::pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Linha {
    std::string status, valor, nsu, tipo, controle;
};

class VendaSitefE2e : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "REQ");
        fs::create_directories(dir / "RESP");
        exe = binario("src/app/Kelvoran");
        ASSERT_TRUE(existe(exe)) << exe;
        ASSERT_TRUE(existe(binario("tools/pos")));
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
        if (const char* fonte = std::getenv("KEL_SOURCE_DIR")) {
            std::string s;
            executa(std::string(fonte) + "/scripts/driver-folder " + dir.path() + " 2>&1", s);
        }
    }
    void TearDown() override {
        for (pid_t p : processos) kel::teste::mata(p);
        EXPECT_TRUE(eventos("# VIOLACAO").empty()) << le(dir / "diario.log");
        ::unsetenv("SITEFSIM_ESTADO");
        ::unsetenv("SITEFSIM_DIARIO");
        ::unsetenv("SITEFSIM_CENARIO");
        if (HasFailure())
            std::printf("--- journal\n%s--- state\n%s--- program stderr\n%s", le(dir / "diario.log").c_str(),
                        le(dir / "clisitef-sim.estado").c_str(), le(dir / "saida.txt.err").c_str());
    }
    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        kel::teste::configuraPasta(dir.path(), secao, chave, valor);
    }
    void cenario(const std::string& t) { kel::teste::escreve(dir / "cenario.ini", t); }

    pid_t sobe() {
        fs::remove(dir / "RESP/Ativo.001");
        pid_t p = inicia({exe, "--home", dir.path()}, dir / "saida.txt");
        if (p > 0) processos.push_back(p);
        return p;
    }
    void sobeEPronto() {
        ASSERT_GT(sobe(), 0);
        ASSERT_TRUE(ate([&] { return existe(dir / "RESP/Ativo.001"); })) << le(dir / "saida.txt.err");
        ASSERT_TRUE(kel::teste::ateAtender([&](std::vector<std::string> a) { return pos(std::move(a)); }))
            << le(dir / "saida.txt.err");
    }
    void mata() {
        ASSERT_FALSE(processos.empty());
        kel::teste::mata(processos.back());
        processos.pop_back();
    }
    int pos(std::vector<std::string> args) {
        args.insert(args.begin(), {"--espera-resposta", "25"});
        return kel::teste::executaPos(dir.path(), std::move(args), 40s, saidaPos);
    }
    kel::Campos venda(const std::string& id, const std::vector<std::string>& campos, const std::string& decisao = "") {
        std::vector<std::string> a = {"--id", id};
        if (!decisao.empty()) a.push_back(decisao);
        a.push_back("CRT");
        a.insert(a.end(), campos.begin(), campos.end());
        codigoPos = pos(a);
        const std::size_t i = saidaPos.find("--- intpos.001\n");
        if (i == std::string::npos) return {};
        std::string texto = saidaPos.substr(i + 15);
        return kel::pdv::interpreta(texto.substr(0, texto.find("--- ")));
    }
    std::vector<std::string> eventos(const std::string& prefixo) {
        std::vector<std::string> v;
        std::istringstream in(le(dir / "diario.log"));
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefixo, 0) == 0) v.push_back(l);
        return v;
    }
    // Payments the library still waits to finish.
    int pendentesNoSimulador() {
        int n = 0;
        std::istringstream in(le(dir / "clisitef-sim.estado"));
        for (std::string l; std::getline(in, l);) n += l.rfind("P;", 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<Linha> control() {
        if (!existe(dir / "control.dbf")) return {};
        const std::string script = dir / "le_control.py";
        kel::teste::escreve(script,
                            "import dbf\n"
                            "t = dbf.Table('" + (dir / "control.dbf") + "', codepage='cp1252')\n"
                            "t.open()\n"
                            "for r in t:\n"
                            "    if dbf.is_deleted(r): continue\n"
                            "    print('|'.join([r.status, '%.2f' % r.valor, str(r.nsu), r.tipocartao, r.controle.strip()]))\n"
                            "t.close()\n");
        std::string saida;
        EXPECT_EQ(executa("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + script + " 2>&1", saida), 0) << saida;
        std::vector<Linha> v;
        std::istringstream in(saida);
        for (std::string l; std::getline(in, l);) {
            std::vector<std::string> c;
            std::size_t a = 0;
            for (std::size_t b; (b = l.find('|', a)) != std::string::npos; a = b + 1) c.push_back(l.substr(a, b - a));
            c.push_back(l.substr(a));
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
    std::string req() const { return dir / "REQ"; }

    kel::teste::TempDir dir;
    std::string exe, saidaPos;
    int codigoPos = -1;
    std::vector<pid_t> processos;
};

}  // namespace
