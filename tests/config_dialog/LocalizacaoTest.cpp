// The dialog's client lookup against the management service's loopback stand-in: identity,
// back-end fields, the PDV list and its selection, the chosen PDV's Shipay data.
#include <gtest/gtest.h>

#include "management/GerenciadorFixture.h"
#include "src/common/Configuracao.h"
#include "src/config/LocalizacaoConfiguracao.h"

namespace kel {
namespace {

class Localizacao : public teste::GerenciadorFixture {
protected:
    void SetUp() override {
        // servico comes from the base class, so the base is set up before it is used.
        GerenciadorFixture::SetUp();
        servico.cliente(kCnpj, fakes::objetoJson({{"codigo", "77"},
                                                  {"fantasia", "Padaria"},
                                                  {"razao_social", "Padaria Ltda"},
                                                  {"empresa_scope", "1234"},
                                                  {"filial_scope", "0001"},
                                                  {"servidor_scope", "10.0.0.5"},
                                                  {"porta_scope", "2046"},
                                                  fakes::cru("status", "0"),
                                                  {"softDescriptor", "PADARIA"},
                                                  {"accesskey", "chave"},
                                                  {"secretkey", "segredo"}}));
        // The service lists PDVs as plain numbers, while the dialog offers them with three digits:
        // 1 becomes "001" and 12 becomes "012". The PDV data below is registered under the padded
        // form.
        servico.pdvs("77", R"([{"pdv":1},{"pdv":12}])");
        // The two PDVs differ in Shipay status and client ID, so a test can tell whose data was
        // fetched.
        servico.pdvAtivo("77", "012", fakes::objetoJson({fakes::cru("liberado", "true"), {"statusShipay", "true"}, {"selectCliID", "cli-12"}}));
        servico.pdvAtivo("77", "001", fakes::objetoJson({fakes::cru("liberado", "true"), {"statusShipay", "false"}, {"selectCliID", "cli-1"}}));
    }
    // The lookup takes its CNPJ and preferred PDV from the loaded state, so both are stored first.
    // The CNPJ is stored 18 wide, the length of its punctuated form.
    EstadoConfiguracao estado(const std::string& cnpj, const std::string& pdv) {
        config::grava("CNXSRV", "CNPJ", config::formaTexto(cnpj, 18));
        config::grava("CNXSRV", "PDV", config::formaTexto(pdv));
        return carregaEstadoConfiguracao();
    }
};

TEST_F(Localizacao, CnpjEmBrancoNaoConsulta) {
    EstadoConfiguracao e = estado("", "");
    // Set beforehand to show that a blank CNPJ clears an earlier success rather than leaving it in
    // place.
    e.localizado = true;
    EXPECT_FALSE(BOTAOLOCALIZACLIENTE(e));
    EXPECT_FALSE(e.localizado);
    EXPECT_TRUE(servico.requisicoes().empty());
}

TEST_F(Localizacao, ClienteDesconhecidoAvisa) {
    servico.esquece();
    EstadoConfiguracao e = estado("98.765.432/0001-10", "");
    // Queued before the call, since the lookup shows its message box while it runs.
    caixas->respostas.push_back(0);
    EXPECT_FALSE(BOTAOLOCALIZACLIENTE(e));
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].titulo, "Aten\xE7\xE3o");
    EXPECT_EQ(caixas->caixas[0].texto, "Cliente n\xE3o Encontrado na API.\r\nVerifique se o mesmo esta cadastrado no "
                                       "Site e verifique a comunica\xE7\xE3o com API.");
    EXPECT_FALSE(e.localizado);
}

TEST_F(Localizacao, LojaScopePreencheEEscolheOPdv) {
    // A stored PDV that is on offer is kept, and an empty one falls back to the first in the list,
    // "001". A stored PDV that is not on offer selects nothing instead of falling back.
    const struct {
        const char* guardado;
        const char* escolhido;
        bool shipay;
        const char* clientId;
    } casos[] = {
        {"012", "012", true, "cli-12"},
        {"", "001", false, "cli-1"},
        {"099", "", false, ""},  // not offered: nothing selected, no Shipay data asked for
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.guardado);
        EstadoConfiguracao e = estado(kCnpj, c.guardado);
        EXPECT_TRUE(BOTAOLOCALIZACLIENTE(e));
        EXPECT_TRUE(e.localizado);
        EXPECT_EQ(e.texto("Fantasia"), "Padaria");
        EXPECT_EQ(e.texto("Empresa"), "1234");
        EXPECT_EQ(e.texto("Filial"), "0001");
        EXPECT_EQ(e.texto("Servidor"), "10.0.0.5");
        EXPECT_EQ(e.texto("Porta"), "2046");
        EXPECT_EQ(e.texto("MostraCNPJ"), kCnpj);
        EXPECT_EQ(e.codigoBackEnd, kBackEndScope);
        EXPECT_EQ(e.pdvs, (std::vector<std::string>{"001", "012"}));
        EXPECT_EQ(e.texto("ComboPDV"), c.escolhido);
        // This is the client's own code, so it is filled in even when no PDV is selected.
        EXPECT_EQ(e.shipay.clientCod, "77");
        // Follows the statusShipay of the chosen PDV, not the shop's keys, which are the same in
        // all three cases.
        EXPECT_EQ(e.shipay.habilitado, c.shipay);
        EXPECT_EQ(e.shipay.clientId, c.clientId);
    }
    semRecusas();
}

TEST_F(Localizacao, LojaSitefEscondeOsCamposDoScope) {
    // Registers the same CNPJ again as a SiTef shop: status 1, the SiTef code and server, and no
    // Shipay keys. filial_scope is still sent, to show that it is ignored.
    servico.cliente(kCnpj, fakes::objetoJson({{"codigo", "77"},
                                              {"fantasia", "Padaria"},
                                              {"codClienteSitef", "SITEF01"},
                                              {"ipSitef", "10.9.9.9"},
                                              {"filial_scope", "0001"},
                                              fakes::cru("status", "1")}));
    EstadoConfiguracao e = estado(kCnpj, "012");
    // The VPN box has to be on before the lookup, otherwise finding it off afterwards would prove
    // nothing.
    ASSERT_TRUE(e.marcado("CheckOpenVPN"));
    EXPECT_TRUE(BOTAOLOCALIZACLIENTE(e));
    EXPECT_EQ(e.codigoBackEnd, kBackEndSitef);
    EXPECT_FALSE(backEndMostraCamposScope(e.codigoBackEnd));
    // For SiTef, Empresa is filled from codClienteSitef and Servidor from ipSitef.
    EXPECT_EQ(e.texto("Empresa"), "SITEF01");
    EXPECT_EQ(e.texto("Servidor"), "10.9.9.9");
    // Filial and Porta become "0" for a SiTef shop, although the service did send "0001" as the
    // branch.
    EXPECT_EQ(e.texto("Filial"), "0");
    EXPECT_EQ(e.texto("Porta"), "0");
    EXPECT_FALSE(e.marcado("CheckOpenVPN"));
    // No Shipay keys: the PDV's Shipay data is not asked for.
    EXPECT_FALSE(e.shipay.habilitado);
    semRecusas();
}

}  // namespace
}  // namespace kel
