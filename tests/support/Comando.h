// A shell command run from a test: its standard output, and its exit status.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kel::teste {

// The exit code of `comando` (run by /bin/sh), -1 when it could not run or did not exit;
// what it wrote to its standard output in `saida`.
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

}  // namespace kel::teste
