// The capture of a CPF or CNPJ on the SiTef PIN pad: what the library is asked, the document
// handed back, the documents asked for again, and the ends that give no document.
#include <string>
#include <vector>

#include "AmbienteCaptura.h"
#include "src/sitef/CapturaSitef.h"

namespace kel::teste {
namespace {

using Captura = AmbienteCaptura;

std::string chamadaCaptura(std::size_t n) {
    return "ObtemDadoPinPadEx(chave ok(280), identificador ok(18), \"" + sitef::descricaoCaptura(n) + "\") -> 10000";
}

TEST_F(Captura, DescricaoDaEntrada) {
    EXPECT_EQ(sitef::descricaoCaptura(11), "011111Digite seu CPF:" + std::string(17, ' ') + "Confirme:" + std::string(7, ' '));
    EXPECT_EQ(sitef::descricaoCaptura(14), "011414Digite o CNPJ:" + std::string(18, ' ') + "Confirme:" + std::string(7, ' '));
    EXPECT_EQ(sitef::descricaoCaptura(11).size(), 54u);
    EXPECT_EQ(sitef::descricaoCaptura(14).size(), 54u);
}

TEST_F(Captura, DocumentoDoTamanhoPedido) {
    const std::pair<std::size_t, std::string> casos[] = {{11, "52998224725"}, {14, "11222333000181"}};
    for (const auto& [n, esperado] : casos) {
        SCOPED_TRACE(n);
        prepara("");
        std::string doc(n, ' ');
        ASSERT_TRUE(SITEF_OBTEMCPFOUCNPJNOPINPAD(doc)) << sim.diario();
        EXPECT_EQ(doc, esperado);
        const auto inicio = chamadas("ObtemDadoPinPadEx");
        ASSERT_EQ(inicio.size(), 1u) << sim.diario();
        EXPECT_EQ(inicio[0], chamadaCaptura(n));
        EXPECT_GE(esperasDe(500), 1) << "the PIN pad takes the request before the loop";
        EXPECT_TRUE(caixas->caixas.empty());
    }
    // the loop's screen is the management one; neither secret reaches the trace
    EXPECT_EQ(operador->vistos("abre|"), (std::vector<std::string>{"abre|SITEF", "abre|SITEF"}));
    const std::string t = trace();
    EXPECT_EQ(t.find(kChaveCaptura.substr(0, 40)), std::string::npos);
    EXPECT_EQ(t.find(kIdentificadorCaptura), std::string::npos);
}

TEST_F(Captura, CampoMaiorQueODocumentoDaOsUltimosDigitos) {
    const std::pair<std::size_t, std::string> casos[] = {{11, "0052998224725"}, {14, "9911222333000181"}};
    for (const auto& [n, campo] : casos) {
        SCOPED_TRACE(campo);
        prepara(captura("passo = 0 campo=670 texto=" + campo + "\n"));
        std::string doc(n, ' ');
        ASSERT_TRUE(SITEF_OBTEMCPFOUCNPJNOPINPAD(doc)) << sim.diario();
        EXPECT_EQ(doc, campo.substr(campo.size() - n));
        EXPECT_EQ(chamadas("ObtemDadoPinPadEx").size(), 1u);
    }
}

// A document that is not one of the kind asked for is asked for again, without a box; the
// library's next capture (its default) gives a valid one.
TEST_F(Captura, DocumentoRecusadoEPedidoDeNovo) {
    const std::pair<std::size_t, std::string> casos[] = {
        {11, "11111111112"},     // check digits wrong
        {11, "5299822472"},      // one digit short
        {14, "52998224725"},     // a CPF where a CNPJ was asked for
        {11, "529.982.247-25"},  // the last 11 characters are not digits
        {14, "11222333000182"},  // CNPJ check digit wrong
    };
    for (const auto& [n, campo] : casos) {
        SCOPED_TRACE(campo);
        prepara(captura("passo = 0 campo=670 texto=" + campo + "\n"));
        std::string doc(n, ' ');
        ASSERT_TRUE(SITEF_OBTEMCPFOUCNPJNOPINPAD(doc)) << sim.diario();
        EXPECT_EQ(doc, n == 11 ? "52998224725" : "11222333000181");
        EXPECT_EQ(chamadas("ObtemDadoPinPadEx"), (std::vector<std::string>{chamadaCaptura(n), chamadaCaptura(n)}));
        EXPECT_TRUE(caixas->caixas.empty());
    }
}

// Every end without a document: false, the variable as it was, the library asked once.
TEST_F(Captura, FimSemDocumento) {
    struct Caso {
        const char* nome;
        std::string cenario;
        bool encerra = false;
    };
    const Caso casos[] = {
        {"cliente cancelou no PIN pad", captura("passo = 3 texto=\"DIGITE NO PINPAD\"\npasso = fim -6\n")},
        {"captura recusada", captura("", "codigoInicio = -43\n")},
        {"operador encerrou", captura("passo = 3 texto=\"DIGITE NO PINPAD\"\npasso = 23 vezes=sempre\n"), true},
        {"terminou bem sem o campo 670", captura("passo = 3 texto=\"DIGITE NO PINPAD\"\n")},
        {"campo 670 vazio", captura("passo = 0 campo=670 texto=\"\"\n")},
        {"campo 670 em branco", captura("passo = 0 campo=670 texto=\"    \"\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(c.cenario);
        if (c.encerra) operador->quando("DIGITE NO PINPAD", [](TelaSitefGravada& o) { o.encerra(); });
        std::string doc(11, ' ');
        EXPECT_FALSE(SITEF_OBTEMCPFOUCNPJNOPINPAD(doc)) << sim.diario();
        EXPECT_EQ(doc, std::string(11, ' '));
        EXPECT_EQ(chamadas("ObtemDadoPinPadEx").size(), 1u) << sim.diario();
        EXPECT_TRUE(caixas->caixas.empty());
    }
}

TEST_F(Captura, SemChaveOuIdentificadorABibliotecaNaoEPedida) {
    for (const char* ajuste : {sitef::AJUSTE_CHAVE_CAPTURA, sitef::AJUSTE_IDENTIFICADOR_CAPTURA}) {
        SCOPED_TRACE(ajuste);
        prepara("");
        instalacao::define(sitef::AJUSTE_CHAVE_CAPTURA, kChaveCaptura);
        instalacao::define(sitef::AJUSTE_IDENTIFICADOR_CAPTURA, kIdentificadorCaptura);
        instalacao::define(ajuste, "  ");
        std::string doc(11, ' ');
        EXPECT_FALSE(SITEF_OBTEMCPFOUCNPJNOPINPAD(doc));
        EXPECT_EQ(doc, std::string(11, ' '));
        EXPECT_TRUE(chamadas("ObtemDadoPinPadEx").empty()) << sim.diario();
    }
}

}  // namespace
}  // namespace kel::teste
