// The Qt message boxes behind the core's alerts, the wait box and the error handler.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "platform/gui/Caixas.h"
#include "platform/gui/Erros.h"
#include "src/common/Alertas.h"

using namespace kel;
using kel::teste::Programa;

namespace {

class Caixas : public Programa {};

TEST_F(Caixas, TitulosPadraoEBotoes) {
    op->espera(gui::caixa("Atenção", "Cuidado"));
    op->espera(gui::caixa("Zurivudovud EDO", "Pergunta?", "Não"));
    op->espera(gui::caixa("Confirmação", "De novo?", "Sim"));
    op->espera(gui::caixa("Informação", "Pronto", ""));  // closed without a choice
    MSGALERT("Cuidado");
    EXPECT_FALSE(MSGYESNO("Pergunta?", "Zurivudovud EDO"));
    EXPECT_TRUE(MSGYESNO("De novo?"));
    EXPECT_EQ(alertas().mostra(Caixa{Icone::Informacao, "", "Pronto", {}}), -1);
}

TEST_F(Caixas, CaixaDeEsperaFechaSozinha) {
    op->espera(gui::espera("Aguarde"));
    gui::CAIXAESPERA("Aguarde", 200);
}

TEST_F(Caixas, ErroInesperadoVaiParaErrorLogERepeteOuSegue) {
    int tentativas = 0;
    op->espera(gui::caixa("Erro", "falha de teste 1", "Repetir"));
    op->espera(gui::caixa("Erro", "falha de teste 2", "Padrão"));
    gui::protegido("teste", [&] { throw std::runtime_error("falha de teste " + std::to_string(++tentativas)); });
    EXPECT_EQ(tentativas, 2);
    const std::string log = teste::le(dir / "error.log");
    EXPECT_NE(log.find("Erro: falha de teste 1\r\n"), std::string::npos);
    EXPECT_NE(log.find("Erro: falha de teste 2\r\n"), std::string::npos);
    EXPECT_NE(log.find("Local: teste\r\n"), std::string::npos);
}

TEST_F(Caixas, ErroNoTratamentoDeUmaMensagemNaoDerrubaOPrograma) {
    ganchosPdv().venda = [](Requisicao&) { throw std::runtime_error("venda quebrou"); };
    op->espera(gui::caixa("Erro", "venda quebrou", "Padrão"));
    int sair = 0;
    gui::setAcaoSair([&] { ++sair; });
    inicia();
    pede("000-000 = CRT\r\n001-000 = 1\r\n");
    EXPECT_TRUE(op->aguarda());
    EXPECT_TRUE(teste::servindoAte([] { return !pdv::emAtendimento(); }));
    pede("000-000 = ATV\r\n001-000 = 2\r\n");
    EXPECT_TRUE(stsCom("2"));
    EXPECT_FALSE(teste::existe(dir / "transacao.tef"));
    gui::setAcaoSair(nullptr);
    EXPECT_EQ(sair, 0);
}

}  // namespace
