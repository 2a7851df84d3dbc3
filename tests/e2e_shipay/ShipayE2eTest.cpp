// A Shipay sale through the real program: the shop uses only wallets (no card back-end), the
// loopback stand-in runs in this process as the Shipay API, the POS-side client drops the
// CRT with sale type 51 and confirms it, and the table `control` is read back with an
// independent DBF reader. No operator: the one active wallet is taken and the stand-in
// reports the order paid at the first query.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/ShipayFalso.h"
#include "src/common/Configuracao.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "support/Programa.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::le;

namespace {

// Runs a shell command to its end and returns its exit code, or -1 when the pipe can't be opened
// or the command didn't exit normally, for example when a signal killed it. Earlier contents of
// saida are dropped. Only stdout is captured, so callers append 2>&1 when they want error text
// too.
int executa(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    // The output has been read to its end by now, so the child can't be stuck on a full pipe while
    // pclose waits for it.
    const int st = ::pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Everything the program wrote into files of the program folder whose name begins so.
std::string arquivosQueComecam(const std::string& pasta, const std::string& prefixo) {
    // Directory order is unspecified, so search the joined text for fragments and don't rely on
    // which file comes first.
    std::string tudo;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename().string().rfind(prefixo, 0) == 0) tudo += le(e.path().string());
    return tudo;
}

class ShipayE2e : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "REQ");
        fs::create_directories(dir / "RESP");
        exe = binario("src/app/Kelvoran");
        ASSERT_TRUE(existe(exe)) << exe;
        // a shop that sells by wallet only: no card back-end to start
        configura("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
        configura("CNXSRV", "RazaoSocial", kel::config::formaTexto("Padaria Quente"));
        configura("CNXSRV", "ValidaOpenVPN", "N");
        configura("PRN", "HabilitarTEF", "N");
        configura("PRN", "TipoVendaAutomacao", "S");
        configura("PRN", "GerarLog", "S");
        configura("SHIPAY", "Habilitado", "S");
        configura("SHIPAY", "AccessKey", kel::config::formaTexto("ak-loja+1'"));
        configura("SHIPAY", "SecretKey", kel::config::formaTexto("sk+segredo'/="));
        configura("SHIPAY", "ClientID", kel::config::formaTexto("cli-001"));
        kel::teste::escreve(dir / "instalacao.ini",
                            "[Instalacao]\r\nShipayUrlProducao=" + shipay.base() + "\r\nHttpTempoLimite=10\r\n");
        // This step is optional: without the variable it is skipped, and the script's exit code
        // and output are ignored.
        if (const char* fonte = std::getenv("KEL_SOURCE_DIR")) {
            std::string s;
            executa(std::string(fonte) + "/scripts/driver-folder " + dir.path() + " 2>&1", s);
        }
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp. The pid is then still -1
        // and there is nothing to end. Otherwise the program gets 10 s to leave by itself before
        // it is killed.
        if (pid > 0) {
            kel::teste::escreve(dir / "REQ/atu.now", "");
            if (kel::teste::aguarda(pid, 10s) < 0) kel::teste::mata(pid);
        }
        // Printed after the shutdown, so that messages written while the program was ending are
        // included.
        if (HasFailure()) std::printf("--- program stderr\n%s", le(dir / "saida.txt.err").c_str());
    }
    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        kel::teste::configuraPasta(dir.path(), secao, chave, valor);
    }
    // Puts the wait option ahead of the caller's arguments and leaves the client's output in
    // saidaPos. The 45 s limit on the client is longer than the 30 it is told to wait.
    int pos(std::vector<std::string> args) {
        args.insert(args.begin(), {"--espera-resposta", "30"});
        return kel::teste::executaPos(dir.path(), std::move(args), 45s, saidaPos);
    }
    // The rows of control.dbf as "STATUS|CONTROLE|VALOR|REDE|BANDEIRA|IDSHIPAY|TIPOCARTAO|PARCELAS".
    std::vector<std::string> control() {
        // A table not yet created reads as no rows, so a comparison with an expected row fails
        // with a plain difference.
        if (!existe(dir / "control.dbf")) return {};
        const std::string script = dir / "le_control.py";
        kel::teste::escreve(script,
                            "import dbf\n"
                            "t = dbf.Table('" + (dir / "control.dbf") + "', codepage='cp1252')\n"
                            "t.open()\n"
                            "for r in t:\n"
                            "    if dbf.is_deleted(r): continue\n"
                            "    print('|'.join([r.status, r.controle.strip(), '%.2f' % r.valor, r.rede.strip(),\n"
                            "                    r.bandeira.strip(), r.idshipay.strip(), r.tipocartao, str(r.parcelas)]))\n"
                            "t.close()\n");
        std::string saida;
        // ASSERT can't be used in a function that returns a value. After a failure here, Python's
        // error lines are returned as if they were rows.
        EXPECT_EQ(executa("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + script + " 2>&1", saida), 0) << saida;
        std::vector<std::string> v;
        std::istringstream in(saida);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }

    kel::teste::TempDir dir;
    // Destroyed before dir and only after TearDown, so the API still answers while the program
    // shuts down.
    kel::fakes::ShipayFalso shipay;
    std::string exe, saidaPos;
    pid_t pid = -1;
};

TEST_F(ShipayE2e, VendaPagaRespondidaConfirmadaEGravada) {
    // Queued before the program starts, so the answer is ready for the sale's first query.
    shipay.consultas({kel::fakes::Consulta::de("approved")});
    pid = kel::teste::inicia({exe, "--home", dir.path()}, dir / "saida.txt");
    ASSERT_GT(pid, 0);
    // Readiness takes two steps: the file shows up first, then the client is tried until the
    // program attends to it.
    ASSERT_TRUE(kel::teste::ate([&] { return existe(dir / "RESP/Ativo.001"); }, 20s)) << le(dir / "saida.txt.err");
    ASSERT_TRUE(kel::teste::ateAtender([&](std::vector<std::string> a) { return pos(std::move(a)); }))
        << le(dir / "saida.txt.err");
    EXPECT_EQ(shipay.requisicoes("POST", "//pdvauth").size(), 1u) << "logged in at start-up";

    EXPECT_EQ(pos({"--id", "4321", "--confirma", "CRT", "003-000=1250", "011-000=51"}), 0) << saidaPos;
    const std::size_t i = saidaPos.find("--- intpos.001\n");
    ASSERT_NE(i, std::string::npos) << saidaPos;
    // The marker is 15 characters long: 4 for the dashes and space, 10 for the name and 1 for the
    // newline. The next "--- " ends the section; without one, the rest is taken.
    std::string texto = saidaPos.substr(i + 15);
    const kel::Campos r = kel::pdv::interpreta(texto.substr(0, texto.find("--- ")));
    EXPECT_EQ(r.get("000-000"), "CRT");
    EXPECT_EQ(r.get("001-000"), "4321");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_EQ(r.get("011-000"), "51");
    EXPECT_EQ(r.get("731-000"), "0");
    EXPECT_EQ(r.get("732-000"), "1");
    EXPECT_NE(saidaPos.find("SHIPAY"), std::string::npos) << saidaPos;
    EXPECT_NE(saidaPos.find("ord-1"), std::string::npos) << "the order's id on the receipt: " << saidaPos;
    // the POS's CNF is answered with its status
    EXPECT_NE(saidaPos.find("000-000 = CNF\r\n001-000 = 4321\r\n999-999 = 0"), std::string::npos) << saidaPos;

    ASSERT_EQ(shipay.pedidos().size(), 1u);
    EXPECT_EQ(shipay.pedidos()[0].ref, "4321");
    // The client sent 1250, in cents, which becomes 12.50. 12.5 has an exact binary form, so plain
    // equality works.
    EXPECT_EQ(shipay.pedidos()[0].total, 12.5);
    EXPECT_EQ(shipay.pedidos()[0].estado, "approved");
    EXPECT_EQ(shipay.requisicoes("DELETE", "//order/*").size(), 0u);
    EXPECT_EQ(le(dir / "QRCode.png"), kel::fakes::ShipayFalso::png());
    // The leading blank is the status of a confirmed sale. A row still pending or cancelled would
    // carry a letter there.
    EXPECT_EQ(control(), (std::vector<std::string>{" |4321|12.50|SHIPAY|pix|ord-1| |0"}));
    EXPECT_TRUE(shipay.recusas().empty());

    // no key, secret or token in the day's traces and logs
    const std::string logs = arquivosQueComecam(dir.path(), "HTTP_Shipay") + arquivosQueComecam(dir.path(), "Kelvoran");
    // Without this check, the searches below would also pass on missing or empty logs.
    EXPECT_NE(logs.find("//order"), std::string::npos) << "the trace was written";
    for (const std::string& s : {std::string("sk+segredo"), std::string("ak-loja"), shipay.tokenAcesso(),
                                 shipay.tokenRenovacao()})
        EXPECT_EQ(logs.find(s), std::string::npos) << s;
}

}  // namespace
