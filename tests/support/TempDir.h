// A temporary folder removed at the end of the test, plus small file helpers.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kel::teste {

class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "kel-XXXXXX").string();
        char* p = mkdtemp(t.data());
        path_ = p ? p : t;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& nome) const { return path_ + "/" + nome; }

private:
    std::string path_;
};

inline std::string le(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void escreve(const std::string& arquivo, const std::string& conteudo) {
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

inline bool existe(const std::string& arquivo) { return std::filesystem::exists(arquivo); }

}  // namespace kel::teste
