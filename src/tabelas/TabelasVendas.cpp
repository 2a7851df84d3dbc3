#include "src/tabelas/TabelasVendas.h"

namespace kel {

EstruturaTabela DEFINEESTRUTURATABELACONTROL() {
    return {
        {"DATA", 'D', 8, 0},       {"HORA", 'C', 6, 0},      {"CONTROLE", 'C', 20, 0}, {"VALOR", 'N', 11, 2},
        {"BANDEIRA", 'C', 20, 0},  {"NSU", 'N', 15, 0},      {"TIPOCARTAO", 'C', 1, 0}, {"REDE", 'C', 8, 0},
        {"STATUS", 'C', 1, 0},     {"NSUHOST", 'C', 15, 0},  {"CODAUT", 'C', 15, 0},   {"BINCARTAO", 'C', 10, 0},
        {"PARCELAS", 'N', 2, 0},   {"CONNECTY", 'C', 1, 0},  {"IDSHIPAY", 'C', 40, 0},
    };
}

IndicesTabela DEFINEINDICESTABELACONTROL() { return {"dtos(data)+hora", "controle", "codaut", "status"}; }

EstruturaTabela DEFINEESTRUTURATABELASHIPOFF() {
    return {{"IDSHIPAY", 'C', 40, 0}, {"STATUS", 'C', 1, 0}, {"DATA", 'D', 8, 0}};
}

IndicesTabela DEFINEINDICESTABELASHIPOFF() { return {"status+idshipay", "data"}; }

EstruturaTabelas ESTRUTURATABELASSISTEMA() {
    EstruturaTabelas r;
    r.set("control", DefinicaoTabela{DEFINEESTRUTURATABELACONTROL(), DEFINEINDICESTABELACONTROL()});
    r.set("shipoff", DefinicaoTabela{DEFINEESTRUTURATABELASHIPOFF(), DEFINEINDICESTABELASHIPOFF()});
    return r;
}

bool VARARIZIZAVIVIVOR_ABRETABELAS(bool registrar) {
    if (registrar) INICIAHASHESTRUTURATABELAS(ESTRUTURATABELASSISTEMA());
    return ABRETABELASINICIALIZACAOSISTEMA(false);
}

}  // namespace kel
