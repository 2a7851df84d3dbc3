// The Shipay end-to-end fixture: a shop that sells by wallet only (no card back-end), the
// loopback Shipay stand-in in this process as the API, the real program started on a
// temporary program folder and driven by the POS-side client, and independent DBF readers
// for `control` and `shipoff`. With a keyboard (iniciaComTeclado) the program runs on Qt's
// VNC platform and the test types the operator's keys (tests/support/TecladoVnc.h).
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/ShipayFalso.h"
#include "src/common/Configuracao.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "support/Programa.h"
#include "support/TecladoVnc.h"
#include "support/TempDir.h"

namespace kel::teste {

using namespace std::chrono_literals;

inline int executa(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    const int st = ::pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Everything the program wrote into files of the program folder whose name begins so.
inline std::string arquivosQueComecam(const std::string& pasta, const std::string& prefixo) {
    std::string tudo;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        if (e.path().filename().string().rfind(prefixo, 0) == 0) tudo += le(e.path().string());
    return tudo;
}

class ShipayE2e : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "REQ");
        std::filesystem::create_directories(dir / "RESP");
        exe = binario("src/app/Kelvoran");
        ASSERT_TRUE(existe(exe)) << exe;
        // a shop that sells by wallet only: no card back-end to start
        configura("CNXSRV", "CNPJ", config::formaTexto("11.222.333/0001-81"));
        configura("CNXSRV", "RazaoSocial", config::formaTexto("Padaria Quente"));
        configura("CNXSRV", "ValidaOpenVPN", "N");
        configura("PRN", "HabilitarTEF", "N");
        configura("PRN", "TipoVendaAutomacao", "S");
        configura("PRN", "GerarLog", "S");
        configura("SHIPAY", "Habilitado", "S");
        configura("SHIPAY", "AccessKey", config::formaTexto("ak-loja+1'"));
        configura("SHIPAY", "SecretKey", config::formaTexto("sk+segredo'/="));
        configura("SHIPAY", "ClientID", config::formaTexto("cli-001"));
        escreve(dir / "instalacao.ini",
                "[Instalacao]\r\nShipayUrlProducao=" + shipay.base() + "\r\nHttpTempoLimite=10\r\n");
        if (const char* fonte = std::getenv("KEL_SOURCE_DIR")) {
            std::string s;
            executa(std::string(fonte) + "/scripts/driver-folder " + dir.path() + " 2>&1", s);
        }
    }
    void TearDown() override {
        if (pid > 0) {
            escreve(dir / "REQ/atu.now", "");
            if (aguarda(pid, 10s) < 0) mata(pid);
        }
        if (HasFailure()) std::printf("--- program stderr\n%s", le(dir / "saida.txt.err").c_str());
    }
    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        configuraPasta(dir.path(), secao, chave, valor);
    }
    int pos(std::vector<std::string> args) {
        args.insert(args.begin(), {"--espera-resposta", "30"});
        return executaPos(dir.path(), std::move(args), 45s, saidaPos);
    }

    // Starts the program (on the VNC platform with the keyboard connected, when asked) and
    // waits until it answers an ATV.
    void sobeEPronto(bool comTeclado = false) {
        int porta = -1;
        std::string antes;
        const char* qpa = std::getenv("QT_QPA_PLATFORM");
        if (qpa) antes = qpa;
        if (comTeclado) {
            porta = TecladoVnc::portaLivre();
            ASSERT_GT(porta, 0);
            ::setenv("QT_QPA_PLATFORM", ("vnc:port=" + std::to_string(porta)).c_str(), 1);
        }
        pid = inicia({exe, "--home", dir.path()}, dir / "saida.txt");
        if (comTeclado) {
            if (qpa)
                ::setenv("QT_QPA_PLATFORM", antes.c_str(), 1);
            else
                ::unsetenv("QT_QPA_PLATFORM");
        }
        ASSERT_GT(pid, 0);
        if (comTeclado) {
            ASSERT_TRUE(teclado.conecta(porta, 20s)) << le(dir / "saida.txt.err");
        }
        ASSERT_TRUE(ate([&] { return existe(dir / "RESP/Ativo.001"); }, 20s)) << le(dir / "saida.txt.err");
        ASSERT_TRUE(kel::teste::ateAtender([&](std::vector<std::string> a) { return pos(std::move(a)); }))
            << le(dir / "saida.txt.err");
    }
    // The fields of the answer the client printed (none without an answer).
    Campos resposta() const {
        const std::size_t i = saidaPos.find("--- intpos.001\n");
        if (i == std::string::npos) return {};
        const std::string texto = saidaPos.substr(i + 15);
        return pdv::interpreta(texto.substr(0, texto.find("--- ")));
    }

    // The rows of a table file read by an independent reader: each row's `campos` (Python
    // expressions over the row `r`) joined by "|".
    std::vector<std::string> linhasDbf(const std::string& tabela, const std::string& campos) {
        if (!existe(dir / (tabela + ".dbf"))) return {};
        const std::string script = dir / ("le_" + tabela + ".py");
        escreve(script,
                "import dbf\n"
                "t = dbf.Table('" + (dir / (tabela + ".dbf")) + "', codepage='cp1252')\n"
                "t.open()\n"
                "for r in t:\n"
                "    if dbf.is_deleted(r): continue\n"
                "    print('|'.join([" + campos + "]))\n"
                "t.close()\n");
        std::string saida;
        EXPECT_EQ(executa("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + script + " 2>&1", saida), 0) << saida;
        std::vector<std::string> v;
        std::istringstream in(saida);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }
    // The rows of control.dbf as "STATUS|CONTROLE|VALOR|REDE|BANDEIRA|IDSHIPAY|TIPOCARTAO|PARCELAS".
    std::vector<std::string> control() {
        return linhasDbf("control",
                         "r.status, r.controle.strip(), '%.2f' % r.valor, r.rede.strip(), r.bandeira.strip(), "
                         "r.idshipay.strip(), r.tipocartao, str(r.parcelas)");
    }
    // The rows of shipoff.dbf as "IDSHIPAY|STATUS".
    std::vector<std::string> shipoff() { return linhasDbf("shipoff", "r.idshipay.strip(), r.status"); }

    TempDir dir;
    fakes::ShipayFalso shipay;
    TecladoVnc teclado;
    std::string exe, saidaPos;
    pid_t pid = -1;
};

}  // namespace kel::teste
