// The real binaries of the build, started and driven from a test: the program, the POS-side
// client, and bounded waits so that no stuck process can hang a test.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "support/TempDir.h"

extern char** environ;

namespace kel::teste {

// A binary of the build, by its path under the build folder.
inline std::string binario(const std::string& relativo) {
    const char* b = std::getenv("KEL_BINARY_DIR");
    return std::string(b ? b : ".") + "/" + relativo;
}

// Starts args[0]; with `saida`, its output goes there and its errors to `saida`.err.
// The process id, or -1 when it could not start.
inline pid_t inicia(const std::vector<std::string>& args, const std::string& saida = "") {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    if (!saida.empty()) {
        posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&acoes, 2, (saida + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    const int r = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    return r == 0 ? pid : -1;
}

// The exit code, or -1 when the process did not end within the bound.
inline int aguarda(pid_t pid, std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    int st = 0;
    while (std::chrono::steady_clock::now() < fim) {
        if (::waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// Kills and reaps; a pid that never started is left alone (kill(-1) would hit every process).
inline void mata(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Polls `f` every `passo` until it holds; false once `limite` has passed.
inline bool ate(const std::function<bool()>& f, std::chrono::milliseconds limite = std::chrono::seconds(10),
                std::chrono::milliseconds passo = std::chrono::milliseconds(10)) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!f()) {
        if (std::chrono::steady_clock::now() > fim) return false;
        std::this_thread::sleep_for(passo);
    }
    return true;
}

// Writes one setting into the program folder `home`, where the started program reads it.
inline void configuraPasta(const std::string& home, const std::string& secao, const std::string& chave,
                           const std::string& valor) {
    paths::setPrograma(home);
    config::reinicia();
    config::grava(secao, chave, valor);
    config::reinicia();
}

// Runs the POS-side client on `home` (killed after `limite`): its exit code, -1 when it was
// killed; its output in `saida`.
inline int executaPos(const std::string& home, std::vector<std::string> args, std::chrono::milliseconds limite,
                      std::string& saida) {
    args.insert(args.begin(), {binario("tools/pos"), "--home", home});
    const std::string arquivo = home + "/pos.txt";
    const pid_t p = inicia(args, arquivo);
    const int r = aguarda(p, limite);
    if (r < 0) mata(p);
    saida = le(arquivo);
    return r;
}

// Until a program just started serves: ATV requests with a short status wait, each try under
// an id of its own. A try given up a moment before the program took it gets its status late;
// under one id for all, that status would pass for the next try's, whose request would then
// stay in the folder and be taken in the middle of the test's next request (or be deleted
// unread in its place). `envia` runs the POS-side client with the arguments given and returns
// its exit code. True once a try got its own status.
inline bool ateAtender(const std::function<int(std::vector<std::string>)>& envia, int tentativas = 30,
                       const std::string& id = "pronto") {
    for (int i = 0; i < tentativas; ++i)
        if (envia({"--espera-sts", "1", "--id", id + std::to_string(i), "ATV"}) == 0) return true;
    return false;
}

}  // namespace kel::teste
