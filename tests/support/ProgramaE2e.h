// The layer under every end-to-end fixture: a temporary program folder with its request and
// response folders and its SQL driver folder, the real program started and stopped on it,
// the POS-side client, and the tables read back with an independent DBF reader (python3-dbf).
// What a fixture adds (its shop's settings, a simulated library's scenario and journal, a
// loopback stand-in) stays in that fixture.
//
// Runs on the test's thread only. Failures are gtest failures of the running test; a
// process the fixture started is killed and reaped at the latest in TearDown.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "src/pdv/ComunicacaoPdv.h"
#include "support/Comando.h"
#include "support/DiarioSimulador.h"
#include "support/Programa.h"
#include "support/TempDir.h"

namespace kel::teste {

// The fields of the answer intpos.001 that tools/pos printed (none when it printed none).
inline Campos respostaPos(const std::string& saidaPos) {
    const std::size_t i = saidaPos.find("--- intpos.001\n");
    if (i == std::string::npos) return {};
    const std::string texto = saidaPos.substr(i + 15);
    return pdv::interpreta(texto.substr(0, texto.find("--- ")));
}

// Everything the program wrote into files of `pasta` whose name begins with `prefixo`.
inline std::string arquivosQueComecam(const std::string& pasta, const std::string& prefixo) {
    std::string tudo;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        if (e.path().filename().string().rfind(prefixo, 0) == 0) tudo += le(e.path().string());
    return tudo;
}

// A line of the DBF reader cut at each "|".
inline std::vector<std::string> separa(const std::string& linha) {
    std::vector<std::string> c;
    std::size_t a = 0;
    for (std::size_t b; (b = linha.find('|', a)) != std::string::npos; a = b + 1) c.push_back(linha.substr(a, b - a));
    c.push_back(linha.substr(a));
    return c;
}

// The rows of `pasta`/`tabela`.dbf, read by python3-dbf: each live row's `campos` (Python
// expressions over the row `r`) joined by "|"; none when the table is not there.
inline std::vector<std::string> linhasDbf(const std::string& pasta, const std::string& tabela, const std::string& campos) {
    const std::string arquivo = pasta + "/" + tabela + ".dbf";
    if (!existe(arquivo)) return {};
    const std::string script = pasta + "/le_" + tabela + ".py";
    escreve(script,
            "import dbf\n"
            "t = dbf.Table('" + arquivo + "', codepage='cp1252')\n"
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

template <class Base = ::testing::Test>
class ProgramaE2e : public Base {
protected:
    // The folders, the binaries and the SQL driver folder. A fixture's SetUp calls this first
    // and returns when it failed fatally.
    void SetUp() override {
        std::filesystem::create_directories(home() + "/REQ");
        std::filesystem::create_directories(home() + "/RESP");
        exe = binario("src/app/Kelvoran");
        ASSERT_TRUE(existe(exe)) << exe;
        ASSERT_TRUE(existe(binario("tools/pos")));
        // without the driver the program shows the driver-load box at start and serves nothing
        if (const char* fonte = std::getenv("KEL_SOURCE_DIR")) {
            std::string s;
            executa(std::string(fonte) + "/scripts/driver-folder " + home() + " 2>&1", s);
        }
    }
    void TearDown() override {
        for (pid_t p : processos) kel::teste::mata(p);
        processos.clear();
    }

    // The program folder: the temporary folder itself unless the fixture moves it below.
    const std::string& home() const { return home_; }
    // Moves the program folder below the temporary folder; before SetUp.
    void moveHome(const std::string& nome) { home_ = dir / nome; }
    std::string req() const { return home() + "/REQ"; }
    std::string resp() const { return home() + "/RESP"; }

    void configura(const std::string& secao, const std::string& chave, const std::string& valor) {
        configuraPasta(home(), secao, chave, valor);
    }

    // Starts the program; with `plataforma`, on that Qt platform (the test's own is kept).
    // Its output goes to saida.txt and saida.txt.err of the temporary folder.
    pid_t sobe(const std::string& plataforma = "") {
        std::filesystem::remove(resp() + "/Ativo.001");
        const char* qpa = std::getenv("QT_QPA_PLATFORM");
        const std::string antes = qpa ? qpa : "";
        if (!plataforma.empty()) ::setenv("QT_QPA_PLATFORM", plataforma.c_str(), 1);
        const pid_t p = inicia({exe, "--home", home()}, dir / "saida.txt");
        if (!plataforma.empty()) {
            if (qpa)
                ::setenv("QT_QPA_PLATFORM", antes.c_str(), 1);
            else
                ::unsetenv("QT_QPA_PLATFORM");
        }
        if (p > 0) processos.push_back(p);
        return p;
    }
    // Until the program just started serves (the watcher starts once the back-end is up).
    void aguardaPronto() {
        ASSERT_TRUE(ate([&] { return existe(resp() + "/Ativo.001"); }, std::chrono::seconds(20),
                        std::chrono::milliseconds(20)))
            << le(dir / "saida.txt.err");
        ASSERT_TRUE(ateAtender([&](std::vector<std::string> a) { return pos(std::move(a)); }))
            << le(dir / "saida.txt.err");
    }
    void sobeEPronto(const std::string& plataforma = "") {
        ASSERT_GT(sobe(plataforma), 0);
        aguardaPronto();
    }
    // Kills the program started last.
    void mata() {
        ASSERT_FALSE(processos.empty());
        kel::teste::mata(processos.back());
        processos.pop_back();
    }
    // Ends every program started as the POS would (atu.now), killing one that does not end.
    void encerraPeloPdv() {
        for (pid_t p : processos) {
            escreve(req() + "/atu.now", "");
            if (aguarda(p, std::chrono::seconds(10)) < 0) kel::teste::mata(p);
        }
        processos.clear();
    }

    // The client's exit code (it waits `esperaResposta` s for an answer and is killed after
    // `limitePos`); its output in `saidaPos`.
    int pos(std::vector<std::string> args) {
        args.insert(args.begin(), {"--espera-resposta", std::to_string(esperaResposta)});
        return executaPos(home(), std::move(args), limitePos, saidaPos);
    }
    // The fields of the answer of the client's last request.
    Campos resposta() const { return respostaPos(saidaPos); }
    // A request through the client; its exit code in `codigoPos`, the answer's fields.
    Campos pede(const std::vector<std::string>& args) {
        codigoPos = pos(args);
        return resposta();
    }
    // A sale (CRT) with the client's decision on it (--confirma, --desfaz or none).
    Campos venda(const std::string& id, const std::vector<std::string>& campos, const std::string& decisao = "") {
        std::vector<std::string> a = {"--id", id};
        if (!decisao.empty()) a.push_back(decisao);
        a.push_back("CRT");
        a.insert(a.end(), campos.begin(), campos.end());
        return pede(a);
    }
    Campos administrativa(const std::string& id, const std::vector<std::string>& campos) {
        std::vector<std::string> a = {"--id", id, "ADM"};
        a.insert(a.end(), campos.begin(), campos.end());
        return pede(a);
    }
    // The rows of a table of the program folder (see linhasDbf).
    std::vector<std::string> linhasDbf(const std::string& tabela, const std::string& campos) {
        return kel::teste::linhasDbf(home(), tabela, campos);
    }

    TempDir dir;
    std::string exe, saidaPos;
    int codigoPos = -1;
    int esperaResposta = 25;
    std::chrono::milliseconds limitePos = std::chrono::seconds(40);
    std::vector<pid_t> processos;

private:
    std::string home_ = dir.path();
};

}  // namespace kel::teste
