#include "platform/report/CamposRelatorio.h"

namespace kel::relatorio {

namespace {

std::vector<std::string> itens(const std::string& c) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i <= c.size()) {
        const std::size_t f = c.find(';', i);
        const std::string item = c.substr(i, f == std::string::npos ? std::string::npos : f - i);
        if (!item.empty()) r.push_back(item);
        if (f == std::string::npos) break;
        i = f + 1;
    }
    return r;
}

const char* tamanho(char t) {
    switch (t) {
        case 'C': return "300,0";
        case 'D': return "8,0";
        case 'N': return "20,5";
        case 'L': return "1,0";
        default: return nullptr;
    }
}

}  // namespace

std::vector<std::string> defineTamanhoCampos(const std::string& cCampos) {
    std::vector<std::string> r;
    for (const auto& item : itens(cCampos)) {
        const std::size_t v = item.find(',');
        const char* t = tamanho(item.back());
        if (v == std::string::npos || !t) {
            r.push_back(item);
            continue;
        }
        r.push_back(item.substr(0, v + 1) + item.back() + "," + t);
    }
    return r;
}

std::vector<std::string> ARRAYNOMESCAMPOSFAST(const std::string& cCampos) {
    std::vector<std::string> r;
    for (const auto& item : itens(cCampos)) r.push_back(item.substr(0, item.find(',')));
    return r;
}

}  // namespace kel::relatorio
