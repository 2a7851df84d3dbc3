// A libcurl that cannot be loaded: the client says so once per connection, makes no request,
// and no earlier reply in the caller's variable passes for a fresh one.
#include <gtest/gtest.h>

#include <memory>

#include "management/GerenciadorFixture.h"
#include "src/web/ComunicacaoWebService.h"
#include "src/web/LocalizaCliente.h"

namespace kel {
namespace {

using teste::existe;
using teste::le;

// Runs the client against a library name that cannot be loaded, while the fake service stands
// ready to count any request that gets out.
class SemBiblioteca : public teste::GerenciadorFixture {
protected:
    void SetUp() override {
        GerenciadorFixture::SetUp();
        instalacao::define("BibliotecaCurl", "libcurl-que-nao-existe.so.4");
        // The client is registered so that an empty result below can only come from the library,
        // not from an unknown CNPJ.
        servico.cliente(kCnpj, fakes::objetoJson({{"fantasia", "Loja"}}));
    }
    // The number n is the total since the test began, as the recorded boxes are not cleared
    // between calls. The ASSERT leaves only this helper, which keeps the loop off a wrong count
    // but does not stop the calling test.
    void esperaAvisos(std::size_t n) {
        ASSERT_EQ(caixas->caixas.size(), n);
        for (const auto& c : caixas->caixas) {
            EXPECT_EQ(c.icone, Icone::Informacao);
            EXPECT_EQ(c.titulo, "Atenção");
            EXPECT_EQ(c.texto, "Arquivo LIBCURL.DLL não encontrado. Verifique!");
        }
    }
    // One whole log record, with its tab and CRLF. The time is fixed, so the expected text depends
    // on the fixture's clock.
    static std::string linha() {
        return "04/02/2024 10:30:00: Não foi encontrado a LIB no seguinte local -> \"libcurl-que-nao-existe.so.4\"\t\r\n";
    }
};

TEST_F(SemBiblioteca, EveryConnectionLogsAndWarnsAndNothingIsSent) {
    // One answer for each warning box: the opening connection and the two queries that follow.
    caixas->respostas = {0, 0, 0};
    std::unique_ptr<ComunicacaoWebService> ws;
    EXPECT_FALSE(INICIACONEXAOWEBSERVICE(ws));
    // The object is handed over although the connection failed, and the queries below use it. Its
    // error message stays empty, so only the return value tells of the failure.
    ASSERT_NE(ws, nullptr);
    EXPECT_TRUE(ws->cMensagemUltimoErro.empty());
    esperaAvisos(1);
    EXPECT_EQ(le(dir / "ZurivudovudEDO_VerificacaoLibCURL.log"), linha());

    ws->setCNPJ(kCnpj);
    // This old content would itself satisfy code 1. The failed query leaves it untouched, so a
    // caller must go by the returned false and not by what the variable holds.
    Valor dados(Mapa{{"fantasia", "resposta anterior"}});
    EXPECT_FALSE(CONSULTAWEBSERVICE(1, *ws, dados));
    EXPECT_EQ(dados, Valor(Mapa{{"fantasia", "resposta anterior"}}));
    Valor lista(Lista{"001"});
    EXPECT_FALSE(CONSULTAWEBSERVICE(2, *ws, lista));
    EXPECT_EQ(lista, Valor(Lista{"001"}));

    esperaAvisos(3);
    // The log grows by one record for each attempt; comparing the whole file also shows that
    // nothing else was written to it.
    EXPECT_EQ(le(dir / "ZurivudovudEDO_VerificacaoLibCURL.log"), linha() + linha() + linha());
    EXPECT_TRUE(servico.requisicoes().empty());
    // Neither a transaction-log record nor a trace file.
    EXPECT_FALSE(existe(dir / "Kelvoran04-02-2024.log"));
    EXPECT_FALSE(existe(dir / "http_gerenciador04-02-2024.log"));
}

TEST_F(SemBiblioteca, LookupFindsNothing) {
    caixas->respostas = {0};
    // The lookup opens its own connection, hence one box of its own and an empty result even for a
    // registered CNPJ.
    EXPECT_TRUE(LOCALIZARCLIENTE(kCnpj).empty());
    esperaAvisos(1);
    EXPECT_TRUE(servico.requisicoes().empty());
}

}  // namespace
}  // namespace kel
