// A program folder (also the current folder) whose installation points the management web
// service client at a loopback stand-in, on a fixed day, with the transaction log on. The
// boxes are recorded; a box nobody expected fails the test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "fakes/Gerenciador.h"
#include "jsonparser/JsonParser.h"
#include "src/common/Texto.h"
#include "src/common/Instalacao.h"
#include "src/common/Relogio.h"
#include "support/AlertasGravados.h"
#include "support/PastaPrograma.h"
#include "support/TempDir.h"

namespace kel {
// Values in failure messages, as compact JSON.
inline void PrintTo(const Valor& v, std::ostream* os) { *os << cp1252ParaUtf8(QV_JSON_ENCODE(v)); }
}  // namespace kel

namespace kel::teste {

class GerenciadorFixture : public PastaPrograma {
public:
    static constexpr const char* kCnpj = "12.345.678/0001-95";

protected:

    void SetUp() override {
        PastaPrograma::SetUp();
        entraNaPasta();
        relogio::setAgora([] { return DataHora{Data{2024, 2, 4}, 10, 30, 0, 0}; });
        servico.data("2024/02/04");
        apontaPara(servico.url());
        instalacao::define("GerenciadorLogin", servico.opcoes().login);
        instalacao::define("GerenciadorSenha", servico.opcoes().senha);
        instalacao::define("GerenciadorChave", servico.opcoes().chave);
        configura("PRN", "GerarLog", "S");
    }
    void TearDown() override {
        relogio::setAgora({});
        instalacao::limpa();
        PastaPrograma::TearDown();
    }

    void apontaPara(const std::string& url) {
        instalacao::define("GerenciadorUrl", url);
        instalacao::define("GerenciadorUrlAlternativa", url);
    }
    // The day's transaction log and trace file.
    std::string logTransacoes() const { return le(dir / "Kelvoran04-02-2024.log"); }
    std::string trace() const { return le(dir / "http_gerenciador04-02-2024.log"); }
    // The one record the client writes for a failed request.
    static std::string registroErro(const std::string& texto) {
        return "04/02/2024 10:30:00\r\nErro de Comunicação\r\n" + texto + "\r\n" + std::string(64, '=') + "\r\n";
    }
    void semRecusas() {
        for (const auto& r : servico.recusas())
            ADD_FAILURE() << "refused " << r.caminho << " " << r.status << ": " << r.motivo;
    }

    ComAlertas caixas{false};
    fakes::Gerenciador servico;
};

}  // namespace kel::teste
