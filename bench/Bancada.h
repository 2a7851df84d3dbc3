// What the benchmarks share: starting the real program on a temporary folder, sending a
// POS request the way a POS does, waiting on files, and ending the program.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Paths.h"

extern char** environ;

namespace kel::bancada {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

inline std::string le(const std::string& f) {
    std::ifstream i(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(i), {});
}

inline bool espera(const std::function<bool()>& f, int ms) {
    auto fim = Relogio::now() + std::chrono::milliseconds(ms);
    while (!f()) {
        if (Relogio::now() > fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The build's binary beside this benchmark's folder, unless given.
inline std::string binario(int argc, char** argv, int indice, const std::string& relativo) {
    if (argc > indice) return argv[indice];
    return (fs::read_symlink("/proc/self/exe").parent_path() / ".." / relativo).lexically_normal().string();
}

inline double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Programa {
    std::string exe, home, req, resp;
    pid_t pid = -1;

    // A fresh program folder with its request and answer folders.
    // The program path is made absolute: the program changes into its folder at start.
    explicit Programa(const std::string& executavel) : exe(fs::absolute(executavel).string()) {
        char modelo[] = "/tmp/kel-bench-XXXXXX";
        home = mkdtemp(modelo);
        req = home + "/REQ";
        resp = home + "/RESP";
        fs::create_directories(req);
        fs::create_directories(resp);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // the SQL driver folder the build links to Debian's client library
        setenv("QVDBC_DRIVER_DIRECTORY", (fs::path(exe).parent_path() / "../../qvdbc-drivers").lexically_normal().c_str(), 0);
    }
    ~Programa() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    // The request as a POS writes it: a temporary name, then a rename. The moment of the rename.
    Relogio::time_point envia(const std::string& texto) const {
        {
            std::ofstream f(req + "/intpos.tmp", std::ios::binary);
            f << texto;
        }
        const auto t = Relogio::now();
        fs::rename(req + "/intpos.tmp", req + "/intpos.001");
        return t;
    }
    bool statusCom(const std::string& cmd, const std::string& id) const {
        return le(resp + "/intpos.sts").find("000-000 = " + cmd + "\r\n001-000 = " + id + "\r\n") != std::string::npos;
    }

    // Started and serving: the watcher starts after the start-up supervisor, so send an ATV
    // until one is answered. Its stderr goes to `erros` (kept for a failure report).
    bool sobe(int limiteMs) {
        std::vector<char*> args = {exe.data(), const_cast<char*>("--home"), home.data(), nullptr};
        const std::string erros = home + "/stderr.txt";
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, 2, erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int r = posix_spawn(&pid, exe.c_str(), &acoes, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&acoes);
        if (r != 0) {
            pid = -1;
            return false;
        }
        if (!espera([&] { return fs::exists(resp + "/Ativo.001"); }, limiteMs)) return false;
        for (int i = 0; i < 20; ++i) {
            envia("000-000 = ATV\r\n001-000 = pronto\r\n999-999 = 0\r\n");
            if (espera([&] { return statusCom("ATV", "pronto"); }, 1000)) return true;
        }
        return false;
    }

    // atu.now asks the program to end; killed when it has not after 5 s.
    void encerra() {
        if (pid <= 0) return;
        { std::ofstream(req + "/atu.now"); }
        bool fim = false;
        for (int i = 0; i < 500 && !fim; ++i) {
            fim = waitpid(pid, nullptr, WNOHANG) == pid;
            if (!fim) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!fim) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    std::string erros() const { return le(home + "/stderr.txt"); }
};

inline void escreve(const std::string& arquivo, const std::string& texto) {
    std::ofstream f(arquivo, std::ios::binary);
    f << texto;
}

// A shop that comes up without outside services: no VPN check, card TEF off.
inline void lojaSemServicos(const Programa& p) {
    kel::paths::setPrograma(p.home);
    kel::config::grava("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
    kel::config::grava("CNXSRV", "ValidaOpenVPN", "N");
    kel::config::grava("PRN", "HabilitarTEF", "N");
}

// Every debit the same: one busy poll, the receipts, approved.
inline const char* const kCenarioDebito =
    "[geral]\nrepete = sim\n[operacao]\ninicio = ScopeCompraCartaoDebito\n"
    "passo = ocupado 1\npasso = estado FC46\npasso = aprova\n";

// The shop of the sale benchmarks, set up in the program's folder before it starts: no VPN
// check, the Scope road on the simulated library `scope` with the scenario `cenario`, no PIN
// pad of its own, the sale type from the POS, no pause after an approval.
inline void lojaScope(const Programa& p, const std::string& scope, const std::string& cenario) {
    const std::string c = p.home + "/c";
    fs::create_directories(c);
    kel::paths::setPrograma(p.home);
    kel::config::grava("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
    kel::config::grava("CNXSRV", "ValidaOpenVPN", "N");
    kel::config::grava("CNXSRV", "Empresa", kel::config::formaTexto("0001", 8));
    kel::config::grava("CNXSRV", "Filial", kel::config::formaTexto("001", 4));
    kel::config::grava("CNXSRV", "PDV", kel::config::formaTexto("001"));
    kel::config::grava("PRN", "PinPadHabilitado", "N");
    kel::config::grava("PRN", "TipoVendaAutomacao", "S");
    kel::config::grava("PRN", "TimeWaitAprovado", "0");
    escreve(p.home + "/instalacao.ini", "[Instalacao]\r\nBibliotecaScope=" + scope + "\r\nRaizDriveC=" + c + "\r\n");
    escreve(p.home + "/scope.ini", "[0001001]\r\nName=127.0.0.1\r\nPort=2046\r\nTimeOutAdm=60\r\n"
                                   "[SCOPEAPI]\r\nArqControlPath=" + c + "\r\n");
    escreve(p.home + "/cenario.ini", cenario);
    setenv("SCOPESIM_INI", (p.home + "/scope.ini").c_str(), 1);
    setenv("SCOPESIM_CENARIO", (p.home + "/cenario.ini").c_str(), 1);
    setenv("SCOPESIM_DIARIO", (p.home + "/diario.log").c_str(), 1);
}

// The value of `chave` in an answer file ("KKK-KKK = value" lines); empty when absent.
inline std::string campo(const std::string& texto, const std::string& chave) {
    const std::string marca = chave + " = ";
    std::size_t i = texto.rfind("\n" + marca);
    i = i == std::string::npos ? (texto.rfind(marca, 0) == 0 ? 0 : std::string::npos) : i + 1;
    if (i == std::string::npos) return "";
    i += marca.size();
    return texto.substr(i, texto.find_first_of("\r\n", i) - i);
}

// The resident size (VmRSS) and the part of it that is no file's pages (RssAnon: the heap
// among them), in KiB from /proc/<pid>/status; -1 when unreadable.
struct Memoria {
    long rss = -1, anonima = -1;
};
inline Memoria memoria(pid_t pid) {
    const std::string s = le("/proc/" + std::to_string(pid) + "/status");
    auto kib = [&](const std::string& nome) {
        const std::size_t i = s.find(nome + ":");
        return i == std::string::npos ? -1 : std::strtol(s.c_str() + i + nome.size() + 1, nullptr, 10);
    };
    return {kib("VmRSS"), kib("RssAnon")};
}

// The CNF of an approved answer, as a POS confirms that sale (it names the sale).
inline std::string cnfDe(const std::string& id, const std::string& resposta) {
    std::string cnf = "000-000 = CNF\r\n001-000 = " + id + "\r\n";
    for (const char* k : {"010-000", "012-000", "027-000"})
        if (const std::string v = campo(resposta, k); !v.empty()) cnf += std::string(k) + " = " + v + "\r\n";
    return cnf + "999-999 = 0\r\n";
}

}  // namespace kel::bancada
