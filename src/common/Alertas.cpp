#include "src/common/Alertas.h"

#include <cstdio>

#include "src/common/Texto.h"

namespace kel {

namespace {
class AlertasStderr : public Alertas {
public:
    int mostra(const Caixa& c) override {
        std::fprintf(stderr, "[%s] %s\n", cp1252ParaUtf8(c.titulo).c_str(), cp1252ParaUtf8(c.texto).c_str());
        return -1;
    }
};

std::shared_ptr<Alertas>& instalado() {
    static std::shared_ptr<Alertas> a = std::make_shared<AlertasStderr>();
    return a;
}

int caixa(Icone i, const std::string& texto, const std::string& titulo, std::vector<std::string> botoes = {}) {
    return alertas().mostra(Caixa{i, titulo, texto, std::move(botoes)});
}
}  // namespace

Alertas& alertas() { return *instalado(); }
void instalaAlertas(std::shared_ptr<Alertas> a) {
    instalado() = a ? std::move(a) : std::make_shared<AlertasStderr>();
}
Restaura trocaAlertas(std::shared_ptr<Alertas> a) {
    return troca(instalado(), a ? std::move(a) : std::make_shared<AlertasStderr>());
}

void MSGALERT(const std::string& texto, const std::string& titulo) { caixa(Icone::Exclamacao, texto, titulo); }
void MSGINFO(const std::string& texto, const std::string& titulo) { caixa(Icone::Informacao, texto, titulo); }
void MSGSTOP(const std::string& texto, const std::string& titulo) { caixa(Icone::Parada, texto, titulo); }
bool MSGYESNO(const std::string& texto, const std::string& titulo) {
    return caixa(Icone::Pergunta, texto, titulo, {"Sim", "Não"}) == 0;
}

}  // namespace kel
