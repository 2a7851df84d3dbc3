// Reads or sets one setting of a program folder's configuration store, enciphered as the
// program stores it (or plain with --plano). For demos and tests.
#include <cstdio>
#include <string>

#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "src/common/Texto.h"

int main(int argc, char** argv) {
    std::string home = ".";
    bool plano = false;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--home" && i + 1 < argc) home = argv[++i];
        else if (a == "--plano") plano = true;
        else break;
    }
    if (argc - i != 2 && argc - i != 3) {
        std::fprintf(stderr, "uso: kelconf [--home PASTA] [--plano] SECAO CHAVE [VALOR]\n");
        return 64;
    }
    kel::paths::setPrograma(home);
    const std::string secao = argv[i], chave = argv[i + 1];
    if (argc - i == 2) {
        std::string v = plano ? kel::config::lerPlano(secao, chave) : kel::config::ler(secao, chave);
        std::printf("%s\n", kel::cp1252ParaUtf8(v).c_str());
        return 0;
    }
    const std::string v = kel::utf8ParaCp1252(argv[i + 2]);
    if (plano)
        kel::config::gravaPlano(secao, chave, v);
    else
        kel::config::grava(secao, chave, v);
    return 0;
}
