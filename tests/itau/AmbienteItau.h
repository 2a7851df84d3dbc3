// Itau in the test process, without Qt: the wallet environment (temporary program folder,
// the simulated Scope library for the PIN pad, a clock of the day that the code's waits move,
// strict boxes, the recorded wallet screen) with the loopback Itau stand-in as the bank, the
// shop's client id, secret and PIX key set and the production URLs pointing at it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/ItauFalso.h"
#include "src/wallet/ClienteItau.h"
#include "src/wallet/TransacaoItau.h"
#include "wallet/AmbienteShipay.h"

namespace kel::teste {

class AmbienteItau : public AmbienteShipay {
protected:
    void SetUp() override {
        AmbienteShipay::SetUp();
        instalacao::define("ItauUrlAutenticacao", itau.urlAutenticacao());
        instalacao::define("ItauUrlApi", itau.urlApi() + "/");
        instalacao::define("ItauUrlSandbox", itau.urlSandbox());
        config::grava("ITAUCASH", "Habilitado", "S");
        config::grava("ITAUCASH", "ClientID", config::formaTexto("cli-itau-01"));
        config::grava("ITAUCASH", "ClientSecret", config::formaTexto("seg+redo&=/ %"));
        config::grava("ITAUCASH", "ChavePix", config::formaTexto("+5511987654321"));
        config::gravaPlano("ITAUCASH", "Ambiente", "P");
        config::grava("CNXSRV", "RazaoSocial", config::formaTexto("Padaria Quente de Todos os Santos Ltda"));
        RECARREGARPARAMETROS();
        itau::detail::reinicia();
        voltas += Restaura([] { itau::detail::reinicia(); });
    }
    void TearDown() override {
        EXPECT_EQ(itau.recusas(), recusasItau) << "requests the bank refused";
        AmbienteShipay::TearDown();
    }

    // The txid of an identification with the shop's CNPJ.
    static std::string txid(const std::string& sufixo11) { return "11222333000181Tolvane" + sufixo11; }
    std::string traceItau() const { return le(NOMEARQUIVOLOG("HTTP_Itau")); }

    fakes::ItauFalso itau;
    std::vector<std::string> recusasItau;
};

}  // namespace kel::teste
