// The request handler: gate, update handshake, dispatch, busy marker, timers, and what a
// request that arrives during another gets.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "PdvFixture.h"
#include "support/PastaImutavel.h"
#include "platform/win/Trava.h"
#include "src/common/Log.h"
#include "src/pdv/CapturaPdv.h"
#include "src/pdv/ComunicacaoPdv.h"

using namespace kel;
using kel::teste::PastaPdv;

namespace {

const std::string kAtv = "000-000 = ATV\r\n001-000 = 5\r\n999-999 = 0\r\n";

class Atendimento : public PastaPdv {
protected:
    void SetUp() override {
        PastaPdv::SetUp();
        ganchosPdv().encerraAplicacao = [this] { ++encerrou; };
        ganchosPdv().timers = [this](bool em) { timers.push_back(em); };
        ganchosPdv().verificaDeNovo = [this](int) { ++releituras; };
    }
    std::string sts() const { return teste::le(emResp("intpos.sts")); }
    int encerrou = 0, releituras = 0;
    std::vector<bool> timers;
};

TEST_F(Atendimento, AtvRespondeSoOStatusESegundoSobrescreve) {
    pede(kAtv);
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_EQ(sts(), "000-000 = ATV\r\n001-000 = 5\r\n999-999 = 0");
    EXPECT_FALSE(teste::existe(emReq("intpos.001")));
    EXPECT_FALSE(teste::existe(emResp("intpos.001")));
    EXPECT_FALSE(teste::existe(emResp("Ativo.001")));
    EXPECT_EQ(timers, (std::vector<bool>{true, false}));

    pede("000-000 = ATV\r\n001-000 = 6\r\n");
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_EQ(sts(), "000-000 = ATV\r\n001-000 = 6\r\n999-999 = 0");
    VERIFICASESOLICITOUTRANSACAO(0);  // the message of our own delete: nothing to do
    EXPECT_EQ(timers.size(), 4u);
}

TEST_F(Atendimento, SemSistemaNoArNadaAcontece) {
    ganchosPdv().clienteValidado = [] { return false; };
    pede(kAtv);
    teste::escreve(emReq("atu.now"), "");
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_TRUE(teste::existe(emReq("intpos.001")));
    EXPECT_TRUE(teste::existe(emReq("atu.now")));
    EXPECT_FALSE(teste::existe(emResp("intpos.sts")));
    EXPECT_EQ(encerrou, 0);
}

TEST_F(Atendimento, AtuNowAntesDaRequisicao) {
    pede(kAtv);
    teste::escreve(emReq("ATU.NOW"), "qualquer coisa");  // the POS's names, any letter case
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_EQ(encerrou, 1);
    EXPECT_TRUE(teste::existe(emResp("atu.ok")));
    EXPECT_EQ(teste::le(emResp("atu.ok")), "");
    EXPECT_FALSE(teste::existe(emReq("ATU.NOW")));
    EXPECT_TRUE(teste::existe(emReq("intpos.001")));  // left unread
    EXPECT_FALSE(teste::existe(emResp("intpos.sts")));
}

// Commands without their operation yet, and commands that are not commands at all, are
// consumed without any answer.
TEST_F(Atendimento, ComandosSemTratadorOuDesconhecidosSaoConsumidosSemResposta) {
    for (const char* cmd : {"CRT", "ADM", "CNC", "crt", "XYZ", ""}) {
        SCOPED_TRACE(cmd);
        pede(std::string("000-000 = ") + cmd + "\r\n001-000 = 1\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
        EXPECT_FALSE(teste::existe(emReq("intpos.001")));
        EXPECT_FALSE(teste::existe(emResp("intpos.sts")));
        EXPECT_FALSE(teste::existe(emResp("intpos.001")));
    }
}

// A CDP's capture is the protocol's own: it gets its status and one answer whatever the
// back-end's capture gives, and only a document of the kind asked for is concluded.
TEST_F(Atendimento, CdpSempreTemStatusEResposta) {
    struct Caso {
        const char* nome;
        std::function<bool(std::string&)> captura;
        std::string codigo, dado;
    };
    const std::vector<Caso> casos = {
        {"no back-end capture", nullptr, "77", ""},
        {"cancelled", [](std::string&) { return false; }, "77", ""},
        {"ended well without a document", [](std::string&) { return true; }, "77", ""},
        {"check digits wrong", [](std::string& d) { d = "11111111112"; return true; }, "77", ""},
        {"a CNPJ for a CPF", [](std::string& d) { d = "11222333000181"; return true; }, "77", ""},
        {"a valid CPF", [](std::string& d) { d = "529.982.247-25"; return true; }, "0", "52998224725"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        GanchosCaptura g;
        g.cpfCnpjScope = c.captura;
        voltas += troca(ganchosCaptura(), g);
        const std::string id = std::to_string(++n);
        pede("000-000 = CDP\r\n001-000 = " + id + "\r\n006-000 = F\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
        EXPECT_EQ(sts(), "000-000 = CDP\r\n001-000 = " + id + "\r\n999-999 = 0");
        const Requisicao r = pdv::interpreta(teste::le(emResp("intpos.001")));
        EXPECT_EQ(r.get("000-000"), "CDP");
        EXPECT_EQ(r.get("001-000"), id);
        EXPECT_EQ(r.get("009-000"), c.codigo);
        EXPECT_EQ(r.get("007-000"), c.dado);
        EXPECT_EQ(r.get("030-000"), c.codigo == "0" ? "OPERACAO CONCLUIDA" : "OPERAÇÃO CANCELADA");
    }
}

TEST_F(Atendimento, DespachoParaOsTratadores) {
    std::vector<std::string> chamados;
    auto registra = [&](const char* nome) {
        return [&chamados, nome, this](Requisicao& r) {
            chamados.push_back(std::string(nome) + ":" + r.get("001-000") +
                               (teste::existe(emResp("intpos.sts")) ? "+sts" : ""));
        };
    };
    ganchosPdv().venda = registra("venda");
    ganchosPdv().administrativa = registra("adm");
    ganchosPdv().cancelamento = registra("cnc");
    ganchosPdv().capturaPinPad = registra("cdp");
    int n = 0;
    for (const char* cmd : {"CRT", "ADM", "CNC", "CDP"}) {
        std::filesystem::remove(emResp("intpos.sts"));
        pede(std::string("000-000 = ") + cmd + "\r\n001-000 = " + std::to_string(++n) + "\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
    }
    EXPECT_EQ(chamados, (std::vector<std::string>{"venda:1", "adm:2", "cnc:3", "cdp:4+sts"}));
    EXPECT_EQ(sts(), "000-000 = CDP\r\n001-000 = 4\r\n999-999 = 0");
}

TEST_F(Atendimento, MarcadorDeOcupadoSoDuranteARequisicao) {
    const std::string marcador = dir / "transacao.tef";
    bool existia = false, tomado = false;
    ganchosPdv().venda = [&](Requisicao&) {
        existia = teste::existe(marcador);
        win::Trava outra(marcador);
        tomado = !outra.tomada();
    };
    pede("000-000 = CRT\r\n");
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_TRUE(existia);
    EXPECT_TRUE(tomado);
    EXPECT_FALSE(teste::existe(marcador));
}

TEST_F(Atendimento, ExcecaoDaOperacaoDevolveTimersEMarcador) {
    ganchosPdv().venda = [](Requisicao&) { throw std::runtime_error("falhou"); };
    pede("000-000 = CRT\r\n");
    EXPECT_THROW(VERIFICASESOLICITOUTRANSACAO(0), std::runtime_error);
    EXPECT_FALSE(teste::existe(dir / "transacao.tef"));
    EXPECT_EQ(timers, (std::vector<bool>{true, false}));
    EXPECT_FALSE(pdv::emAtendimento());
}

// A file caught before its 000-000 line is written stays in place and is looked at again a
// bounded number of times; the log has it once however often it is read.
TEST_F(Atendimento, ArquivoSemComandoFicaEReleituraLimitada) {
    configura("PRN", "GerarLog", "S");
    pede("001-000 = 1\r\n");
    for (int i = 0; i < 8; ++i) VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_TRUE(teste::existe(emReq("intpos.001")));
    EXPECT_EQ(releituras, 5);
    EXPECT_TRUE(timers.empty());
    auto registros = [this] {
        const std::string log = teste::le(NOMEARQUIVOLOG("Kelvoran"));
        std::size_t n = 0;
        for (auto p = log.find(emReq("intpos.001")); p != std::string::npos; p = log.find(emReq("intpos.001"), p + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(registros(), 1u);

    pede("001-000 = 2\r\n");  // another file: a fresh count, and logged
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_EQ(releituras, 6);
    EXPECT_EQ(registros(), 2u);
    pede("000-000 = ATV\r\n001-000 = 2\r\n");
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_FALSE(teste::existe(emReq("intpos.001")));
}

TEST_F(Atendimento, NomeDoArquivoSemDiferencaDeCaixa) {
    pede(kAtv, "INTPOS.001");
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_EQ(sts(), "000-000 = ATV\r\n001-000 = 5\r\n999-999 = 0");
    EXPECT_FALSE(teste::existe(emReq("INTPOS.001")));
}

// A request that cannot be deleted would run again at the next look: it is not dispatched.
TEST_F(Atendimento, RequisicaoQueNaoPodeSerApagadaNaoEDespachada) {
    int vendas = 0;
    ganchosPdv().venda = [&](Requisicao&) { ++vendas; };
    pede("000-000 = CRT\r\n");
    teste::PastaImutavel trava(req());
    if (!trava.ativa()) GTEST_SKIP() << "this file system cannot refuse the delete";
    VERIFICASESOLICITOUTRANSACAO(0);
    VERIFICASESOLICITOUTRANSACAO(0);
    trava.desfaz();
    EXPECT_EQ(vendas, 0);
    EXPECT_TRUE(teste::existe(emReq("intpos.001")));
    EXPECT_TRUE(timers.empty());
}

TEST_F(Atendimento, PastaDeRespostaInexistenteAindaConsomeARequisicao) {
    configura("PRN", "GerarLog", "S");
    std::filesystem::remove_all(resp());
    pede(kAtv);
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_FALSE(teste::existe(emReq("intpos.001")));
    EXPECT_FALSE(teste::existe(resp()));
    // the log shows the target that the POS did not get, with no text
    const std::string log = teste::le(NOMEARQUIVOLOG("Kelvoran"));
    EXPECT_NE(log.find(emResp("intpos.sts") + "\r\n\r\n" + std::string(64, '=')), std::string::npos);
}

// Entered again from a dialog's loop: only ATV is answered; other requests and atu.now wait
// for the current request, and then the handler runs once more.
TEST_F(Atendimento, ReentradaDuranteUmaRequisicao) {
    std::vector<std::string> vendas;
    std::string stsDuranteVenda;
    bool ocupadoAposAninhada = false;
    ganchosPdv().venda = [&](Requisicao& r) {
        vendas.push_back(r.get("001-000"));
        if (vendas.size() > 1) return;
        pede("000-000 = ATV\r\n001-000 = A1\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);  // a dialog's loop delivers the message
        stsDuranteVenda = sts();
        ocupadoAposAninhada = teste::existe(dir / "transacao.tef");
        pede("000-000 = CRT\r\n001-000 = V2\r\n");
        VERIFICASESOLICITOUTRANSACAO(0);
        EXPECT_TRUE(teste::existe(emReq("intpos.001")));  // stays for later
        teste::escreve(emReq("atu.now"), "");
        VERIFICASESOLICITOUTRANSACAO(0);
        EXPECT_EQ(encerrou, 0);
        EXPECT_EQ(vendas.size(), 1u);
    };
    pede("000-000 = CRT\r\n001-000 = V1\r\n");
    VERIFICASESOLICITOUTRANSACAO(0);

    EXPECT_EQ(stsDuranteVenda, "000-000 = ATV\r\n001-000 = A1\r\n999-999 = 0");
    EXPECT_TRUE(ocupadoAposAninhada);
    // once more after the outer request: atu.now comes first and leaves the sale unread
    EXPECT_EQ(encerrou, 1);
    EXPECT_TRUE(teste::existe(emResp("atu.ok")));
    EXPECT_EQ(vendas, (std::vector<std::string>{"V1"}));
    EXPECT_TRUE(teste::existe(emReq("intpos.001")));
    // the nested ATV left the outer request's timers alone
    EXPECT_EQ(timers, (std::vector<bool>{true, false}));
}

TEST_F(Atendimento, RequisicaoQueChegouDuranteOutraRodaDepois) {
    std::vector<std::string> vendas;
    ganchosPdv().venda = [&](Requisicao& r) {
        vendas.push_back(r.get("001-000"));
        if (vendas.size() == 1) {
            pede("000-000 = CRT\r\n001-000 = V2\r\n");
            VERIFICASESOLICITOUTRANSACAO(0);
        }
    };
    pede("000-000 = CRT\r\n001-000 = V1\r\n");
    VERIFICASESOLICITOUTRANSACAO(0);
    EXPECT_EQ(vendas, (std::vector<std::string>{"V1", "V2"}));
    EXPECT_EQ(timers, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(teste::existe(emReq("intpos.001")));
}

}  // namespace
