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
#include "support/Comando.h"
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

inline bool temPythonDbf() {
    std::string s;
    return executa("/usr/bin/python3 -c 'import dbf' 2>/dev/null", s) == 0;
}
inline bool temIndexDump() { return ::access("/usr/bin/index_dump", X_OK) == 0; }

}  // namespace kel::teste
