// Status-file latency: the time from the rename of a POS's ATV request into the request
// folder until intpos.sts appears, measured against the real program binary. The watcher
// waits 500 ms after each change by design; what counts is what we add to that.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

std::string le(const std::string& f) {
    std::ifstream i(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(i), {});
}

bool espera(const std::function<bool()>& f, int ms) {
    auto fim = Relogio::now() + std::chrono::milliseconds(ms);
    while (!f()) {
        if (Relogio::now() > fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 2 ? std::atoi(argv[2]) : 20;
    std::string exe = argc > 1 ? argv[1] : fs::read_symlink("/proc/self/exe").parent_path().string() + "/../src/app/Kelvoran";
    if (!fs::exists(exe)) {
        std::fprintf(stderr, "program not found: %s (usage: latencia_sts [Kelvoran] [requests])\n", exe.c_str());
        return 2;
    }
    char modelo[] = "/tmp/kel-bench-XXXXXX";
    const std::string home = mkdtemp(modelo);
    const std::string req = home + "/REQ", resp = home + "/RESP";
    fs::create_directories(req);
    fs::create_directories(resp);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // the SQL driver folder the build links to Debian's client library
    setenv("QVDBC_DRIVER_DIRECTORY", (fs::path(exe).parent_path() / "../../qvdbc-drivers").lexically_normal().c_str(), 0);
    // a shop that comes up without outside services: no VPN check, card TEF off
    kel::paths::setPrograma(home);
    kel::config::grava("CNXSRV", "CNPJ", kel::config::formaTexto("11.222.333/0001-81"));
    kel::config::grava("CNXSRV", "ValidaOpenVPN", "N");
    kel::config::grava("PRN", "HabilitarTEF", "N");

    std::vector<char*> args = {exe.data(), const_cast<char*>("--home"), const_cast<char*>(home.c_str()), nullptr};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), &acoes, nullptr, args.data(), environ) != 0) return 2;
    if (!espera([&] { return fs::exists(resp + "/Ativo.001"); }, 10000)) {
        std::fprintf(stderr, "program did not start\n");
        kill(pid, SIGKILL);
        return 2;
    }
    // the watcher starts after the start-up supervisor: send until an ATV is answered
    bool pronto = false;
    for (int i = 0; i < 20 && !pronto; ++i) {
        {
            std::ofstream f(req + "/intpos.tmp", std::ios::binary);
            f << "000-000 = ATV\r\n001-000 = pronto\r\n999-999 = 0\r\n";
        }
        fs::rename(req + "/intpos.tmp", req + "/intpos.001");
        pronto = espera([&] { return le(resp + "/intpos.sts").find("001-000 = pronto\r\n") != std::string::npos; }, 1000);
    }
    if (!pronto) {
        std::fprintf(stderr, "program does not serve requests\n");
        kill(pid, SIGKILL);
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));

    int ino = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(ino, resp.c_str(), IN_MOVED_TO);
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(1000 + i);
        {
            std::ofstream f(req + "/intpos.tmp", std::ios::binary);
            f << "000-000 = ATV\r\n001-000 = " << id << "\r\n999-999 = 0\r\n";
        }
        const auto t0 = Relogio::now();
        fs::rename(req + "/intpos.tmp", req + "/intpos.001");
        bool visto = false;
        while (!visto && Relogio::now() - t0 < std::chrono::seconds(5)) {
            pollfd p{ino, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[4096];
                if (read(ino, buf, sizeof buf) <= 0) break;
            }
            visto = le(resp + "/intpos.sts").find("001-000 = " + id + "\r\n") != std::string::npos;
        }
        if (!visto) {
            std::fprintf(stderr, "no status for request %s\n", id.c_str());
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // let our own delete's message pass
    }
    { std::ofstream(req + "/atu.now"); }
    int st = 0;
    for (int i = 0; i < 500 && waitpid(pid, &st, WNOHANG) != pid; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, WNOHANG);
    fs::remove_all(home);
    if (ms.empty()) return 1;

    std::sort(ms.begin(), ms.end());
    auto q = [&](double f) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(f * ms.size()))]; };
    std::printf("intpos.sts latency over %zu ATV requests (watcher pause 500 ms included)\n", ms.size());
    std::printf("  min %.1f ms   median %.1f ms   p95 %.1f ms   max %.1f ms\n", ms.front(), q(0.5), q(0.95), ms.back());
    std::printf("  beyond the pause: median %.1f ms, max %.1f ms\n", q(0.5) - 500, ms.back() - 500);
    return 0;
}
