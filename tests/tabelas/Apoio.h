// Shared helpers of the table tests: a temporary current folder and the independent readers.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "src/common/Relogio.h"
#include "support/TempDir.h"

namespace kel::teste {

// Runs the test inside a fresh temporary folder (tables use plain relative names) with a
// fixed clock.
class PastaTabelas : public ::testing::Test {
protected:
    void SetUp() override {
        antiga_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        relogio::setAgora([] { return DataHora{Data{2024, 3, 5}, 10, 20, 30, 0}; });
    }
    void TearDown() override {
        relogio::setAgora({});
        std::filesystem::current_path(antiga_);
    }
    std::string fixture(const std::string& nome) { return std::string(KEL_FIXTURES_TABELAS) + "/" + nome; }
    void copiaFixture(const std::string& nome, const std::string& destino) {
        std::filesystem::copy_file(fixture(nome), destino, std::filesystem::copy_options::overwrite_existing);
    }
    TempDir dir_;
    std::filesystem::path antiga_;
};

// Output of a command (stdout), and its exit status.
inline int executa(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    int st = ::pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

inline bool temPythonDbf() {
    std::string s;
    return executa("/usr/bin/python3 -c 'import dbf' 2>/dev/null", s) == 0;
}
inline bool temIndexDump() { return ::access("/usr/bin/index_dump", X_OK) == 0; }

}  // namespace kel::teste
