#include "src/app/Ligacoes.h"
#include "src/app/ZurivudovudEdo.h"

int main(int argc, char** argv) {
    kel::LIGASUBSISTEMAS();
    return kel::MAIN(argc, argv);
}
